#!/usr/bin/env python3
"""Writes the game scene (assets/scenes/game.json) and the build list.

The scene is designer data; this script is how we lay it out, so that ids, references and the
town's geometry stay consistent. Run it after changing the layout and commit both outputs.
"""
import json
import math
import os
import random
import subprocess
import sys
import tempfile

from scenekit import ROOT, Scene, call, comp, on_click, ref

USABLE = 8   # layer the look ray sees
WALKER = 9   # the walker's own layer (the ray ignores it)

scene_ = Scene(first_id=100)
objects = scene_.objects
obj = scene_.obj
ui = scene_.ui
label = scene_.label
button = scene_.button


def new_id():
    scene_.next_id += 1
    return scene_.next_id


def mesh(o, shape, size, color, center=None):
    fields = {"shape": shape, "size": size, "color": color}
    if center:
        fields["center"] = center
    comp(o, "MeshRenderer", **fields)


# ---------------------------------------------------------------- the story after the first delivery
# Talks, haggling, a phone call and a cutscene, after the level steps' night shift. Each step is a
# level whose stateTrigger opens it half a second after the level is switched on (by the story or
# by the scene's start); the end of each step moves the story on.

STORY_TIMELINE = "data/timelines/street.json"
STORY_NPC_ANIM = "data/anim/npc.json"


def close_screen(screen, talk_camera, controls):
    """The scene's own listeners that close a screen: hide it, switch the camera off, give the
    walking controls back."""
    return [call(screen, "GameObject", "SetActive", False), call(talk_camera, "GameObject", "SetActive", False),
            call(controls, "GameObject", "SetActive", True)]


def talk_panel(name, parent, buttons):
    """A talk screen at the bottom: two line boxes and a row of buttons (returned by caption)."""
    panel = ui(name, parent, [0.5, 1], [0, -20], [920, 220], pivot=[0.5, 1], active=False)
    comp(panel, "Image", color=[0.07, 0.09, 0.14, 0.94])
    lines = []
    for i, y in enumerate((16, 78)):
        box = ui("Line%dBox" % (i + 1), panel, [0, 0], [24, y], [872, 56], pivot=[0, 0])
        line = obj("Line", parent=box)
        comp(line, "RectLayout", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0])
        comp(line, "Label", text="", fontSize=24 if i == 0 else 21,
             color=[1, 1, 1, 1] if i == 0 else [0.85, 0.9, 1, 1])
        lines.append(line)
    row = ui("Buttons", panel, [1, 1], [-20, -14], [640, 56], pivot=[1, 1])
    made = {}
    for k, (caption, color) in enumerate(reversed(buttons)):
        made[caption] = button(caption.replace(" ", ""), row, [1, 0.5], [-k * 210, 0], [196, 50], caption, [],
                               color, pivot=[1, 0.5])
    return panel, lines, row, made


def make_dialogue_screens(hud, character_controls, vehicle_canvas):
    """The talk, choice, haggling and call screens, the talking camera and the cutscene overlay."""
    s = {"controls": character_controls}
    cam = obj("TalkCamera", active=False)
    comp(cam, "Camera", fieldOfView=45, depth=5)
    comp(cam, "ConversationCamera", offset=[0.9, 1.75, 3.4], lookHeight=1.35)
    s["camera"] = cam

    s["talk"], s["talk_lines"], s["talk_buttons"], b = talk_panel("Talk", hud, [("Continue", [0.2, 0.6, 0.3, 0.95])])
    s["continue"] = b["Continue"]
    s["choice"], s["choice_lines"], s["choice_buttons"], b = talk_panel(
        "Choice", hud, [("Choice 1", [0.2, 0.6, 0.3, 0.95]), ("Choice 2", [0.55, 0.35, 0.2, 0.95])])
    s["choice1"], s["choice2"] = b["Choice 1"], b["Choice 2"]
    s["haggle"], s["haggle_lines"], s["haggle_buttons"], b = talk_panel(
        "Haggle", hud, [("Bargain", [0.85, 0.6, 0.15, 0.95]), ("Buy", [0.2, 0.6, 0.3, 0.95]),
                        ("Deny", [0.7, 0.25, 0.22, 0.95])])
    s["bargain"], s["buy"], s["deny"] = b["Bargain"], b["Buy"], b["Deny"]
    panel = ui("BargainPanel", hud, [0.5, 1], [0, -250], [460, 120], pivot=[0.5, 1], active=False)
    comp(panel, "Image", color=[0.1, 0.12, 0.18, 0.96])
    label("Prompt", panel, [0, 0], [20, 12], [420, 30], "Your offer ($):", 20, pivot=[0, 0])
    offer = ui("Offer", panel, [0, 1], [20, -16], [250, 50], pivot=[0, 1])
    comp(offer, "InputField", placeholder="Type a price", characterLimit=9)
    s["panel"], s["offer"] = panel, offer
    s["submit"] = button("Submit", panel, [1, 1], [-20, -16], [150, 50], "Offer", [], [0.85, 0.6, 0.15, 0.95],
                         pivot=[1, 1])
    comp(panel, "CashController", inputPrice=ref(offer, "InputField"), ApproveButton=ref(s["submit"], "Button"))

    s["ringing"] = button("Ringing", hud, [1, 0], [-30, 140], [220, 70], "PHONE: ANSWER", [],
                          [0.15, 0.7, 0.3, 0.95], pivot=[1, 0], active=False)
    call_panel = ui("CallPanel", hud, [0.5, 1], [0, -20], [780, 160], pivot=[0.5, 1], active=False)
    comp(call_panel, "Image", color=[0.05, 0.07, 0.1, 0.94])
    label("Caller", call_panel, [0, 0], [24, 12], [300, 28], "Boss (phone)", 18, [0.6, 0.9, 0.6, 1], pivot=[0, 0])
    s["transcript"] = label("Transcript", call_panel, [0, 0], [24, 48], [732, 96], "", 24, pivot=[0, 0])
    s["call_panel"] = call_panel

    overlay = ui("Cutscene", hud, [0, 0], [0, 0], [0, 0], active=False, anchor_max=[1, 1])
    s["subtitle"] = label("Subtitle", overlay, [0.5, 1], [0, -40], [1100, 56], "", 28, pivot=[0.5, 1])
    s["subtitle"]["components"][-1]["alignment"] = "Center"
    s["skip"] = button("Skip", overlay, [1, 1], [-24, -48], [140, 52], "Skip", [], [0.3, 0.3, 0.35, 0.9],
                       pivot=[1, 1])
    s["overlay"] = overlay

    talks = obj("Talks")
    comp(talks, "DialogueManager", DialogueScreen=ref(s["talk"]), DialogueButtons=ref(s["talk_buttons"]),
         PlayerControls=ref(character_controls), CarControls=ref(vehicle_canvas),
         dialogue1=ref(s["talk_lines"][0], "Label"), dialogue2=ref(s["talk_lines"][1], "Label"),
         talkingCamera=ref(cam, "ConversationCamera"), ContinueBtn=ref(s["continue"], "Button"))
    comp(talks, "ChoiceSystem", ChoiceScreen=ref(s["choice"]), DialogueButtons=ref(s["choice_buttons"]),
         PlayerControls=ref(character_controls), CarControls=ref(vehicle_canvas),
         dialogue1=ref(s["choice_lines"][0], "Label"), dialogue2=ref(s["choice_lines"][1], "Label"),
         talkingCamera=ref(cam, "ConversationCamera"), Choice1=ref(s["choice1"], "Button"),
         Choice2=ref(s["choice2"], "Button"), choice1text=ref(s["choice1"]["children"][0], "Label"),
         choice2text=ref(s["choice2"]["children"][0], "Label"))
    comp(talks, "BargainSystem", TalkingScreen=ref(s["haggle"]), DialogueButtons=ref(s["haggle_buttons"]),
         PlayerControls=ref(character_controls), BargainPanel=ref(panel),
         dialogue1=ref(s["haggle_lines"][0], "Label"), dialogue2=ref(s["haggle_lines"][1], "Label"),
         talkingCamera=ref(cam, "ConversationCamera"), bargainButton=ref(s["bargain"], "Button"),
         buyButton=ref(s["buy"], "Button"), denyButton=ref(s["deny"], "Button"), offerInput=ref(offer, "InputField"))
    s["talks"] = talks
    phone = obj("Phone")
    comp(phone, "AudioSource")
    comp(phone, "CallTranscript", dialogueAudio=ref(phone, "AudioSource"), phoneRinging=ref(s["ringing"], "Button"))
    s["phone"] = phone

    # The scene's own closing listeners (the screens never close themselves).
    s["continue"]["components"][2]["onClick"] += close_screen(s["talk"], cam, character_controls)
    for b in (s["choice1"], s["choice2"]):
        b["components"][2]["onClick"] += close_screen(s["choice"], cam, character_controls)
    s["bargain"]["components"][2]["onClick"].append(call(panel, "GameObject", "SetActive", True))
    for b in (s["buy"], s["deny"]):
        b["components"][2]["onClick"] += [call(panel, "GameObject", "SetActive", False)] + close_screen(
            s["haggle"], cam, character_controls)
    s["submit"]["components"][2]["onClick"].append(call(talks, "BargainSystem", "CheckOffer"))
    s["ringing"]["components"][2]["onClick"] += [call(s["ringing"], "GameObject", "SetActive", False),
                                                 call(call_panel, "GameObject", "SetActive", True)]
    return s


def npc(name, pos, yaw, shirt):
    """A townsperson who talks: a body, a head and an animator that waves and shakes its head."""
    p = obj(name, pos=pos, rot=[0, yaw, 0])
    body = obj("Body", parent=p, pos=[0, 0.8, 0])
    mesh(body, "Capsule", [0.75, 1.6, 0.75], shirt)
    head = obj("Head", parent=p, pos=[0, 1.82, 0.04])
    mesh(head, "Sphere", [0.44, 0.44, 0.44], [0.92, 0.76, 0.6, 1])
    comp(p, "Animator", controller={"asset": STORY_NPC_ANIM})
    comp(p, "HudMarker", label=name, color=[1, 0.9, 0.5, 1])
    return p


