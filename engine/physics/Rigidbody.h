#pragma once
// A simulated body. Its colliders are those at or below its object whose nearest body it is.
// A dynamic body moves its object after each physics step; setting the object's transform
// teleports it (read before the next step or query). A kinematic body follows its transform
// and pushes dynamic bodies, but forces and gravity do not move it.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

void RegisterPhysicsTypes();

namespace physics_detail {
class Scene;
struct BodyState;
} // namespace physics_detail

/// How AddForce and AddTorque read their argument.
enum class ForceMode {
    Force,          ///< N (or N·m), spread over the next physics step
    Impulse,        ///< N·s (or N·m·s): change of momentum, at once
    Acceleration,   ///< m/s² (or rad/s²) over the next step, whatever the mass
    VelocityChange, ///< m/s (or rad/s) at once, whatever the mass
};

class Rigidbody final : public Behaviour {
public:
    /// A dynamic body of 1 kg that uses gravity.
    Rigidbody();
    /// Leaves the physics scene if still in it.
    ~Rigidbody() override;

    // ---- settings ----

    /// (kg), at least 1e-7.
    float Mass() const { return mass_; }
    void SetMass(float mass);
    /// Linear drag (1/s): speed falls by about drag × speed × step each step.
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    /// Angular drag (1/s).
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    /// Whether the world's gravity pulls this body.
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    /// Switchable at any time, with effect at once; the body keeps its place.
    bool IsKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);

    /// Centre of mass in the object's local space (m). Computed from the solid colliders
    /// (volume-weighted) until set.
    Vec3 CenterOfMass() const;
    void SetCenterOfMass(const Vec3& local);
    /// Goes back to the computed centre of mass.
    void ResetCenterOfMass();
    /// Centre of mass in world space (m).
    Vec3 WorldCenterOfMass() const;

    // ---- state ----

    /// (m/s). Writing on a kinematic body is accepted and has no effect.
    Vec3 Velocity() const;
    void SetVelocity(const Vec3& velocity);
    /// (rad/s, world axes).
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& angularVelocity);
    /// Velocity of the body at a world point (m/s).
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;

    /// Force through the centre of mass (world axes).
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// Force at a world point; adds the matching torque.
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    /// Torque (world axes).
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    /// Resting and skipped by the simulation until something touches or pushes it.
    bool IsSleeping() const;
    /// Puts a sleeping body back into the simulation.
    void WakeUp();

protected:
    /// Joins the simulation, taking the colliders below whose nearest body this is.
    void OnEnable() override;
    /// Leaves the simulation; its colliders go to the next body up or become static.
    void OnDisable() override;

private:
    friend class physics_detail::Scene;
    friend void RegisterPhysicsTypes();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;

    bool centerOfMassSet_ = false;
    Vec3 centerOfMass_{0, 0, 0};
    physics_detail::BodyState* state_ = nullptr; // while registered with the scene
};

} // namespace engine
