#pragma once
// A traffic car: Vehicle keeps its visible body on the ground with a ray each frame and can
// throw the car off the road (Flip); Sensor, on a trigger zone of the car, stops the car and
// sounds the horn for the player, "AI" objects and other traffic cars, and lets it go again.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/math/Math.h"

namespace engine {
class Rigidbody;
class Collider;
} // namespace engine

namespace packages::splines {
class SplineFollower;
}

namespace game {

class Vehicle : public engine::Behaviour {
public:
    // ---- run time ----
    engine::Handle<engine::Rigidbody> rb;
    engine::Handle<packages::splines::SplineFollower> follower;
    /// Set by Flip and never cleared: no ground snapping, and the sensor ignores what leaves.
    bool flipped = false;

    // ---- designer data ----
    /// Switches the ground snapping on.
    bool autoPosition = false;
    /// Origin of the ground ray, which points along its forward (+z) axis.
    engine::Handle<engine::Transform> rayPt;
    /// The car's visible body, moved onto the ground point.
    engine::Handle<engine::Transform> body;
    /// Length of the ground ray (m).
    float rayDistance = 5;
    /// Layers the ground ray hits.
    engine::LayerMask rayLayer{0};

    // ---- run time ----
    /// The last ground point the ray hit.
    engine::Vec3 hitPt{0, 0, 0};

    /// Throws the car off the road: physics takes over, with the impulse `direction` (N·s) and
    /// a random tumbling torque.
    void Flip(engine::Vec3 direction);

protected:
    void OnStart() override;
    /// Ground snapping, after the frame step in which the follower moved the car: the world
    /// is then settled, so all cars' rays share one physics query preparation.
    void OnLateFrame() override;
};

class Sensor : public engine::Behaviour {
public:
    /// The follower on the root of the car this sensor belongs to.
    engine::Handle<packages::splines::SplineFollower> spline;
    /// Switched on when the sensor stops the car, off when it lets it go.
    engine::Handle<engine::GameObject> honk;
    /// Run time: the Vehicle beside `spline`.
    engine::Handle<Vehicle> vehicle;

protected:
    void OnStart() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void Hold(bool held);
};

void RegisterVehicleAndSensor();

} // namespace game
