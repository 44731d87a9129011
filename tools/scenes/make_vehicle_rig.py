#!/usr/bin/env python3
"""Writes the vehicle test rig (assets/scenes/vehicle-rig.json, build index 4).

An open yard with nine vehicles on the wheel-collider model: a forklift, a van, three trucks with
their trailers, a four-by-four truck, a heavy truck, a car hauler and a telehandler; their forks,
masts, booms and back doors; a few pallets to lift; the rig that selects one vehicle with the
number keys, its label, the camera that follows the selection and the restart on R. Every
vehicle's input has carStart on: the rig switches the inputs, never that flag.
"""
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
G = 9.81

next_id = [100]
objects = []


def new_id():
    next_id[0] += 1
    return next_id[0]


def ref(o, component=None):
    r = {"ref": o["id"]}
    if component:
        r["component"] = component
    return r


def obj(name, pos=None, rot=None, comps=None, parent=None, active=True):
    o = {"id": new_id(), "name": name}
    if not active:
        o["active"] = False
    if pos is not None:
        o["position"] = pos
    if rot is not None:
        o["rotation"] = rot
    o["components"] = comps or []
    o["children"] = []
    (parent["children"] if parent else objects).append(o)
    return o


def comp(o, type_, **fields):
    c = {"type": type_}
    c.update(fields)
    o["components"].append(c)
    return c


def box(name, parent, pos, size, color, solid=False, rot=None):
    """A visible box; with `solid` it also collides (as part of its vehicle's body)."""
    b = obj(name, pos=pos, rot=rot, parent=parent)
    comp(b, "MeshRenderer", shape="Box", size=size, color=color)
    if solid:
        comp(b, "BoxCollider", size=size)
    return b


def ui(name, parent, anchor, pos, size, pivot=None, active=True):
    o = obj(name, parent=parent, active=active)
    layout = {"anchorMin": anchor, "anchorMax": anchor, "position": pos, "size": size}
    if pivot:
        layout["pivot"] = pivot
    comp(o, "RectLayout", **layout)
    return o


# ---------------------------------------------------------------- the yard

env = obj("Environment")
comp(env, "RenderSettings", skybox={"asset": "data/materials/sky-day.json"}, ambientLight=[0.45, 0.47, 0.52, 1])
sun = obj("Sun", rot=[50, -30, 0])
comp(sun, "DirectionalLight", color=[1, 0.96, 0.88, 1], intensity=1.0)
yard = obj("Yard", pos=[0, -0.5, 60])
comp(yard, "BoxCollider", size=[400, 1, 400])
comp(yard, "MeshRenderer", shape="Box", size=[400, 1, 400], color=[0.42, 0.43, 0.42, 1])
for i, x in enumerate(range(-60, 61, 12)):
    line = obj("Line%d" % i, pos=[x + 6, 0.006, 60])
    comp(line, "MeshRenderer", shape="Box", size=[0.15, 0.01, 400], color=[0.9, 0.85, 0.3, 1])


# ---------------------------------------------------------------- vehicles

def suspension(mass, wheels, travel):
    """A spring that carries the vehicle at about 40% of its travel, damped at 0.8 of critical."""
    load = mass * G / wheels
    spring = load / (0.4 * travel)
    damper = 2 * 0.8 * math.sqrt(spring * mass / wheels)
    return {"spring": round(spring), "damper": round(damper)}


