/*
 * Tells the type registry about the physics components and their value structs, pairing a string
 * name with a member pointer for each registered field. Components also state a base type, and
 * Collider is registered ahead of the shapes built on it. The names are separate literals, so
 * renaming a C++ member does not change the registered name.
 */
#include "engine/core/TypeRegistry.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

void RegisterPhysicsTypes() {
    // The reference matters: plain auto would ask for a copy, and the registrations would not
    // reach the shared instance.
    auto& r = TypeRegistry::Instance();
    r.AddComponent<Rigidbody, Behaviour>("Rigidbody")
        .Field("mass", &Rigidbody::mass_)
        .Field("drag", &Rigidbody::drag_)
        .Field("angularDrag", &Rigidbody::angularDrag_)
        .Field("useGravity", &Rigidbody::useGravity_)
        .Field("isKinematic", &Rigidbody::isKinematic_);
    // isTrigger is listed once, on the base; the types below that name Collider as their base do
    // not repeat it.
    r.AddComponent<Collider, Behaviour>("Collider").Field("isTrigger", &Collider::isTrigger_);
    r.AddComponent<BoxCollider, Collider>("BoxCollider")
        .Field("center", &BoxCollider::center_)
        .Field("size", &BoxCollider::size_);
    r.AddComponent<SphereCollider, Collider>("SphereCollider")
        .Field("center", &SphereCollider::center_)
        .Field("radius", &SphereCollider::radius_);
    r.AddComponent<CapsuleCollider, Collider>("CapsuleCollider")
        .Field("center", &CapsuleCollider::center_)
        .Field("radius", &CapsuleCollider::radius_)
        .Field("height", &CapsuleCollider::height_);
    r.AddComponent<MeshCollider, Collider>("MeshCollider")
        .Field("vertices", &MeshCollider::vertices_)
        .Field("triangles", &MeshCollider::triangles_);
    // Registered as a kind of Collider, like the shapes above, with its movement limits beside its
    // capsule dimensions.
    r.AddComponent<CharacterController, Collider>("CharacterController")
        .Field("center", &CharacterController::center_)
        .Field("height", &CharacterController::height_)
        .Field("radius", &CharacterController::radius_)
        .Field("stepOffset", &CharacterController::stepOffset_)
        .Field("slopeLimit", &CharacterController::slopeLimit_)
        .Field("skinWidth", &CharacterController::skinWidth_)
        .Field("minMoveDistance", &CharacterController::minMoveDistance_);
    // Records are plain value structs, so unlike components they name no base type.
    r.AddRecord<JointSpring>("JointSpring")
        .Field("spring", &JointSpring::spring)
        .Field("damper", &JointSpring::damper);
    r.AddRecord<WheelFrictionCurve>("WheelFrictionCurve")
        .Field("extremumSlip", &WheelFrictionCurve::extremumSlip)
        .Field("extremumValue", &WheelFrictionCurve::extremumValue)
        .Field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip)
        .Field("asymptoteValue", &WheelFrictionCurve::asymptoteValue)
        .Field("stiffness", &WheelFrictionCurve::stiffness);
    // Despite its name, the base here is Behaviour and not Collider, so isTrigger is not among its
    // registered fields.
    r.AddComponent<WheelCollider, Behaviour>("WheelCollider")
        .Field("center", &WheelCollider::center)
        .Field("radius", &WheelCollider::radius)
        .Field("mass", &WheelCollider::mass)
        .Field("suspensionDistance", &WheelCollider::suspensionDistance)
        .Field("wheelDampingRate", &WheelCollider::wheelDampingRate)
        .Field("suspensionSpring", &WheelCollider::suspensionSpring)
        .Field("forwardFriction", &WheelCollider::forwardFriction)
        .Field("sidewaysFriction", &WheelCollider::sidewaysFriction);
}

} // namespace engine
