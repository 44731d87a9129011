/*
 * Moves a car's body toward the ground by ray, hands the car to physics when it is flipped, and
 * stops or restarts its spline follower as colliders enter and leave the sensor. Vehicle and
 * Sensor meet in two shared values: the follower's follow switch, which both write, and flipped,
 * which Flip sets and the sensor reads before it lets the car go.
 */
#include "game/traffic/Vehicle.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "packages/splines/SplineFollower.h"

namespace game {

void Vehicle::OnStart() {
    rb = GetGameObject().GetComponent<engine::Rigidbody>();
    follower = GetGameObject().GetComponent<packages::splines::SplineFollower>();
}

void Vehicle::OnLateFrame() {
    if (flipped || !autoPosition) return;
    const engine::Transform& ray = *rayPt;
    auto hit = engine::Physics::Raycast(ray.Position(), ray.Forward(), rayDistance, rayLayer.bits);
    if (!hit) return;
    hitPt = hit->point;
    engine::Transform& b = *body;
    engine::Vec3 p = b.Position();
    // The body covers a share of the remaining gap, not a fixed distance: 10 % of it in a 0.02 s
    // frame, all of it once a frame lasts 0.2 s.
    float t = engine::math::Clamp01(5 * engine::Time::DeltaTime());
    b.SetPosition(p + (hitPt - p) * t);
}

void Vehicle::Flip(engine::Vec3 direction) {
    flipped = true;
    follower->follow = false;
    // Dynamic first: a kinematic body ignores forces, so the impulses below would be lost.
    rb->SetKinematic(false);
    rb->AddForce(direction, engine::ForceMode::Impulse);
    float x = engine::Random::Range(-1.0f, 1.0f);
    float y = engine::Random::Range(-1.0f, 1.0f);
    float z = engine::Random::Range(-1.0f, 1.0f);
    // The three draws give only the direction; the strength is k, 5 to 15.
    engine::Vec3 v = engine::math::Normalized({x, y, z});
    float k = engine::Random::Range(5.0f, 15.0f);
    rb->AddTorque(v * k, engine::ForceMode::Impulse);
}

void Sensor::OnStart() { vehicle = spline->GetGameObject().GetComponent<Vehicle>(); }

void Sensor::Hold(bool held) {
    honk->SetActive(held);
    spline->follow = !held;
}

void Sensor::OnTriggerEnter(engine::Collider& other) {
    const std::string& tag = other.GetGameObject().tag;
    if (tag == "Player" || tag == "AI") Hold(true);
    // The transform test leaves out the car's own root, which would otherwise stop its own car.
    if (tag == "Vehicle" && &other.GetTransform() != &spline->GetTransform() &&
        other.GetGameObject().GetComponent<Vehicle>())
        Hold(true);
}

void Sensor::OnTriggerExit(engine::Collider& other) {
    // A release here would switch follow on again and put a flipped car back on its spline.
    if (vehicle->flipped) return;
    const std::string& tag = other.GetGameObject().tag;
    if (tag == "Player") Hold(false);
    // Leaving needs no Vehicle on the collider's object: a part of another car releases too.
    if (tag == "Vehicle" && &other.GetTransform() != &spline->GetTransform()) Hold(false);
}

void RegisterVehicleAndSensor() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddComponent<Vehicle, engine::Behaviour>("Vehicle")
        .Field("autoPosition", &Vehicle::autoPosition)
        .Field("rayPt", &Vehicle::rayPt)
        .Field("body", &Vehicle::body)
        .Field("rayDistance", &Vehicle::rayDistance)
        .Field("rayLayer", &Vehicle::rayLayer);
    r.AddComponent<Sensor, engine::Behaviour>("Sensor")
        .Field("spline", &Sensor::spline)
        .Field("honk", &Sensor::honk);
}

} // namespace game