def make_story_levels():
    """The story's level objects (inactive) with their start points; wired by wire_story."""
    out = []
    for name in ("StoryTalk", "StoryHaggle", "StoryCall", "StoryCutscene"):
        lv = obj(name, active=False)
        sp = obj("Start", parent=lv, pos=[-1.5, 1.08, 36.0])
        out.append((lv, sp))
    return out


def write_story_assets():
    npc_anim = {"class": "AnimatorController", "defaultState": "Idle",
                "states": [{"name": "Idle", "length": 2.0}, {"name": "Wave", "length": 1.2},
                           {"name": "Decline", "length": 0.8, "loop": False}],
                "transitions": [{"to": "Decline", "condition": "Trigger", "parameter": "Decline"},
                                {"from": "Decline", "to": "Idle", "condition": "ExitTime"},
                                {"from": "Wave", "to": "Idle", "condition": "ExitTime"}]}
    with open(os.path.join(ROOT, "assets", STORY_NPC_ANIM), "w") as f:
        json.dump(npc_anim, f, indent=1)
        f.write("\n")

    def clip(kind, start, duration, **fields):
        c = {"class": kind, "start": start, "duration": duration}
        c.update(fields)
        return c

    timeline = {"class": "TimelineAsset", "duration": 9.0, "tracks": [
        {"class": "ActivationTrack", "name": "Camera", "clips": [clip("ActivationClip", 0, 9.0)]},
        {"class": "AnimationTrack", "name": "Neighbour", "clips": [clip("AnimationClip", 0.5, 1.2, state="Wave")]},
        {"class": "AnimationTrack", "name": "Seller", "clips": [clip("AnimationClip", 3.6, 1.2, state="Wave")]},
        {"class": "subtitleTrack", "name": "Subtitles", "clips": [
            clip("subtitleClip", 0.4, 3.0, easeIn=0.4, easeOut=0.4,
                 subtitleText="Neighbour: The whole street has parcels for you now!"),
            clip("subtitleClip", 3.5, 2.6, easeIn=0.4, easeOut=0.4,
                 subtitleText="Seller: And we all pay in cash."),
            clip("subtitleClip", 6.3, 2.5, easeIn=0.4, easeOut=0.3,
                 subtitleText="You: Then let's get to work.")]}]}
    os.makedirs(os.path.join(ROOT, "assets", "data", "timelines"), exist_ok=True)
    with open(os.path.join(ROOT, "assets", STORY_TIMELINE), "w") as f:
        json.dump(timeline, f, indent=1)
        f.write("\n")


def wire_story(story, s, hub, walker):
    """The story's people, triggers, call and cutscene, and each level's opening."""
    # In front of the workshop.
    neighbour = npc("Neighbour", [1.2, 0, 32.5], 0, [0.25, 0.6, 0.45, 1])
    seller = npc("Seller", [-4.0, 0, 32.5], 0, [0.75, 0.35, 0.55, 1])
    stall = obj("Stall", pos=[-4.0, 0.5, 31.0])
    comp(stall, "BoxCollider", size=[2.4, 1.0, 1.2])
    mesh(stall, "Box", [2.4, 1.0, 1.2], [0.55, 0.38, 0.22, 1])
    tyres = obj("Tyres", parent=stall, pos=[0, 0.7, 0], rot=[0, 90, 90])
    mesh(tyres, "Cylinder", [0.7, 0.3, 0.7], [0.08, 0.08, 0.08, 1])
    gm = "GameManager"
    (talk_lv, talk_sp), (haggle_lv, haggle_sp), (call_lv, call_sp), (cut_lv, cut_sp) = story

    def level(lv, sp, opening):
        comp(lv, "LevelManager", gameManager=ref(hub, gm), Player=ref(walker, "PosRotSet"), pos=ref(sp),
             startEvent=[])
        comp(lv, "stateTrigger", onEnableDelay=0.5, onEnableEvent=opening)

    # The cutscene: a camera switched on by the timeline, subtitles, two waves.
    shot = obj("CutsceneCamera", pos=[-1.4, 2.6, 40.5], rot=[11, 180, 0], active=False)
    comp(shot, "Camera", fieldOfView=50, depth=8)
    director = obj("CutsceneDirector")
    comp(director, "Director", bindings=[{"track": "Camera", "object": ref(shot)},
                                         {"track": "Neighbour", "object": ref(neighbour)},
                                         {"track": "Seller", "object": ref(seller)},
                                         {"track": "Subtitles", "object": ref(s["subtitle"])}])
    comp(director, "timelineManager")
    s["skip"]["components"][2]["onClick"].append(call(director, "timelineManager", "skipScene"))
    play_cutscene = [call(s["controls"], "GameObject", "SetActive", False),
                     call(s["overlay"], "GameObject", "SetActive", True),
                     call(director, "timelineManager", "playCutscene", {"asset": STORY_TIMELINE})]
    director["components"][0]["finished"] = [
        call(s["overlay"], "GameObject", "SetActive", False), call(s["controls"], "GameObject", "SetActive", True),
        call(hub, gm, "SendSecretaryMessage", "The street is yours: new orders are waiting on the computer."),
        call(hub, gm, "NextLevel")]
    level(cut_lv, cut_sp, play_cutscene)

    # The boss calls.
    boss = obj("BossCall", parent=call_lv)
    comp(boss, "CallTrigger", DManager=ref(s["phone"], "CallTranscript"), typingSpeed=0.035,
         dialogue={"sentences": ["Hi, it's your boss. Nice first delivery!",
                                 "Tonight a customer across town needs an order that cannot wait until morning.",
                                 "Take the night order on the computer, switch on the LIGHTS and mind the traffic "
                                 "on the ring road."],
                   "dialogueClip": [{"asset": "data/audio/voice-boss-%d.json" % i} for i in range(3)]},
         diologueText=ref(s["transcript"], "Label"),
         onDialogueComplete=[call(s["call_panel"], "GameObject", "SetActive", False), call(hub, gm, "NextLevel")])
    ring = [call(hub, gm, "SendSecretaryMessage", "Your phone is ringing!"), call(boss, "CallTrigger", "RingCall")]
    level(call_lv, call_sp, ring)

    # The seller haggles.
    deal = obj("TyreDeal", parent=haggle_lv)
    comp(deal, "BargainTrigger", System=ref(s["talks"], "BargainSystem"),
         dialogueText1="New tyres for your van, the best on the street!",
         dialogueText2="Yours for 200. Or make me an offer.", Bargainer=ref(seller), MinValue=120.0,
         SellingPrice=200.0,
         onBuy=[call(hub, gm, "SendSecretaryMessage", "New tyres! The van is ready for the wet roads tonight."),
                call(hub, gm, "NextLevel")])
    s["deny"]["components"][2]["onClick"] += [call(hub, gm, "SendSecretaryMessage", "Maybe another time."),
                                              call(hub, gm, "NextLevel")]
    haggle = [call(deal, "BargainTrigger", "TriggerBargain")]
    level(haggle_lv, haggle_sp, haggle)

    # The neighbour greets you, then asks a favour.
    ask = obj("NeighbourAsks", parent=talk_lv)
    comp(ask, "ChoiceTrigger", choiceSystem=ref(s["talks"], "ChoiceSystem"),
         dialogueText1="My cousin sells car parts at the stall next to me.",
         dialogueText2="Your van's tyres look worn. Will you have a look at his?", choice1="Sure, I will",
         choice2="Maybe later",
         FocusPoint=ref(neighbour),
         Choice1Event=[call(hub, gm, "NextLevel")],
         Choice2Event=[call(hub, gm, "SendSecretaryMessage", "He is right there anyway."),
                       call(hub, gm, "NextLevel")])
    greet = obj("NeighbourGreets", parent=talk_lv)
    comp(greet, "DialogueTrigger", dManager=ref(s["talks"], "DialogueManager"),
         dialogue1="Hey, you must be the new courier!",
         dialogue2="That was my dinner you just brought. Thank you!", focusPoint=ref(neighbour),
         onContinue=[call(ask, "ChoiceTrigger", "TriggerChoice")])
    level(talk_lv, talk_sp, [call(greet, "DialogueTrigger", "TriggerDialogue")])


# ---------------------------------------------------------------- world and services

settings = obj("Environment", comps=[])
comp(settings, "RenderSettings", skybox={"asset": "data/materials/sky-day.json"}, ambientLight=[0.45, 0.47, 0.52, 1])
sun = obj("Sun", rot=[50, -30, 0])
comp(sun, "DirectionalLight", color=[1, 0.96, 0.88, 1], intensity=1.0)

services = obj("Services", keep=True)
comp(services, "AdManager", interstitialInterval=30)
comp(services, "Analytics")
no_net = obj("NoInternet", parent=services, active=False)
comp(no_net, "RectLayout", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0])
comp(no_net, "Image", color=[0, 0, 0, 0.75])
nn_text = obj("Text", parent=no_net)
comp(nn_text, "RectLayout", anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], size=[500, 60])
comp(nn_text, "Label", text="No internet connection", fontSize=28)
watch = obj("WatchAdPanel", parent=services, active=False)
comp(watch, "RectLayout", anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], size=[420, 220])
comp(watch, "Image", color=[0.1, 0.1, 0.15, 0.95])
reward_text = obj("RewardText", parent=watch)
comp(reward_text, "RectLayout", anchorMin=[0.5, 0.3], anchorMax=[0.5, 0.3], size=[380, 50])
comp(reward_text, "Label", text="")
watch_button = button("Watch", watch, [0.5, 0.8], [0, 0], [200, 50], "Watch")
comp(services, "connectionChecker", NoInternetCanvas=ref(no_net), WatchAdPanel=ref(watch),
     rewardAdText=ref(reward_text, "Label"), watchButton=ref(watch_button, "Button"))

# ---------------------------------------------------------------- the town

ground = obj("Ground", pos=[0, -0.5, 30])
comp(ground, "BoxCollider", size=[240, 1, 240])
mesh(ground, "Box", [240, 1, 240], [0.33, 0.52, 0.3, 1])