def vehicle(name, x, mass, size, wheel_at, radius, torque, top, drive="FourWheelDrive",
            steer="FrontSteerWheels", steer_angle=32, color=(0.8, 0.8, 0.8, 1), travel=0.3, reverse=None,
            brake=None, com_y=None, helper=0.5):
    """A vehicle on its wheels: the body box (collider and mesh), wheel colliders in `wheel_at`
    order (front pair, rear pair, then the rest) with a tyre mesh each, the model and its input."""
    hang = -min(w[1] for w in wheel_at)
    y = hang + travel + radius  # wheels at full extension touch the ground
    v = obj(name, pos=[x, round(y, 3), 0])
    comp(v, "Rigidbody", mass=mass, angularDrag=0.5)
    comp(v, "BoxCollider", size=size)
    comp(v, "MeshRenderer", shape="Box", size=size, color=list(color))
    spring = suspension(mass, len(wheel_at), travel)
    tyres = obj(name + "Tyres")  # the visible wheels, placed on their colliders each step
    colliders, meshes = [], []
    for i, (wx, wy, wz) in enumerate(wheel_at):
        w = obj("Wheel%d" % i, pos=[wx, wy, wz], parent=v)
        comp(w, "WheelCollider", radius=radius, mass=max(20, mass / 120), suspensionDistance=travel,
             suspensionSpring=spring)
        m = obj("WheelMesh%d" % i, pos=[x + wx, y + wy - travel, wz], parent=tyres)
        tyre = obj("Tyre", parent=m, rot=[0, 0, 90])
        comp(tyre, "MeshRenderer", shape="Cylinder", size=[2 * radius, radius * 0.7, 2 * radius],
             color=[0.1, 0.1, 0.1, 1])
        colliders.append(ref(w, "WheelCollider"))
        meshes.append(ref(m))
    # The centre of mass over the middle of the wheels: with equal springs the body sits level,
    # and each wheel carries the same load.
    balance = sum(w[2] for w in wheel_at) / len(wheel_at)
    per_wheel_brake = brake if brake is not None else mass * G * radius * 0.8 / len(wheel_at) * 2
    comp(v, "NewCarController", colWheels=len(wheel_at), m_CarSteerType=steer, m_CarDriveType=drive,
         m_WheelColliders=colliders, m_WheelMeshes=meshes,
         m_CentreOfMassOffset=[0, com_y if com_y is not None else -size[1] / 2, round(balance, 3)],
         m_MaximumSteerAngle=steer_angle, m_SteerHelper=helper, m_TractionControl=0,
         m_FullTorqueOverAllWheels=torque, m_ReverseTorque=reverse if reverse is not None else torque / 4,
         m_MaxHandbrakeTorque=1e8, m_Downforce=100, m_SpeedType="MPH", m_Topspeed=top,
         m_RevRangeBoundary=1, m_SlipLimit=0.3, m_BrakeTorque=round(per_wheel_brake))
    comp(v, "NewCarUserControl", carStart=True)
    return v


def doors(o, parent_size, z, color, y=0.0):
    """Back doors through the animator's "Open" and "Close": two leaves hinged at the rear face's
    outer edges, swung out by the animator's states."""
    comp(o, "Animator", controller={"asset": "data/anim/back-doors.json"})
    comp(o, "VehicleBackDoors")
    w, h = parent_size
    for side, sx in (("Left", -1), ("Right", 1)):
        hinge = obj("Door" + side, pos=[sx * w / 2, y, z], parent=o)
        box("Leaf", hinge, [-sx * w / 4, 0, 0], [w / 2 - 0.02, h - 0.1, 0.06], color)
        swung = [0, -sx * 100, 0]
        comp(o, "StatePose", animator=ref(o, "Animator"), part=ref(hinge), speed=120,
             poses=[{"state": "Closed", "localEulerAngles": [0, 0, 0]},
                    {"state": "Opening", "localEulerAngles": swung}, {"state": "Open", "localEulerAngles": swung},
                    {"state": "Closing", "localEulerAngles": [0, 0, 0]}])


# The forklift: front drive, rear steer, counterweight low at the back; the mast and the fork
# carriage stand at the front, the fork's tines collide so that they can lift a pallet.
forklift = vehicle("Forklift", 0, 3200, [1.2, 1.0, 2.2],
                   [(-0.5, -0.35, 0.75), (0.5, -0.35, 0.75), (-0.45, -0.35, -0.8), (0.45, -0.35, -0.8)],
                   0.3, 2600, 12, drive="FrontWheelDrive", steer="RearSteerWheels", steer_angle=45,
                   color=(0.95, 0.7, 0.1, 1), travel=0.1, com_y=-0.45, helper=0.3)
box("Cab", forklift, [0, 1.0, -0.2], [1.1, 0.08, 1.2], [0.2, 0.2, 0.2, 1])
for px in (-0.5, 0.5):
    box("Post", forklift, [px, 0.6, -0.6], [0.06, 1.2, 0.06], [0.2, 0.2, 0.2, 1])
    box("Post", forklift, [px, 0.6, 0.3], [0.06, 1.2, 0.06], [0.2, 0.2, 0.2, 1])
mast = obj("Mast", parent=forklift, pos=[0, 0.75, 1.2])
for px in (-0.42, 0.42):
    box("Rail", mast, [px, 0, 0], [0.1, 2.2, 0.12], [0.25, 0.25, 0.27, 1])
