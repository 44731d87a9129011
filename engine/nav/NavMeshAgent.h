#pragma once
// An agent that walks its object over the navigation mesh toward a destination, with the
// other agents of the world's crowd steering around it. The object's position is written once
// per frame (after the frame's tasks); writing the transform yourself does not move the agent:
// use Warp.
//
// A disabled agent ignores destinations, reports no velocity and an infinite remaining
// distance; a warp while disabled moves its object, and the agent starts there when enabled.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class NavigationWorld;

class NavMeshAgent : public Behaviour {
public:
    // ---- settings ----

    /// Top speed (m/s).
    float speed = 3.5f;
    /// Most change of velocity per second (m/s²).
    float acceleration = 8.0f;
    /// How close to the destination counts as arrived (m).
    float stoppingDistance = 0.0f;
    /// Radius and height of the agent (m), for the crowd's steering.
    float radius = 0.4f;
    float height = 1.8f;
    /// Height of the object's origin above the mesh surface (m).
    float baseOffset = 0.0f;

    ~NavMeshAgent() override;

    // ---- commands ----

    /// Walks to the mesh point nearest `target`; false when disabled, off the mesh or no mesh.
    bool SetDestination(const Vec3& target);
    /// The last destination accepted (world, m).
    Vec3 Destination() const { return destination_; }
    /// Moves the agent and its object to the mesh point nearest `position` at once (the object
    /// alone while disabled); the path is cleared. False when no mesh point is near.
    bool Warp(const Vec3& position);
    /// Stops walking toward the destination (the agent slows down to a halt).
    void ResetPath();
    /// Overrides the current velocity (m/s).
    void SetVelocity(const Vec3& velocity);

    // ---- state ----

    /// Current velocity (m/s); zero while disabled.
    Vec3 Velocity() const;
    /// Distance left along the path (m); 0 without a path, infinite while disabled.
    float RemainingDistance() const;
    /// Whether a destination is being walked to.
    bool HasPath() const { return hasPath_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationWorld;
    bool Join(); // into the crowd at the object's position; false when off the mesh
    void Leave();
    void PushSettings();

    NavigationWorld* nav_ = nullptr;
    int slot_ = -1;                 // index in the crowd, or -1
    std::uint32_t crowdSerial_ = 0; // the crowd the slot belongs to (a rebuild makes a new one)
    Vec3 destination_{0, 0, 0};
    bool hasPath_ = false;
};

} // namespace engine