def road(name, pos, size):
    r = obj(name, pos=pos)
    mesh(r, "Box", size, [0.22, 0.22, 0.24, 1])
    stripe = obj("Stripe", parent=r, pos=[0, 0.006, 0])
    long_side = 0 if size[0] > size[2] else 2
    ssize = [size[0] * 0.96, 0.01, 0.15] if long_side == 0 else [0.15, 0.01, size[2] * 0.96]
    mesh(stripe, "Box", ssize, [0.95, 0.85, 0.3, 1])
    return r

road("MainStreet", [8, 0.005, 35], [8, 0.01, 110])
road("CrossStreet", [8, 0.005, 40], [90, 0.01, 8])
road("NorthStreet", [8, 0.005, 74], [90, 0.01, 8])

def building(name, pos, size, color):
    b = obj(name, pos=[pos[0], size[1] / 2, pos[1]])
    comp(b, "BoxCollider", size=size)
    mesh(b, "Box", size, color)
    roof = obj("Roof", parent=b, pos=[0, size[1] / 2 + 0.15, 0])
    mesh(roof, "Box", [size[0] + 0.4, 0.3, size[2] + 0.4], [0.35, 0.2, 0.18, 1])
    return b

for i, (x, z, w, h, d, c) in enumerate([
        (-12, 28, 9, 8, 10, [0.75, 0.7, 0.62, 1]), (24, 24, 10, 12, 12, [0.62, 0.66, 0.74, 1]),
        (-14, 52, 12, 10, 14, [0.8, 0.62, 0.5, 1]), (24, 56, 10, 7, 12, [0.7, 0.72, 0.6, 1]),
        (-30, 82, 14, 14, 10, [0.66, 0.6, 0.7, 1]), (30, 88, 12, 9, 12, [0.74, 0.66, 0.58, 1]),
        (-32, 40, 10, 6, 10, [0.6, 0.7, 0.66, 1])]):
    building("Building%d" % i, [x, z], [w, h, d], c)

# The garage: three walls and a roof, open toward the street (+x side).
garage = obj("Garage", pos=[-1, 0, 4])
for name, pos, size in [("BackWall", [0, 2, -6], [12, 4, 0.4]), ("LeftWall", [-6, 2, 0], [0.4, 4, 12]),
                        ("FrontWall", [0, 2, 6], [12, 4, 0.4])]:
    w = obj(name, parent=garage, pos=pos)
    comp(w, "BoxCollider", size=size)
    mesh(w, "Box", size, [0.85, 0.8, 0.7, 1])
groof = obj("Roof", parent=garage, pos=[0, 4.2, 0])
mesh(groof, "Box", [12.4, 0.4, 12.4], [0.55, 0.25, 0.2, 1])
floor = obj("Floor", parent=garage, pos=[0, 0.01, 0])
mesh(floor, "Box", [12, 0.02, 12], [0.6, 0.6, 0.62, 1])
sign = obj("GarageSign", parent=garage, pos=[6.3, 4.8, 0], rot=[0, 90, 0])
comp(sign, "WorldText", text="FOR SALE", size=0.8, color=[1, 0.9, 0.3, 1])

# ---------------------------------------------------------------- the HUD

canvas = obj("Canvas")
comp(canvas, "RectLayout", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0])
hud = obj("HUD", parent=canvas)
label("CashCaption", hud, [0, 0], [20, 16], [120, 20], "CASH", 14, [1, 0.85, 0.3, 1], pivot=[0, 0])
cash_text = label("Cash", hud, [0, 0], [20, 34], [200, 36], "0", 26, pivot=[0, 0])
label("GearCaption", hud, [0, 0], [20, 74], [160, 20], "METAL SHARDS", 14, [0.6, 0.85, 1, 1], pivot=[0, 0])
gear_text = label("Gear", hud, [0, 0], [20, 92], [200, 30], "0", 22, pivot=[0, 0])
wallet = label("Wallet", hud, [1, 0], [-240, 20], [200, 36], "0$", 26, pivot=[1, 0])
info_box = ui("PackingBox", hud, [0.5, 0], [0, 20], [360, 90], pivot=[0.5, 0], active=False)
comp(info_box, "Image", color=[0, 0, 0, 0.55])
pack_caption = label("Caption", info_box, [0.5, 0], [-40, 12], [220, 30], "", 20, pivot=[0.5, 0])
pack_seconds = label("Seconds", info_box, [0.5, 0], [100, 12], [60, 30], "", 20, pivot=[0.5, 0])
pack_bar = ui("Bar", info_box, [0.5, 1], [0, -14], [320, 18], pivot=[0.5, 1])
comp(pack_bar, "Slider", minValue=0, maxValue=1)
parking_icon = ui("ParkingIcon", hud, [0.5, 0], [0, 130], [260, 60], pivot=[0.5, 0], active=False)
comp(parking_icon, "Image", color=[0, 0, 0, 0.55])
parking_label = label("P", parking_icon, [0, 0.5], [30, 0], [40, 40], "P", 30)
parking_fill = ui("Fill", parking_icon, [0, 0.5], [60, 0], [180, 20], pivot=[0, 0.5])
comp(parking_fill, "Image", color=[0.2, 0.85, 0.3, 1], fillAmount=0)

secretary = ui("Secretary", hud, [0.5, 0], [0, 20], [640, 90], pivot=[0.5, 0], active=False)
comp(secretary, "Image", color=[0.1, 0.12, 0.2, 0.85])
secretary_text = label("Message", secretary, [0.5, 0.5], [-30, 0], [540, 70], "", 22)
button("Close", secretary, [1, 0.5], [-30, 0], [50, 50], "OK", [])
shop = ui("ShopPanel", hud, [0.5, 0.5], [0, 0], [460, 260], active=False)
comp(shop, "Image", color=[0.12, 0.12, 0.16, 0.95])
label("Text", shop, [0.5, 0.3], [0, 0], [420, 60], "Your hands are full", 24)
shop_close = button("Close", shop, [0.5, 0.8], [0, 0], [160, 50], "Close", [])
shop_close["components"][2]["onClick"].append(call(shop, "GameObject", "SetActive", False))
# The walking controls: hidden while driving, so the use and run buttons go with them.
character_controls = ui("CharacterControls", hud, [0, 0], [0, 0], [0, 0], anchor_max=[1, 1])
stick = ui("Stick", character_controls, [0, 1], [110, -110], [180, 180])
comp(stick, "Image", color=[1, 1, 1, 0.15])
joystick = obj("Joystick", parent=stick)
comp(joystick, "RectLayout", anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], size=[70, 70])
comp(joystick, "Image", color=[1, 1, 1, 0.35])
interact = button("Interact", character_controls, [1, 1], [-70, -200], [120, 120], "USE", [],
                  [0.95, 0.75, 0.2, 0.9], active=False)
sprint = button("Sprint", character_controls, [1, 1], [-70, -60], [100, 100], "RUN", [], [0.2, 0.45, 0.8, 0.9])
vehicle_canvas = ui("VehicleCanvas", hud, [0, 0], [0, 0], [0, 0], active=False, anchor_max=[1, 1])
exit_button = button("Exit", vehicle_canvas, [1, 1], [-70, -200], [120, 80], "EXIT", [], [0.85, 0.3, 0.25, 0.9])
lights_button = button("Lights", vehicle_canvas, [1, 1], [-70, -300], [120, 60], "LIGHTS", [])

demo_panel = ui("DemoPanel", hud, [0.5, 0.5], [0, 0], [620, 360], active=False)
comp(demo_panel, "Image", color=[0.08, 0.1, 0.16, 0.95])
pages = []
for i, text in enumerate(["Walk to the computer and press USE to see the orders.",
                          "Accept an order; packing takes a while (metal shards make it instant).",
                          "Carry the box to the car, drive to the marked zone and park until the gauge fills."]):
    p = label("Page%d" % i, demo_panel, [0.5, 0.4], [0, 0], [560, 120], text, 22, active=(i == 0))
    pages.append(p)

pc_panel = ui("PCPanel", hud, [0.5, 0.5], [0, 0], [700, 420], active=False)
comp(pc_panel, "Image", color=[0.06, 0.08, 0.12, 0.96])
label("Title", pc_panel, [0.5, 0], [0, 16], [600, 40], "Orders", 28, pivot=[0.5, 0])
orders_window = ui("OrdersWindow", pc_panel, [0.5, 0], [0, 70], [660, 300], pivot=[0.5, 0])
pc_close = button("Close", pc_panel, [1, 0], [-20, 16], [90, 40], "Close", [], pivot=[1, 0])
pc_close["components"][2]["onClick"].append(call(pc_panel, "GameObject", "SetActive", False))
help_line = label("Help", hud, [0.5, 1], [0, -12], [900, 24], "", 16, pivot=[0.5, 1])

dialogue_ui = make_dialogue_screens(hud, character_controls, vehicle_canvas)

# ---------------------------------------------------------------- minimap and markers

minimap = obj("Minimap")
route = comp(minimap, "MinimapRoute", color=[0.2, 0.6, 1, 1])
minimap_renderer = comp(minimap, "MinimapRenderer")
markers = obj("HudMarkers")
comp(markers, "MarkerSystem")

# ---------------------------------------------------------------- level steps: orbit camera, workshop, sky

def add_orbit_camera(walker):
    """The third-person camera orbiting the walker, turned by look drags (CameraHandler)."""
    # 3.4 m from a centre just above the walker's middle, 20 degrees up: where the old fixed
    # camera sat (1.2 m up, 3.2 m behind).
    cam = obj("TpsCamera", pos=[walker["position"][0], walker["position"][1] + 1.2, walker["position"][2] - 3.2],
              rot=[20, 0, 0])
    comp(cam, "Camera", fieldOfView=60, depth=0)
    comp(cam, "OrbitalFollow", followTarget=ref(walker), targetOffset=[0, 0.035, 0], radius=3.405,
         horizontalAxis={"value": 0, "minimum": -180, "maximum": 180, "wrap": True},
         verticalAxis={"value": 20, "minimum": -5, "maximum": 55, "wrap": False})
    comp(cam, "CameraHandler", orbitalFollow=ref(cam, "OrbitalFollow"), horizontalSpeed=100, verticalSpeed=60,
         swipeDuration=1.5)
    return cam