box("Crossbar", mast, [0, 1.05, 0], [0.94, 0.1, 0.12], [0.25, 0.25, 0.27, 1])
fork = obj("Fork", parent=forklift, pos=[0, -0.66, 1.35])
box("Carriage", fork, [0, 0.4, 0], [0.9, 0.8, 0.06], [0.15, 0.15, 0.17, 1])
for px in (-0.3, 0.3):
    box("Tine", fork, [px, 0.03, 0.55], [0.12, 0.05, 1.1], [0.75, 0.1, 0.1, 1], solid=True)
comp(forklift, "ForkController", fork=ref(fork), mast=ref(mast), speedTranslate=0.6, maxY=[0, 3.2, 0],
     minY=[0, 0.04, 0], maxYmast=[0, 2.0, 0], minYmast=[0, 1.0, 0])
seat_cam = obj("ForkCamera", parent=forklift, pos=[0, 1.55, -0.3], active=False)
comp(seat_cam, "ForkCam", minX=-30, maxX=60, Speed=120)

# The van: back doors on its own object, with the animator.
van = vehicle("Van", -12, 2300, [2.0, 1.9, 5.0],
              [(-0.85, -0.95, 1.6), (0.85, -0.95, 1.6), (-0.85, -0.95, -1.6), (0.85, -0.95, -1.6)],
              0.38, 1500, 60, color=(0.85, 0.88, 0.92, 1))
box("Windscreen", van, [0, 0.45, 2.51], [1.8, 0.7, 0.02], [0.2, 0.3, 0.4, 1])
doors(van, [2.0, 1.9], -2.53, [0.8, 0.82, 0.86, 1])


def truck(name, x, trailer_name, trailer_color, trailer_kind):
    """A truck with its trailer fixed behind the cab (one body): six wheels, the trailer's axle last."""
    t = vehicle(name, x, 9000, [2.4, 1.2, 3.0],
                [(-1.0, -0.8, 1.0), (1.0, -0.8, 1.0), (-1.0, -0.8, -1.2), (1.0, -0.8, -1.2),
                 (-1.0, -0.8, -9.0), (1.0, -0.8, -9.0)],
                0.5, 9000, 50, color=(0.75, 0.15, 0.12, 1), com_y=-0.6, helper=0.6, steer_angle=35)
    box("Cab", t, [0, 1.3, 0.6], [2.4, 1.4, 1.8], [0.75, 0.15, 0.12, 1])
    tr = obj(trailer_name, parent=t, pos=[0, 1.0, -6.4])
    if trailer_kind == "boards":
        box("Deck", tr, [0, -0.6, 0], [2.5, 0.2, 8.0], trailer_color, solid=True)
        for i in range(5):
            box("Board%d" % i, tr, [0, -0.4 + 0.12 * i, -1 + 0.3 * i], [2.2, 0.1, 5.0], [0.7, 0.55, 0.35, 1])
        doors(tr, [2.5, 0.6], -4.0, trailer_color, y=-0.3)
    else:
        box("Box", tr, [0, 0.4, 0], [2.5, 2.6, 8.0], trailer_color, solid=True)
        doors(tr, [2.5, 2.6], -4.03, trailer_color, y=0.4)
        if trailer_kind == "reefer":
            box("Cooler", tr, [0, 1.2, 4.05], [1.6, 0.8, 0.1], [0.3, 0.3, 0.35, 1])
    return t, tr


truck1, trailer1 = truck("Truck", -26, "Trailer", [0.9, 0.9, 0.92, 1], "box")
truck2, trailer2 = truck("TruckRef", 26, "TrailerRef", [0.7, 0.85, 0.95, 1], "reefer")
truck3, trailer3 = truck("TruckBoards", -40, "TrailerBoards", [0.4, 0.3, 0.2, 1], "boards")

truck4x4 = vehicle("Truck4x4", 12, 3600, [2.1, 1.0, 4.8],
                   [(-0.95, -0.6, 1.6), (0.95, -0.6, 1.6), (-0.95, -0.6, -1.6), (0.95, -0.6, -1.6)],
                   0.48, 3000, 55, color=(0.25, 0.45, 0.3, 1), travel=0.35, com_y=-0.5)
