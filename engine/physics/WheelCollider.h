#pragma once
// A wheel on a rigid body: one suspension ray per physics step along the body's down axis,
// a spring and damper, and tyre forces from forward and sideways friction curves, all
// applied to the body at the contact point. Motor torque, brake torque and steer angle stay
// until written again. Positive steer turns the wheel's forward toward +x (a right turn).

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

class Rigidbody;

namespace physics_detail {
class Scene;
struct BodyState;
} // namespace physics_detail

/// Suspension spring.
struct JointSpring {
    float spring = 35000.0f; ///< stiffness (N/m)
    float damper = 4500.0f;  ///< damping (N·s/m)
};

/// Grip as a function of slip: rises linearly to the extremum, falls to the asymptote, flat after.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f; ///< grip at the extremum (force per newton of load)
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f; ///< multiplies the values
    /// Grip at |slip| (force per newton of load).
    float Evaluate(float slip) const;
};

/// Contact of a wheel with the ground.
struct WheelHit {
    Vec3 point{0, 0, 0};  ///< (m)
    Vec3 normal{0, 0, 0}; ///< zero while the wheel is off the ground
    Vec3 forwardDir{0, 0, 0};
    Vec3 sidewaysDir{0, 0, 0};
    float force = 0;        ///< suspension force (N)
    float forwardSlip = 0;  ///< > 0 when the tyre turns faster than the ground under it
    float sidewaysSlip = 0; ///< > 0 when the contact slides toward sidewaysDir
    Handle<Collider> collider;
};

class WheelCollider final : public Behaviour {
public:
    /// A 0.5 m, 20 kg wheel with 0.3 m of travel.
    WheelCollider();
    /// Leaves the physics scene if still in it.
    ~WheelCollider() override;

    // ---- inputs (persist until written again) ----

    /// Drive torque on the axle (N·m); positive drives forward.
    float motorTorque = 0;
    /// Brake torque (N·m, at least 0).
    float brakeTorque = 0;
    /// Steer angle about the body's up axis (degrees); positive turns right.
    float steerAngle = 0;

    // ---- settings ----

    /// Wheel centre at full compression, in the object's local space (m).
    Vec3 center{0, 0, 0};
    float radius = 0.5f;                ///< (m)
    float mass = 20.0f;                 ///< wheel mass for its spin (kg)
    float suspensionDistance = 0.3f;    ///< travel below the centre (m)
    float wheelDampingRate = 0.25f;     ///< spin damping (N·m·s)
    JointSpring suspensionSpring;       ///< suspension spring and damper
    WheelFrictionCurve forwardFriction; ///< grip against slip along the tyre (slip ratio)
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f}; ///< grip against slip angle (rad)

    // ---- state ----

    /// Axle speed (revolutions per minute).
    float Rpm() const;
    /// The last step's suspension ray touched something.
    bool IsGrounded() const { return grounded_; }
    /// Placement of a visual wheel: centre on the suspension, turned by steer and spin.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    /// The last step's contact; false and a zero normal while off the ground.
    bool GetGroundHit(WheelHit& hit) const;
    /// The nearest enabled rigid body at or above this object.
    Rigidbody* AttachedRigidbody() const;

protected:
    /// Joins the physics scene; finds its body.
    void OnEnable() override;
    /// Leaves it; the ground hit reads as airborne.
    void OnDisable() override;

private:
    friend class physics_detail::Scene;

    /// One physics step: suspension ray, tyre forces to the body (dt in s).
    void Simulate(physics_detail::Scene& scene, float dt, int wheelsOnBody);
    /// On a sleeping body, undriven and not turning, over something that does not move: the
    /// wheel casts nothing and keeps its last contact (it stops turning) until the body wakes.
    bool Resting(const physics_detail::BodyState& body);

    float spin_ = 0;        // axle speed (rad/s)
    float spinAngle_ = 0;   // accumulated turn (degrees)
    float compression_ = 0; // (m)
    float extension_ = 0;   // wheel centre below the mount (m)
    bool hadContact_ = false;
    bool grounded_ = false;
    bool onMovableGround_ = false; // the last contact was on a dynamic body
    WheelHit hit_;
    Handle<Rigidbody> body_;
    physics_detail::Scene* scene_ = nullptr; // while registered
    // What body_ was found for: the scene's serial of bodies coming and going, and the hierarchy.
    std::uint64_t attachSerial_ = 0;
    std::uint64_t attachHierarchy_ = 0;
};

} // namespace engine