def add_workshop():
    """The workshop beside the street, with a garage door on its north side that swings up."""
    ws = obj("Workshop", pos=[1, 0, 24])
    for name, pos, size in [("BackWall", [0, 2, -4], [6.4, 4, 0.4]), ("LeftWall", [-3, 2, 0], [0.4, 4, 8]),
                            ("RightWall", [3, 2, 0], [0.4, 4, 8])]:
        w = obj(name, parent=ws, pos=pos)
        comp(w, "BoxCollider", size=size)
        mesh(w, "Box", size, [0.78, 0.74, 0.66, 1])
    roof = obj("Roof", parent=ws, pos=[0, 4.2, 0])
    mesh(roof, "Box", [6.8, 0.4, 8.4], [0.3, 0.32, 0.38, 1])
    floor = obj("Floor", parent=ws, pos=[0, 0.01, 0])
    mesh(floor, "Box", [6, 0.02, 8], [0.55, 0.55, 0.58, 1])
    sign = obj("Sign", parent=ws, pos=[0, 4.9, 4.3])
    comp(sign, "WorldText", text="WORKSHOP", size=0.6, color=[0.9, 0.95, 1, 1])
    comp(sign, "SignBoard")
    # The door turns about its top edge: its object is the hinge, the panel hangs below it.
    door = obj("GarageDoor", pos=[1, 4, 28.3], layer=USABLE)
    comp(door, "BoxCollider", center=[0, -2, 0], size=[5.6, 4, 0.15])
    panel = obj("Panel", parent=door, pos=[0, -2, 0], layer=USABLE)
    mesh(panel, "Box", [5.6, 4, 0.15], [0.7, 0.72, 0.76, 1])
    for y in (-1.2, 0, 1.2):
        rib = obj("Rib", parent=panel, pos=[0, y, 0.09], layer=USABLE)
        mesh(rib, "Box", [5.4, 0.12, 0.04], [0.5, 0.52, 0.56, 1])
    comp(door, "Outline", enabled=False)
    comp(door, "AudioSource", clip={"asset": "data/audio/door.json"})
    door_hud = obj("Hud", parent=door, pos=[0, -1.5, 0.4], active=False)
    comp(door_hud, "HudMarker", label="Garage door", color=[1, 0.6, 0.2, 1])
    comp(door, "GarageDoor", Openangle=180, duration=1.5, garageAudio=ref(door, "AudioSource"), HUD=ref(door_hud))
    return door, door_hud


def add_sky():
    """Day and night: the sky fade (its day values are the scene's own look) and the rain."""
    sky = obj("Sky")
    comp(sky, "SkyboxTransition", morningSky={"asset": "data/materials/sky-day.json"},
         nightSky={"asset": "data/materials/sky-night.json"}, transitionDuration=3, dayExposure=1.0,
         nightExposure=0.3, dayAmbientColor=[0.45, 0.47, 0.52, 1], nightAmbientColor=[0.12, 0.13, 0.22, 1])
    rain = obj("Rain", active=False)
    comp(rain, "RainEffect", drops=600)
    return sky, rain


workshop_door, workshop_door_hud = add_workshop()
sky, rain = add_sky()

# ---------------------------------------------------------------- the walker

walker = obj("Walker", pos=[1.0, 1.08, 2.0], tag="Player", layer=WALKER)
comp(walker, "CharacterController", height=2.0, radius=0.45, stepOffset=0.3)
comp(walker, "Animator", controller={"asset": "data/anim/walker.json"})
comp(walker, "RigBuilder")
comp(walker, "PosRotSet", characterController=ref(walker, "CharacterController"))
comp(walker, "MinimapCamera", height=60, halfWidth=40)
skins = []
for i, (shirt, skin_name) in enumerate([([0.2, 0.4, 0.85, 1], "Courier"), ([0.85, 0.3, 0.25, 1], "Driver")]):
    s = obj("Skin%d" % i, parent=walker, active=False, layer=WALKER)
    body = obj("Body", parent=s, layer=WALKER)
    mesh(body, "Capsule", [0.8, 1.9, 0.8], shirt)
    head = obj("Head", parent=s, pos=[0, 0.75, 0.12], layer=WALKER)
    mesh(head, "Sphere", [0.42, 0.42, 0.42], [0.95, 0.8, 0.65, 1])
    hands = obj("HandsRig", parent=s)
    comp(hands, "Rig", weight=0)
    boxes = []
    for b in range(3):
        m = obj("CarriedBox%d" % b, parent=s, pos=[0, 0.1 + 0.36 * b, 0.55], active=False, layer=WALKER)
        mesh(m, "Box", [0.5, 0.35, 0.4], [0.7, 0.52, 0.3, 1])
        boxes.append(m)
    comp(s, "ActiveCharacter", handsRig=ref(hands, "Rig"), boxInHand=[ref(m) for m in boxes],
         avatar={"asset": "data/anim/%s-avatar.json" % skin_name.lower()})
    skins.append(s)
tps = add_orbit_camera(walker)
click_sound = obj("ClickSound", parent=walker)
comp(click_sound, "AudioSource", clip={"asset": "data/audio/click.json"})
comp(walker, "CharacterMover", Controller=ref(walker, "CharacterController"), anim=ref(walker, "Animator"),
     WalkSpeed=3.0, SprintSpeed=6.0, TurnSmoothTime=0.08, Cam=ref(tps), PlayerSkins=[ref(s) for s in skins],
     RayDistance=6.5, rayLayer=[USABLE], clickSound=ref(click_sound, "AudioSource"),
     sprintColor=[1, 0.45, 0.2, 0.95], walkColor=[0.2, 0.45, 0.8, 0.9], sprintImg=ref(sprint, "Image"))
sprint["components"][2]["onClick"].append(call(walker, "CharacterMover", "SwitchSprint"))

# ---------------------------------------------------------------- the computer and the boxes

computer = obj("Computer", pos=[-4.5, 1.0, 8.5], layer=USABLE)
comp(computer, "BoxCollider", size=[1.2, 0.8, 0.8])
mesh(computer, "Box", [1.2, 0.8, 0.8], [0.2, 0.22, 0.25, 1])
comp(computer, "Outline", enabled=False)
screen = obj("Screen", parent=computer, pos=[0, 0.7, 0])
mesh(screen, "Box", [0.9, 0.6, 0.08], [0.3, 0.65, 0.95, 1])
desk = obj("Desk", pos=[-4.5, 0.3, 8.5])
comp(desk, "BoxCollider", size=[2.0, 0.6, 1.2])
mesh(desk, "Box", [2.0, 0.6, 1.2], [0.5, 0.35, 0.2, 1])
pc_hud = obj("Hud", parent=computer, pos=[0, 1.6, 0])
comp(pc_hud, "HudMarker", label="Computer", color=[0.3, 0.8, 1, 1])
comp(computer, "PC", Hud=ref(pc_hud))

templates = obj("Templates", active=False)
box_template = obj("DeliveryBox", parent=templates, layer=USABLE, rot=[0, 15, 0])
comp(box_template, "BoxCollider", size=[0.7, 0.5, 0.6])
mesh(box_template, "Box", [0.7, 0.5, 0.6], [0.75, 0.55, 0.3, 1])
comp(box_template, "Outline", enabled=False)
comp(box_template, "DeliverBox")
comp(box_template, "HudMarker", label="Box", color=[1, 0.8, 0.3, 1])

card = obj("OrderCard", parent=templates)
comp(card, "RectLayout", anchorMin=[0.5, 0], anchorMax=[0.5, 0], size=[640, 80], pivot=[0.5, 0])
comp(card, "Image", color=[0.16, 0.2, 0.3, 1])
card_info = label("Info", card, [0, 0.5], [20, -12], [300, 30], "", 22, pivot=[0, 0.5])
card_reward = label("Reward", card, [0, 0.5], [20, 16], [300, 26], "", 18, pivot=[0, 0.5])
card_risk = label("Risk", card, [0.55, 0.5], [0, 0], [160, 30], "", 18)
accept = button("Accept", card, [1, 0.5], [-20, 0], [140, 50], "Accept", [], [0.2, 0.7, 0.3, 0.95], pivot=[1, 0.5])
comp(card, "OrderDetails", OrderInfo=ref(card_info, "Label"), reward=ref(card_reward, "Label"),
     riskStatus=ref(card_risk, "Label"), acceptBtn=ref(accept, "Button"))
accept["components"][2]["onClick"].append(call(card, "OrderDetails", "AcceptOffer"))

spawns = [obj("BoxSpawn%d" % i, pos=[-3.0 + 1.5 * i, 0.26, 0.0]) for i in range(2)]

# ---------------------------------------------------------------- the car

car = obj("DeliveryCar", pos=[12.5, 0.9, 4.0], layer=USABLE, tag="Player")
comp(car, "Rigidbody", mass=1200, isKinematic=True)
# The collider sits on the car's own object: the look ray uses the object of the collider it hits.
comp(car, "BoxCollider", center=[0, 0.15, 0], size=[1.9, 1.0, 4.4])
body = obj("Body", parent=car, layer=USABLE, pos=[0, 0.15, 0])
mesh(body, "Box", [1.9, 1.0, 4.4], [0.95, 0.95, 0.95, 1])
cab = obj("Cab", parent=car, layer=USABLE, pos=[0, 0.95, 0.9])
mesh(cab, "Box", [1.8, 0.8, 1.8], [0.3, 0.45, 0.6, 1])
cargo = obj("Cargo", parent=car, layer=USABLE, pos=[0, 1.0, -1.0])
mesh(cargo, "Box", [1.9, 0.9, 2.2], [0.9, 0.55, 0.2, 1])
wheels, models = [], []
for name, x, z in [("FrontLeft", -0.85, 1.45), ("FrontRight", 0.85, 1.45), ("RearLeft", -0.85, -1.45),
                   ("RearRight", 0.85, -1.45)]:
    w = obj(name, parent=car, pos=[x, -0.2, z])
    comp(w, "WheelCollider", radius=0.36, suspensionDistance=0.25, mass=20)
    m = obj(name + "Model", parent=car, pos=[x, -0.2, z], rot=[0, 0, 90])
    mesh(m, "Cylinder", [0.72, 0.25, 0.72], [0.1, 0.1, 0.1, 1])
    wheels.append(w)
    models.append(m)