box("Cab", truck4x4, [0, 0.95, 1.2], [2.0, 0.9, 1.8], [0.25, 0.45, 0.3, 1])
box("Bed", truck4x4, [0, 0.95, -1.2], [2.0, 0.9, 2.4], [0.3, 0.35, 0.3, 1])
doors(truck4x4, [2.0, 0.9], -2.43, [0.28, 0.4, 0.3, 1], y=0.95)

heavy = vehicle("HeavyTruck", 40, 16000, [2.5, 1.2, 8.0],
                [(-1.05, -0.8, 3.0), (1.05, -0.8, 3.0), (-1.05, -0.8, -1.8), (1.05, -0.8, -1.8),
                 (-1.05, -0.8, -3.2), (1.05, -0.8, -3.2)],
                0.55, 16000, 40, color=(0.2, 0.3, 0.6, 1), com_y=-0.6, helper=0.6, steer_angle=35)
box("Cab", heavy, [0, 1.4, 3.0], [2.5, 1.6, 2.0], [0.2, 0.3, 0.6, 1])
box("Tipper", heavy, [0, 1.5, -1.2], [2.5, 1.8, 5.2], [0.5, 0.5, 0.52, 1])

hauler = vehicle("TruckHauler", -54, 11000, [2.5, 0.8, 12.0],
                 [(-1.05, -0.7, 5.0), (1.05, -0.7, 5.0), (-1.05, -0.7, -3.6), (1.05, -0.7, -3.6),
                  (-1.05, -0.7, -5.0), (1.05, -0.7, -5.0)],
                 0.5, 11000, 45, color=(0.85, 0.85, 0.2, 1), com_y=-0.5, helper=0.6, steer_angle=35)
box("Cab", hauler, [0, 1.2, 5.0], [2.5, 1.6, 2.0], [0.85, 0.85, 0.2, 1])
box("UpperDeck", hauler, [0, 2.2, -1.2], [2.5, 0.1, 9.0], [0.4, 0.4, 0.42, 1])
for i, z in enumerate((-4.5, 1.5)):
    box("CarOnDeck%d" % i, hauler, [0, 2.75, z], [1.8, 1.0, 4.0], [[0.8, 0.2, 0.2, 1], [0.2, 0.5, 0.85, 1]][i])

# The telehandler: four-wheel drive, front steer; the boom pivots at the back and reaches past the
# nose; its telescopic section slides; the fork carriage at the end keeps level with the tilt;
# a ram between the body and the boom keeps facing its cylinder.
tele = vehicle("Telehandler", 54, 7500, [2.2, 1.2, 4.6],
               [(-0.95, -0.7, 1.5), (0.95, -0.7, 1.5), (-0.95, -0.7, -1.5), (0.95, -0.7, -1.5)],
               0.62, 6000, 20, steer_angle=30, color=(0.95, 0.5, 0.1, 1),
               com_y=-0.6)
box("Cab", tele, [-0.6, 1.2, 0.2], [0.9, 1.4, 1.6], [0.2, 0.25, 0.3, 1])
boom = obj("Boom", parent=tele, pos=[0.45, 0.9, -1.8])
box("BoomBody", boom, [0, 0, 2.0], [0.45, 0.45, 4.0], [0.95, 0.5, 0.1, 1])
section = obj("Section", parent=boom, pos=[0, 0, 1.2])
box("SectionBody", section, [0, 0, 2.0], [0.34, 0.34, 3.6], [0.9, 0.45, 0.1, 1])
carriage = obj("Attachment", parent=section, pos=[0, 0, 3.9])
box("Plate", carriage, [0, 0, 0], [1.2, 0.8, 0.08], [0.3, 0.3, 0.32, 1])
for px in (-0.35, 0.35):
    box("Tine", carriage, [px, -0.38, 0.5], [0.12, 0.05, 1.0], [0.3, 0.3, 0.32, 1])
cylinder = obj("RamCylinder", parent=tele, pos=[0.45, 0.7, 0.0])
box("Tube", cylinder, [0, 0, 0.35], [0.18, 0.18, 0.7], [0.35, 0.35, 0.38, 1])
rod = obj("RamRod", parent=boom, pos=[0, -0.1, 2.6])
box("Rod", rod, [0, 0, 0.3], [0.1, 0.1, 0.6], [0.8, 0.8, 0.82, 1])
comp(cylinder, "kinematicHinge", Hinge1=ref(cylinder), Hinge2=ref(rod))
comp(tele, "TelehandlerForkliftController", Arrow1=ref(boom), Arrow2=ref(section), detail1=ref(carriage),
     maxAngleArr=-50, minAngleArr=0, maxAngleDet=30, minAngleDet=-30, ArrowSpeed=15, Arrow2SpeedForward=0.8,
     forwardPos=[0, 0, 3.2], rearPos=[0, 0, 1.2], enabled=False)