comp(car, "CarController", wheels=[ref(w, "WheelCollider") for w in wheels], wheelModels=[ref(m) for m in models],
     motorTorque=1400, maxSteerAngle=30, topSpeed=45, touchControls=ref(vehicle_canvas))
comp(car, "Outline", enabled=False)
comp(car, "MinimapCamera", height=80, halfWidth=55)
comp(car, "HudMarker", label="Car", color=[0.4, 1, 0.5, 1])
exit_pt = obj("ExitPoint", parent=car, pos=[-2.2, 0.2, 0.5])
lights = obj("Lights", parent=car, active=False)
for x in (-0.6, 0.6):
    l = obj("Lamp", parent=lights, pos=[x, 0.2, 2.22])
    mesh(l, "Sphere", [0.25, 0.25, 0.1], [1, 1, 0.8, 1])
comp(car, "Drivable", exitPt=ref(exit_pt), lights=ref(lights))
chase = obj("ChaseCamera", active=False, pos=[12.5, 4, -4])
comp(chase, "Camera", fieldOfView=62, depth=1)
comp(chase, "ChaseCamera", distance=7, height=3, lookHeight=1.2, followTime=0.15)
exit_button["components"][2]["onClick"].append({"target": 0, "component": "GameManager", "method": "ExitVehicle"})
lights_button["components"][2]["onClick"].append({"target": 0, "component": "GameManager", "method": "SwitchLights"})

# ---------------------------------------------------------------- delivery points

def delivery_point(name, pos, reward_listeners):
    p = obj(name, pos=pos, active=False)
    zone = obj("Zone", parent=p, tag="Finish", pos=[0, 1.5, 0])
    comp(zone, "BoxCollider", size=[7, 3, 9], isTrigger=True)
    mark = obj("Mark", parent=p, pos=[0, 0.02, 0])
    mesh(mark, "Box", [7, 0.02, 9], [0.2, 0.9, 0.4, 0.55])
    comp(p, "HudMarker", label="Delivery", color=[0.2, 1, 0.4, 1])
    comp(p, "MinimapItem", color=[0.2, 1, 0.4, 1], size=6)
    comp(zone, "EventPasser", eventstoPass=reward_listeners)
    return p

demo_point = delivery_point("DemoDeliveryPoint", [8, 0, 62], [])
# The town's orders go to the edge of the ring roads: their drives end beside the traffic.
point_east = delivery_point("EastDeliveryPoint", [36, 0, 2], [])
point_south = delivery_point("SouthDeliveryPoint", [26, 0, -12], [])

# ---------------------------------------------------------------- the story's deliveries and the carry strap

TOWN_REWARD = 200   # what each town delivery pays ($), as its order card shows
STRAP_PRICE = 400   # the carry strap (one more box in the hands), sold in the shop panel
PARTY_REWARD = 150  # the neighbour's orders: the first delivery and the party order (the demo order)


def add_tail_lamps():
    """Red lamps at the back of the car's lights, so that lights on show from the chase camera."""
    for x in (-0.7, 0.7):
        lamp = obj("TailLamp", parent=lights, pos=[x, 0.25, -2.22])
        mesh(lamp, "Box", [0.35, 0.18, 0.06], [1, 0.12, 0.1, 1])


def add_town_deliveries(points, reward):
    """The town's delivery points pay `reward`, tell DeliveryPaid, and switch themselves off so that
    the next order to them finds its zone on again (a zone switches off when its delivery completes)."""
    paid = obj("DeliveryPaid")
    comp(paid, "animationBasics", animationEndEvent=[])
    for p in points:
        zone = p["children"][0]
        zone["components"][-1]["eventstoPass"] = [
            call(hub, "GameManager", "AddCash", float(reward)), call(paid, "animationBasics", "callEvent"),
            call(p, "GameObject", "SetActive", False)]
        comp(p, "stateTrigger", onEnableDelay=0, onEnableEvent=[call(zone, "GameObject", "SetActive", True)])
    return paid


def add_hand_capacity_purchase():
    """The shop panel (opened when the hands are full) sells the carry strap: the price gate pays,
    raises the hand capacity and closes the panel. Two straps are for sale (capacity 3 at most)."""
    label("Offer", shop, [0.5, 0.5], [0, 0], [420, 40], "A carry strap holds one more box: %d$" % STRAP_PRICE, 20)
    shop_close["components"][0].update(anchorMin=[0.72, 0.8], anchorMax=[0.72, 0.8])
    buy = button("Buy", shop, [0.28, 0.8], [0, 0], [180, 50], "Buy strap %d$" % STRAP_PRICE, [],
                 [0.2, 0.7, 0.3, 0.95])
    comp(shop, "TaskCounter", totalTasks=2, onTaskDone=[call(buy, "GameObject", "SetActive", False)])
    comp(shop, "NeededCashTrigger", neededCash=float(STRAP_PRICE), avialableEvent=[
        call(hub, "GameManager", "AddCash", float(-STRAP_PRICE)),
        call(hub, "GameManager", "IncreaseHandCapacity"),
        call(shop, "TaskCounter", "TaskDone"),
        call(shop, "GameObject", "SetActive", False),
        call(hub, "GameManager", "SendSecretaryMessage", "Carry strap bought: your hands hold one more box.")])
    on_click(buy, call(shop, "NeededCashTrigger", "CheckCash"))


def add_big_order_level(level_and_start, paid):
    """The neighbour's party: two boxes that must be carried together. The strap that allows it costs
    more than the player has until the level's first (town) delivery pays. The party's zone opens
    only while two boxes are in the hands (the second carried box shown)."""
    lv, sp = level_and_start
    zone = demo_point["children"][0]
    crate = obj("PartyCrate", parent=lv, pos=[0.2, 0.26, 0.2], layer=USABLE, rot=[0, -10, 0], active=False)
    comp(crate, "BoxCollider", size=[0.7, 0.5, 0.6])
    mesh(crate, "Box", [0.7, 0.5, 0.6], [0.55, 0.75, 0.35, 1])
    comp(crate, "Outline", enabled=False)
    comp(crate, "DeliverBox")
    comp(crate, "HudMarker", label="Box", color=[1, 0.8, 0.3, 1])
    both = obj("BothBoxesInHand", parent=lv, active=False)
    comp(both, "stateTrigger", onEnableDelay=0.2, onEnableEvent=[
        call(zone, "GameObject", "SetActive", True),
        call(hub, "GameManager", "SendSecretaryMessage",
             "Both boxes are in your hands. Load them into the van and drive to the neighbour.")])
    for skin in skins:
        second = next(c for c in skin["children"] if c["name"] == "CarriedBox1")
        comp(second, "stateTrigger", onEnableDelay=0, onEnableEvent=[call(both, "GameObject", "SetActive", True)])
    comp(lv, "LevelManager", gameManager=ref(hub, "GameManager"), Player=ref(walker, "PosRotSet"), pos=ref(sp),
         startEvent=[])
    comp(lv, "stateTrigger", onEnableDelay=0.5, onEnableEvent=[
        call(hub, "GameManager", "SendSecretaryMessage",
             "The neighbour wants two boxes for a party, carried together. You hold one box; a carry strap for "
             "a second costs %d$ in the shop. First take the town order on the computer: it pays %d$."
             % (STRAP_PRICE, TOWN_REWARD)),
        call(hub, "OrderGenerator", "GenerateRandomOrder"),
        call(lv, "FadeEvent", "PassEvents")])
    comp(lv, "FadeEvent", Fade=ref(paid, "animationBasics"), duringFade=[
        call(zone, "GameObject", "SetActive", False),
        call(crate, "GameObject", "SetActive", True),
        call(hub, "OrderGenerator", "GeneratedemoOrder"),
        # A second town order beside the party card: a player who spent in the store before this
        # level can still earn the strap (the cash never falls below 0, so two town orders pay it).
        call(hub, "OrderGenerator", "GenerateRandomOrder"),
        call(hub, "GameManager", "SendSecretaryMessage",
             "Paid! The party order is on the computer and pays %d$. Pick up both boxes; when your hands are "
             "full, buy the strap in the shop. Short of cash? Another town order is waiting too." % PARTY_REWARD)])


def add_free_orders_level(level_and_start, paid):
    """The open end: a town order at a time, each one brought by the delivery before it."""
    lv, sp = level_and_start
    comp(lv, "LevelManager", gameManager=ref(hub, "GameManager"), Player=ref(walker, "PosRotSet"), pos=ref(sp),
         startEvent=[])
    next_order = [call(hub, "OrderGenerator", "GenerateRandomOrder"), call(lv, "DelayTrigger", "CallDelayEvent")]
    comp(lv, "stateTrigger", onEnableDelay=0.5, onEnableEvent=[
        call(hub, "GameManager", "SendSecretaryMessage",
             "That was the whole story: the garage is yours! New orders keep coming on the computer.")] + next_order)
    # Waiting a moment before listening again: DeliveryPaid drops its listener right after the call.
    comp(lv, "DelayTrigger", delay=0.5, onDelay=[call(lv, "FadeEvent", "PassEvents")])
    comp(lv, "FadeEvent", Fade=ref(paid, "animationBasics"), duringFade=next_order[:1] + [
        call(lv, "DelayTrigger", "CallDelayEvent")])


# ---------------------------------------------------------------- levels

# The story in order: the first delivery; the garage door, looking around (the swipe step) and the
# workshop wait (a stay zone and a delay); the neighbour's talk, the tyre haggle and the boss's call;
# the night delivery; the morning cutscene; the big order that needs the carry strap; then free
# orders, the open end.
LEVEL_STEP_STARTS = [[3.0, 1.08, 2.0], [5.0, 1.08, 31.0], [5.0, 1.08, 31.0], [1.0, 1.08, 2.0]]

step_levels = []
for i, start in enumerate([[1.0, 1.08, 2.0]] + LEVEL_STEP_STARTS):
    lv = obj("Level%d" % i, active=False)
    sp = obj("Start", parent=lv, pos=start)
    step_levels.append((lv, sp))
story = make_story_levels()
big_order = obj("StoryBigOrder", active=False)
cash_level = (big_order, obj("Start", parent=big_order, pos=[1.0, 1.08, 2.0]))
free_orders = obj("FreeOrders", active=False)
free_level = (free_orders, obj("Start", parent=free_orders, pos=[3.0, 1.08, 3.0]))
levels = step_levels[:4] + story[:3] + [step_levels[4]] + [story[3], cash_level, free_level]

# ---------------------------------------------------------------- the hub

hub = obj("Hub")
notification = obj("Notification", parent=hub)
comp(notification, "AudioSource", clip={"asset": "data/audio/notification.json"})
orders = [("data/orders/electronics.json", point_east), ("data/orders/clothes.json", point_south)]
comp(hub, "GameManager",
     ActivePlayer=ref(walker), joystick=ref(joystick), interactionButton=ref(interact, "Button"),
     Levels=[ref(lv) for lv, _ in levels], GarageTitle=ref(sign, "WorldText"), DemoPanel=ref(demo_panel),
     Demos=[ref(p) for p in pages], navsystem=ref(markers, "MarkerSystem"),
     CharacterControls=ref(character_controls), VehicleCanvas=ref(vehicle_canvas), HumanModel=ref(walker),
     CarCamera=ref(chase, "ChaseCamera"), TpsCamera=ref(tps, "Camera"), VehicleCamera=ref(chase, "Camera"),
     RouteManager=ref(minimap, "MinimapRoute"), MapRenderer=ref(minimap, "MinimapRenderer"),
     SecretaryPanel=ref(secretary), SecretaryMessage=ref(secretary_text, "Label"),
     notificationSound=ref(notification, "AudioSource"), PCPanel=ref(pc_panel), cashText=ref(cash_text, "Label"),
     gearText=ref(gear_text, "Label"), totalCash=0, totalGear=25, deliveryInfoBox=ref(info_box),
     box=ref(box_template), packagingText=ref(pack_caption, "Label"), packageTimeText=ref(pack_seconds, "Label"),
     packFiller=ref(pack_bar, "Slider"), spawnPoints=[ref(s) for s in spawns], demoOrderPoint=ref(demo_point),
     ShopPanel=ref(shop), parkingIcon=ref(parking_icon), parkingFill=ref(parking_fill, "Image"),
     parkingDuration=3)
comp(hub, "CashManager", cashtext=ref(wallet, "Label"))
comp(hub, "OrderGenerator",
     demoOrder={"orderData": {"asset": "data/orders/food.json"}, "deliveryPoint": ref(demo_point)},
     orders=[{"orderData": {"asset": a}, "deliveryPoint": ref(p)} for a, p in orders],
     OrderPrefab=ref(card, "OrderDetails"), OrdersWindow=ref(orders_window))
comp(hub, "ConsistentData", Map=ref(minimap, "MinimapRenderer"))

# Now that the hub has an id, point the placeholder listeners at it.
for b in (exit_button, lights_button):
    for l in b["components"][2]["onClick"]:
        if l["target"] == 0:
            l["target"] = hub["id"]

# Paying out: each zone pays its order's reward. The demo delivery (the first one, and the
# neighbour's party order later) also advances the story; the town's deliveries tell the level
# that waits for one (DeliveryPaid).
demo_point["children"][0]["components"][-1]["eventstoPass"] = [
    call(hub, "GameManager", "AddCash", 150.0), call(hub, "GameManager", "NextLevel")]
wire_story(story, dialogue_ui, hub, walker)
write_story_assets()
delivery_paid = add_town_deliveries([point_east, point_south], TOWN_REWARD)
add_tail_lamps()

# ---------------------------------------------------------------- level steps: the story after the first delivery

def game_manager_of(o):
    return next(c for c in o["components"] if c["type"] == "GameManager")


def add_level_step_levels(step_levels):
    """Level 1 opens the workshop's garage door, level 2 looks around (the orbit camera's swipe
    step, which moves the story on by itself), level 3 waits in the workshop, level 4 is the night
    shift that ends at dawn. A level's start event fires only when the scene starts on it,
    so each level's steps come from a stateTrigger, half a second after the level is switched on
    (by the story or by the scene's start)."""
    game_manager_of(hub).update(weatherHandler=ref(sky, "SkyboxTransition"), rainEffect=ref(rain))

    def level(lv, sp, events, delay=0.5):
        comp(lv, "LevelManager", gameManager=ref(hub, "GameManager"), Player=ref(walker, "PosRotSet"), pos=ref(sp),
             startEvent=[])
        comp(lv, "stateTrigger", onEnableDelay=delay, onEnableEvent=events)

    (door_level, door_start), (look_level, look_start), (wait_level, wait_start), (night_level, night_start) = \
        step_levels

    level(door_level, door_start, [
        call(hub, "GameManager", "SendSecretaryMessage",
             "Nice first delivery! Leave the car, walk back down the street to our workshop and open its garage door."),
        call(workshop_door_hud, "GameObject", "SetActive", True),
        call(hub, "GameManager", "SetRouteDes", ref(workshop_door))])

    level(look_level, look_start, [
        call(hub, "GameManager", "SendSecretaryMessage",
             "The garage door is open! Swipe the screen (or drag with the right mouse button) to look around."),
        call(tps, "CameraHandler", "CheckSwipeStatus", True)])

    # Waiting in the workshop fills a gauge; a short delay later the evening comes.
    gauge = ui("WorkshopGauge", hud, [0.5, 0], [0, 130], [300, 60], pivot=[0.5, 0], active=False)
    comp(gauge, "Image", color=[0, 0, 0, 0.55])
    label("Caption", gauge, [0, 0.5], [60, 0], [100, 30], "Wait", 20)
    gauge_fill = ui("Fill", gauge, [0, 0.5], [110, 0], [170, 20], pivot=[0, 0.5])
    comp(gauge_fill, "Image", color=[1, 0.7, 0.2, 1], fillAmount=0)
    zone = obj("WorkshopZone", parent=wait_level, pos=[1, 1.5, 24.5])
    comp(zone, "BoxCollider", size=[4, 3, 5], isTrigger=True)
    mark = obj("Mark", parent=zone, pos=[0, -1.48, 0])
    mesh(mark, "Box", [4, 0.02, 5], [1, 0.7, 0.2, 0.5])
    comp(wait_level, "DelayTrigger", delay=3, onDelay=[call(hub, "GameManager", "NextLevel")])
    comp(zone, "StayTrigger", tagName="Player", waitTime=3, fillImageParent=ref(gauge),
         fillImage=ref(gauge_fill, "Image"), onWaitComplete=[
             call(zone, "GameObject", "SetActive", False),
             call(hub, "GameManager", "SendSecretaryMessage",
                  "The workshop is ready. Your neighbour is waiting outside to say hello."),
             call(wait_level, "DelayTrigger", "CallDelayEvent")])
    level(wait_level, wait_start, [
        call(hub, "GameManager", "RemoveRouteDes"),
        call(hub, "GameManager", "SendSecretaryMessage",
             "The workshop is open. Step inside and wait on the orange mark until the bar fills.")])

    # Night falls with rain and the night's order comes in; when it is paid the day returns.
    level(night_level, night_start, [
        call(hub, "GameManager", "MakeNight"),
        call(hub, "GameManager", "MakeRain", True),
        call(hub, "GameManager", "SendSecretaryMessage",
             "Night has fallen and it is raining. The night order is on the computer and pays %d$. In the car, "
             "switch on the LIGHTS and mind the traffic on the ring road." % TOWN_REWARD),
        call(hub, "OrderGenerator", "GenerateRandomOrder"),
        call(night_level, "FadeEvent", "PassEvents")])
    comp(night_level, "FadeEvent", Fade=ref(delivery_paid, "animationBasics"), duringFade=[
        call(hub, "GameManager", "MakeDay"),
        call(hub, "GameManager", "MakeRain", False),
        call(hub, "GameManager", "SendSecretaryMessage", "Good morning! The night order is paid and the night "
             "shift is over."),
        call(hub, "GameManager", "NextLevel")])


# Level starts: level 0 greets and makes the demo card; later levels make random orders.
lv0, sp0 = levels[0]
comp(lv0, "LevelManager", gameManager=ref(hub, "GameManager"), Player=ref(walker, "PosRotSet"), pos=ref(sp0),
     startEvent=[call(hub, "GameManager", "SendSecretaryMessage",
                      "Welcome to your delivery garage! Use the computer to take your first order."),
                 call(hub, "GameManager", "ShowDemo"),
                 call(hub, "OrderGenerator", "GeneratedemoOrder")])
add_level_step_levels(step_levels[1:])
add_big_order_level(cash_level, delivery_paid)
add_free_orders_level(free_level, delivery_paid)
add_hand_capacity_purchase()

# Demo pages: next and close.
button("Next", demo_panel, [0.7, 0.85], [0, 0], [140, 50], "Next", [call(hub, "GameManager", "ChangeDemo", 1)])
button("Done", demo_panel, [0.3, 0.85], [0, 0], [140, 50], "Got it",
       [call(hub, "GameManager", "SaveDemo"), call(demo_panel, "GameObject", "SetActive", False)])
secretary["children"][-1]["components"][2]["onClick"].append(call(secretary, "GameObject", "SetActive", False))

# ---------------------------------------------------------------- the garage store and the name plate