# ---------------------------------------------------------------- pallets to lift

# One pallet straight ahead of the forklift's fork, two more to the side. The runners leave room
# for the tines under the deck.
for i, (x, z) in enumerate([(0, 3.6), (4, 8), (6, 8)]):
    p = obj("Pallet%d" % i, pos=[x, 0, z])
    comp(p, "Rigidbody", mass=25)
    for k, bx in enumerate((-0.5, 0.5)):
        box("Runner%d" % k, p, [bx, 0.07, 0], [0.12, 0.14, 1.0], [0.55, 0.4, 0.25, 1], solid=True)
    box("Deck", p, [0, 0.16, 0], [1.2, 0.04, 1.0], [0.65, 0.5, 0.3, 1], solid=True)
    box("Load", p, [0, 0.46, 0], [1.0, 0.56, 0.9], [0.75, 0.6, 0.4, 1], solid=True)

# ---------------------------------------------------------------- the rig, its label and camera

canvas = obj("Canvas")
comp(canvas, "RectLayout", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0])
current = ui("CurrentVehicle", canvas, [0, 0], [20, 16], [520, 34], pivot=[0, 0])
comp(current, "Label", text="", fontSize=26)
keys = ui("Keys", canvas, [0, 0], [20, 54], [900, 24], pivot=[0, 0])
comp(keys, "Label", text="1-9: vehicle   W A S D: drive   Space: handbrake   Page Up / Page Down: fork   "
     "O / C: doors   R: restart", fontSize=16, color=[0.9, 0.9, 0.9, 1])
tele_keys = ui("TelehandlerKeys", canvas, [0, 0], [20, 80], [900, 24], pivot=[0, 0], active=False)
comp(tele_keys, "Label", text="Page Up / Page Down: boom   Home / End: tilt   L / K: telescope",
     fontSize=16, color=[1, 0.8, 0.3, 1])

rig = obj("Rig")
comp(rig, "SelectVehicle", Van=ref(van), ForkLift=ref(forklift), Truck=ref(truck1), TruckRef=ref(truck2),
     TruckBoards=ref(truck3), Trailer=ref(trailer1), TrailerRef=ref(trailer2), TrailerBoards=ref(trailer3),
     Truck4x4=ref(truck4x4), HeavyTruck=ref(heavy), TruckHauler=ref(hauler), TelehandlerForklift=ref(tele),
     uiText=ref(tele_keys), UICurrentCar=ref(current, "Label"))
comp(rig, "Reset")
camera = obj("RigCamera", pos=[-5, 3.5, 9])
comp(camera, "Camera", fieldOfView=55, farClip=600, depth=0)
comp(camera, "CameraLookAt", selectVehicleScript=ref(rig, "SelectVehicle"))

scene = {"objects": objects}
with open(os.path.join(ROOT, "assets", "scenes", "vehicle-rig.json"), "w") as f:
    json.dump(scene, f, indent=1)
    f.write("\n")
with open(os.path.join(ROOT, "assets", "data", "anim", "back-doors.json"), "w") as f:
    json.dump({"class": "AnimatorController", "defaultState": "Closed",
               "states": [{"name": "Closed", "length": 1.0}, {"name": "Opening", "length": 1.0, "loop": False},
                          {"name": "Open", "length": 1.0}, {"name": "Closing", "length": 1.0, "loop": False}],
               "transitions": [
                   {"from": "Closed", "to": "Opening", "condition": "IfTrue", "parameter": "Open"},
                   {"from": "Opening", "to": "Open", "condition": "ExitTime", "threshold": 1.0},
                   {"from": "Open", "to": "Closing", "condition": "IfTrue", "parameter": "Close"},
                   {"from": "Closing", "to": "Closed", "condition": "ExitTime", "threshold": 1.0}]}, f, indent=1)
    f.write("\n")
print("wrote assets/scenes/vehicle-rig.json (%d root objects)" % len(objects))