def garage_upgrades():
    """Scene objects of the store's upgrades, off until bought or previewed: decor only (no colliders)."""
    ups = []
    shelves = obj("UpgradeShelves", parent=garage, active=False)
    for x in (-4.5, -2.0):
        rack = obj("Rack", parent=shelves, pos=[x, 1.2, -5.4])
        mesh(rack, "Box", [2.0, 2.4, 0.6], [0.45, 0.3, 0.2, 1])
        for level in (0.5, 1.3):
            crate = obj("Crate", parent=rack, pos=[0, level - 1.2 + 0.2, 0])
            mesh(crate, "Box", [1.6, 0.35, 0.45], [0.8, 0.6, 0.35, 1])
    ups.append(("Shelves", 150, [shelves]))
    bench = obj("UpgradeWorkbench", parent=garage, active=False, pos=[-5.3, 0.5, 1.5])
    mesh(bench, "Box", [1.0, 1.0, 2.6], [0.5, 0.4, 0.3, 1])
    vice = obj("Tools", parent=bench, pos=[0, 0.6, 0.4])
    mesh(vice, "Box", [0.4, 0.2, 0.6], [0.3, 0.32, 0.36, 1])
    ups.append(("Workbench", 300, [bench]))
    neon = obj("UpgradeNeon", parent=garage, active=False)
    for z in (-3.0, 3.0):
        strip = obj("Strip", parent=neon, pos=[0, 3.9, z])
        mesh(strip, "Box", [9.0, 0.08, 0.12], [0.3, 1.0, 0.9, 1])
    ups.append(("Neon lights", 500, [neon]))
    plants = obj("UpgradePlants", parent=garage, active=False)
    for x, z in ((-5.3, 5.3), (4.8, 5.3), (4.8, -5.3)):
        pot = obj("Pot", parent=plants, pos=[x, 0.3, z])
        mesh(pot, "Cylinder", [0.5, 0.6, 0.5], [0.6, 0.3, 0.2, 1])
        leaves = obj("Leaves", parent=pot, pos=[0, 0.6, 0])
        mesh(leaves, "Sphere", [0.8, 0.8, 0.8], [0.2, 0.6, 0.25, 1])
    ups.append(("Plants", 0, [plants]))
    return ups


def garage_store():
    """The store panel (opened from the HUD), its upgrades, the music switch and the garage name field."""
    music = obj("GarageMusic", parent=garage, pos=[0, 2, 0])
    comp(music, "AudioSource", loop=True, volume=0.35)
    store_object = obj("GarageStore")
    panel = ui("StorePanel", canvas, [0.5, 0.5], [0, 0], [700, 470], active=False)
    comp(panel, "Image", color=[0.08, 0.1, 0.16, 0.96])
    label("Title", panel, [0.5, 0], [0, 14], [600, 40], "Garage store", 28, pivot=[0.5, 0])
    ups = garage_upgrades()
    buttons = []
    for i, (name, price, _) in enumerate(ups):
        b = ui("Upgrade%d" % i, panel, [0, 0], [30, 70 + 72 * i], [300, 64], pivot=[0, 0])
        comp(b, "Image", color=[1, 1, 1, 1])
        comp(b, "Button", onClick=[])
        cap = obj("Caption", parent=b)
        comp(cap, "RectLayout", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0])
        comp(cap, "Label", text=name, fontSize=26, alignment="Center", color=[0, 0, 0, 1])
        buttons.append((b, name, price))
    buy = button("Buy", panel, [0, 0], [30, 370], [300, 56], "Buy", [], [0.2, 0.7, 0.3, 0.95], pivot=[0, 0])
    label("MusicCaption", panel, [1, 0], [-165, 70], [260, 30], "Music", 22, pivot=[0.5, 0])
    label("NameCaption", panel, [1, 0], [-165, 190], [260, 30], "Garage name", 22, pivot=[0.5, 0])
    field = ui("NameField", panel, [1, 0], [-165, 226], [260, 48], pivot=[0.5, 0])
    comp(field, "InputField", placeholder="Type a name", characterLimit=24)
    save = button("Save", panel, [1, 0], [-165, 286], [160, 50], "Save", [], pivot=[0.5, 0])
    button("Close", panel, [1, 1], [-20, -20], [120, 44], "Close", [call(panel, "GameObject", "SetActive", False)],
                   pivot=[1, 1])
    button("StoreButton", hud, [0, 0], [20, 134], [120, 44], "STORE",
                    [call(panel, "GameObject", "SetActive", True)], [0.55, 0.35, 0.85, 0.9], pivot=[0, 0])
    prev_song = button("PrevMusic", panel, [1, 0], [-255, 110], [60, 50], "<", [], pivot=[0.5, 0])
    next_song = button("NextMusic", panel, [1, 0], [-75, 110], [60, 50], ">", [], pivot=[0.5, 0])
    prev_song["components"][2]["onClick"].append(call(store_object, "StoreUpgrades", "ChangeBGM", -1))
    next_song["components"][2]["onClick"].append(call(store_object, "StoreUpgrades", "ChangeBGM", 1))
    comp(store_object, "StoreUpgrades",
         Upgrades=[{"name": n, "price": p, "Objects": [ref(o) for o in objs]} for n, p, objs in ups],
         upgradeButtons=[ref(b, "Button") for b, _, _ in buttons],
         SelectionImages=[ref(b, "Image") for b, _, _ in buttons],
         SelectionColor=[0.95, 0.6, 0.15, 1], BuyButton=ref(buy, "Button"),
         BGMclips=[{"asset": "data/audio/music-a.json"}, {"asset": "data/audio/music-b.json"}],
         Bgm=ref(music, "AudioSource"))
    comp(sign, "GarageName", NamePlate=ref(sign, "WorldText"), inputArea=ref(field, "InputField"),
         saveButton=ref(save, "Button"))
    save["components"][2]["onClick"].append(call(sign, "GarageName", "SaveGarageName"))


garage_store()


# ---------------------------------------------------------------- traffic and pedestrians

SPAWN = 21    # spawn points' layer (the traffic manager's sphere query)
TRAFFIC = 22  # traffic cars

def rounded_loop(x0, z0, x1, z1, step, y):
    """Control points of a closed loop round the rectangle (x0, z0)-(x1, z1), counter-clockwise
    seen from above, about `step` metres apart, with cut corners."""
    cut = 4.0
    corners = [(x0 + cut, z0), (x1 - cut, z0), (x1, z0 + cut), (x1, z1 - cut), (x1 - cut, z1), (x0 + cut, z1),
               (x0, z1 - cut), (x0, z0 + cut)]
    pts = []
    for i, a in enumerate(corners):
        b = corners[(i + 1) % len(corners)]
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        n = max(1, int(round(length / step)))
        for k in range(n):
            t = k / n
            pts.append([round(a[0] + (b[0] - a[0]) * t, 3), y, round(a[1] + (b[1] - a[1]) * t, 3)])
    return pts


def traffic_car_template(name, parent, paint, shape, snap):
    """A traffic car: kinematic root tagged "Vehicle" with its follower, a body that the ground
    ray keeps on the road, a sensor zone ahead and a horn."""
    car = obj(name, parent=parent, tag="Vehicle", layer=TRAFFIC)
    comp(car, "Rigidbody", mass=1100, isKinematic=True)
    comp(car, "BoxCollider", size=[1.8, 1.4, 4.2])
    comp(car, "SplineFollower", followSpeed=7, follow=True)
    body = obj("Body", parent=car, layer=TRAFFIC, pos=[0, -0.7, 0])
    length, height, cabin, cabin_z, roof = shape
    hull = obj("Hull", parent=body, layer=TRAFFIC, pos=[0, 0.55, 0])
    mesh(hull, "Box", [1.8, height, length], paint)
    top = obj("Cabin", parent=body, layer=TRAFFIC, pos=[0, 0.55 + height / 2 + cabin[1] / 2, cabin_z])
    mesh(top, "Box", [1.7, cabin[1], cabin[0]], roof)
    for z in (length / 2 - 0.7, -length / 2 + 0.7):  # one pair of wheels on each axle
        w = obj("Axle", parent=body, layer=TRAFFIC, pos=[0, 0.33, z], rot=[0, 0, 90])
        mesh(w, "Cylinder", [0.66, 1.9, 0.66], [0.08, 0.08, 0.08, 1])
    ray = obj("RayPoint", parent=car, pos=[0, 0.5, 0], rot=[90, 0, 0])
    honk = obj("Honk", parent=car, active=False)
    comp(honk, "AudioSource", clip={"asset": "data/audio/horn.json"}, playOnEnable=True)
    sensor = obj("Sensor", parent=car, layer=TRAFFIC, pos=[0, 0, 4.4])
    comp(sensor, "BoxCollider", size=[2.0, 1.2, 4.0], isTrigger=True)
    comp(car, "Vehicle", autoPosition=snap, rayPt=ref(ray), body=ref(body), rayDistance=5, rayLayer=[0])
    comp(sensor, "Sensor", spline=ref(car, "SplineFollower"), honk=ref(honk))
    return car


def pedestrian(name, pos, shirt, trousers, male):
    """A walker on the navigation mesh: a torso and a head that drop when it is ragdolled."""
    p = obj(name, pos=pos)
    comp(p, "NavMeshAgent", speed=1.6, acceleration=6, stoppingDistance=0.6, radius=0.35, height=1.8)
    comp(p, "Animator")
    torso = obj("Torso", parent=p, pos=[0, 1.15, 0])
    comp(torso, "Rigidbody", mass=40, isKinematic=True)
    comp(torso, "BoxCollider", size=[0.5, 0.7, 0.3], enabled=False)
    mesh(torso, "Box", [0.5, 0.7, 0.3], shirt)
    legs = obj("Legs", parent=torso, pos=[0, -0.72, 0])
    mesh(legs, "Box", [0.42, 0.8, 0.26], trousers)
    head = obj("Head", parent=p, pos=[0, 1.66, 0])
    comp(head, "Rigidbody", mass=5, isKinematic=True)
    comp(head, "SphereCollider", radius=0.14, enabled=False)
    mesh(head, "Sphere", [0.28, 0.28, 0.28], [0.92, 0.76, 0.6, 1])
    comp(p, "AudioSource", clip={"asset": "data/audio/notification.json"})
    comp(p, "Ragdoller")
    comp(p, "Gender", male=male)
    return p, p


def traffic_and_pedestrians():
    surface = obj("NavigationMesh")
    comp(surface, "NavMeshSurface", settings={"cellSize": 0.4, "cellHeight": 0.2, "agentRadius": 0.35,
                                              "agentHeight": 1.8, "agentMaxClimb": 0.4, "agentMaxSlope": 40})
    checker = obj("VisibilityChecker")
    comp(checker, "CameraVisiblityChecker", mainCamera=ref(tps, "Camera"))

    # Four loops round the town, clear of the streets between the garage and the first delivery.
    # The north loop comes first: its spawn points are the first the manager's query finds.
    loops = [("NorthLoop", -19, 80, 19, 97), ("WestLoop", -60, -10, -44, 100), ("EastLoop", 46, -10, 62, 100),
             ("SouthLoop", -36, -38, 36, -24)]
    traffic = obj("Traffic")
    roads = []
    for name, x0, z0, x1, z1 in loops:
        pts = rounded_loop(x0, z0, x1, z1, 12.0, 0.7)
        r = obj(name, parent=traffic)
        comp(r, "SplineRoad", points=pts, closed=True)
        roads.append(r)
        # The tarmac: one strip along each side and cut corner of the loop.
        cut = 4.0
        corners = [(x0 + cut, z0), (x1 - cut, z0), (x1, z0 + cut), (x1, z1 - cut), (x1 - cut, z1),
                   (x0 + cut, z1), (x0, z1 - cut), (x0, z0 + cut)]
        for i, a in enumerate(corners):
            b = corners[(i + 1) % len(corners)]
            dx, dz = b[0] - a[0], b[1] - a[1]
            length = math.hypot(dx, dz)
            piece = obj("Tarmac", parent=r, pos=[(a[0] + b[0]) / 2, 0.004, (a[1] + b[1]) / 2],
                        rot=[0, math.degrees(math.atan2(dx, dz)), 0])
            mesh(piece, "Box", [6.5, 0.008, length + 2.5], [0.2, 0.2, 0.22, 1])
    spawn_parent = obj("SpawnPoints", parent=traffic)
    TRAFFIC_PARTS["roads"] = roads
    TRAFFIC_PARTS["spawn_parent"] = spawn_parent
    vehicles_parent = obj("Cars", parent=traffic)

    kit = obj("TrafficTemplates", active=False)
    spawn = obj("SpawnPoint", parent=kit, layer=SPAWN)
    # The marker sits under the road, out of the way of the cars' sensors driving over it.
    comp(spawn, "SphereCollider", center=[0, -3, 0], radius=0.5, isTrigger=True)
    comp(spawn, "SplineHolder")
    shapes = [  # length, hull height, (cabin length, height), cabin z, colour, roof colour
        ("Sedan", (4.2, 0.6, (2.0, 0.55), -0.2), [0.8, 0.15, 0.15, 1], [0.25, 0.3, 0.35, 1]),
        ("Hatchback", (3.8, 0.6, (2.2, 0.6), -0.5), [0.2, 0.45, 0.85, 1], [0.25, 0.3, 0.35, 1]),
        ("Van", (4.2, 1.2, (1.2, 0.5), 1.3), [0.92, 0.92, 0.9, 1], [0.3, 0.35, 0.4, 1]),
        ("Pickup", (4.2, 0.6, (1.6, 0.6), 0.9), [0.25, 0.55, 0.25, 1], [0.2, 0.4, 0.2, 1]),
        ("Taxi", (4.2, 0.6, (2.0, 0.55), -0.2), [0.98, 0.8, 0.1, 1], [0.15, 0.15, 0.15, 1]),
        ("Jeep", (4.0, 0.8, (2.4, 0.6), -0.4), [0.35, 0.3, 0.2, 1], [0.2, 0.18, 0.12, 1]),
        ("Sports", (4.2, 0.45, (1.6, 0.4), -0.4), [0.9, 0.4, 0.05, 1], [0.1, 0.1, 0.1, 1]),
        ("Truck", (4.2, 1.4, (1.3, 0.4), 1.4), [0.5, 0.2, 0.6, 1], [0.85, 0.85, 0.85, 1]),
    ]
    templates = []
    # The roads are flat: only the tall ones keep their bodies on the ground with a ray, since
    # every ray is a physics query each frame.
    for name, (length, height, cabin, cabin_z), paint, roof in shapes:
        templates.append(traffic_car_template(name, kit, paint, (length, height, cabin, cabin_z, roof),
                                              name in ("Jeep", "Truck")))

    manager = comp(traffic, "InspectorTools", computers=[ref(r, "SplineRoad") for r in roads], spawnPoint=ref(spawn),
                   spawnParent=ref(spawn_parent), VehiclesParent=ref(vehicles_parent),
                   Vehicles=[ref(t) for t in templates], maxVehicles=36, frequency=3, radius=90,
                   spawnLayer=[SPAWN], pedestrians=[])

    # Pedestrians stand about the town at the start and then wander near the player.
    rng = random.Random(15)
    people = []
    for i in range(44):
        while True:
            x, z = rng.uniform(-70, 75), rng.uniform(-20, 100)
            if not any(abs(x - bx) < w / 2 + 2 and abs(z - bz) < d / 2 + 2 for bx, bz, w, d in FOOTPRINTS):
                break
        shirt = [round(rng.uniform(0.15, 0.95), 2) for _ in range(3)] + [1]
        trousers = [round(rng.uniform(0.1, 0.4), 2) for _ in range(3)] + [1]
        p, scream = pedestrian("Pedestrian%d" % i, [round(x, 2), 0, round(z, 2)], shirt, trousers, i % 2 == 0)
        comp(p, "NPC", manager=ref(traffic, "InspectorTools"), screamAudio=ref(scream, "AudioSource"))
        people.append(p)
    manager["pedestrians"] = [ref(p) for p in people]


TRAFFIC_PARTS = {}  # what the spawn-point step below needs: the roads and the spawn points' parent
# Footprints (x, z, width, depth) pedestrians do not start inside: buildings and the garage.
FOOTPRINTS = [(-12, 28, 9, 10), (24, 24, 10, 12), (-14, 52, 12, 14), (24, 56, 10, 12), (-30, 82, 14, 10),
              (30, 88, 12, 12), (-32, 40, 10, 10), (-1, 4, 12, 12), (1, 24, 8, 10)]
traffic_and_pedestrians()


# ---------------------------------------------------------------- what the player presses

def add_player_operations():
    """Buttons for the hub's verbs that nothing else reaches: paying shards to finish packing now,
    paging back through the tutorial, and closing the panels that an ad came with."""
    # Under the packing box, so that it stays in reach while a hint covers the box.
    button("DeliverNow", info_box, [0.5, 1], [0, 8], [260, 44], "DELIVER NOW (5 shards)",
           [call(hub, "GameManager", "DeliverInstant")], [0.3, 0.6, 0.9, 0.95], pivot=[0.5, 0], font=18)

    # The tutorial: "Got it" on the left, Back beside Next on the right.
    by_name = {c["name"]: c for c in demo_panel["children"]}
    by_name["Done"]["components"][0]["anchorMin"] = by_name["Done"]["components"][0]["anchorMax"] = [0.2, 0.85]
    by_name["Next"]["components"][0]["anchorMin"] = by_name["Next"]["components"][0]["anchorMax"] = [0.8, 0.85]
    button("Back", demo_panel, [0.55, 0.85], [0, 0], [140, 50], "Back", [call(hub, "GameManager", "ChangeDemo", -1)])

    # The computer's panel opens with a medium-rectangle ad; closing the panel takes it away.
    pc_close["components"][2]["onClick"].append(call(hub, "GameManager", "HideMREC"))

    # The watch-ad panel of this scene's services (they live when the game starts here): both
    # buttons close it, as in the other scenes.
    watch_button["components"][0].update(position=[-80, 0], size=[140, 50])
    watch_button["components"][2]["onClick"].append(call(watch, "GameObject", "SetActive", False))
    button("Close", watch, [0.5, 0.8], [80, 0], [140, 50], "Later", [call(watch, "GameObject", "SetActive", False)],
           [0.4, 0.4, 0.45, 0.9])


add_player_operations()

scene = {"objects": objects}
with open(os.path.join(ROOT, "assets", "scenes", "game.json"), "w") as f:
    json.dump(scene, f, indent=1)
    f.write("\n")
with open(os.path.join(ROOT, "assets", "scenes", "build.json"), "w") as f:
    json.dump({"scenes": ["scenes/loading.json", "scenes/menu.json", "scenes/loading-game.json", "scenes/game.json", "scenes/vehicle-rig.json"]}, f, indent=2)
    f.write("\n")
print("wrote assets/scenes/game.json (%d root objects)" % len(objects))

# The traffic's spawn points come from the authoring command, as a designer would make them: the
# tool runs CreateSpawns on a copy of the scene, and its spawn points are copied in here (with
# this script's ids), so that the file keeps this script's layout.
def spawn_points_from_tool():
    tool = os.path.join(ROOT, "build", "default", "tools", "delivery-scene-tool")
    if not os.path.exists(tool):
        sys.exit("build delivery-scene-tool first: cmake --build build/default --target delivery-scene-tool")
    with tempfile.TemporaryDirectory() as tmp:
        made = os.path.join(tmp, "game.json")
        subprocess.run([tool, "--scene-file", os.path.join(ROOT, "assets", "scenes", "game.json"), "--object",
                        "Traffic", "--run", "CreateSpawns", "--output", made, "--assets", os.path.join(ROOT, "assets")],
                       check=True)
        with open(made) as f:
            written = json.load(f)["objects"]
    names = {}

    def index(o):
        names[o["id"]] = o["name"]
        for c in o.get("children", []):
            index(c)
    for o in written:
        index(o)
    traffic_written = next(o for o in written if o["name"] == "Traffic")
    spawns_written = next(c for c in traffic_written["children"] if c["name"] == "SpawnPoints")
    mine = {r["name"]: r for r in TRAFFIC_PARTS["roads"]}
    for s_ in spawns_written["children"]:
        s_["id"] = new_id()
        for c in s_["components"]:
            if c["type"] == "SplineHolder":
                c["spline"] = ref(mine[names[c["spline"]["ref"]]], "SplineRoad")
        TRAFFIC_PARTS["spawn_parent"]["children"].append(s_)
    return len(spawns_written["children"])


count = spawn_points_from_tool()
with open(os.path.join(ROOT, "assets", "scenes", "game.json"), "w") as f:
    json.dump(scene, f, indent=1)
    f.write("\n")
print("added %d spawn points made by CreateSpawns" % count)
