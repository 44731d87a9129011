#pragma once
// A walking capsule moved by code, not by the simulation: Move sweeps it through the scene
// with collide-and-slide, climbs steps up to the step offset and walks slopes up to the slope
// limit. It is a collider for other code's rays and for triggers (reports like a rigid body),
// and dynamic bodies bump into it as into a kinematic body. The capsule stays upright.

#include <cstdint>

#include "engine/physics/Collider.h"

namespace engine {

/// What the last Move touched.
enum class CollisionFlags : std::uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
/// Both sets of flags.
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
/// Whether any flag of `mask` is set in `f`.
inline bool Any(CollisionFlags f, CollisionFlags mask) {
    return (static_cast<std::uint8_t>(f) & static_cast<std::uint8_t>(mask)) != 0;
}

class CharacterController final : public Collider {
public:
    /// A 2 m capsule of radius 0.5 m with a 0.3 m step offset and a 45 degree slope limit.
    CharacterController() : Collider(Shape::Capsule) {}

    /// Moves by `displacement` (m, world axes), sliding along what it hits. While the
    /// controller is disabled or inactive it does nothing and returns None.
    CollisionFlags Move(const Vec3& displacement);
    /// Touched walkable ground during the last Move.
    bool IsGrounded() const { return Any(flags_, CollisionFlags::Below); }
    /// Flags of the last Move.
    CollisionFlags Flags() const { return flags_; }
    /// Displacement of the last Move divided by the frame time (m/s).
    const Vec3& Velocity() const { return velocity_; }
    /// Never on a body: the controller is its own collider.
    Rigidbody* AttachedRigidbody() const override { return nullptr; }

    // ---- settings ----

    /// Capsule centre in local space (m).
    const Vec3& Center() const { return center_; }
    void SetCenter(const Vec3& center);
    /// Full capsule height including the caps (m), at least twice the radius.
    float Height() const { return height_; }
    void SetHeight(float height);
    /// (m).
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    /// Highest step climbed while moving sideways (m).
    float StepOffset() const { return stepOffset_; }
    void SetStepOffset(float offset) { stepOffset_ = offset < 0 ? 0 : offset; }
    /// Steepest walkable slope (degrees); steeper surfaces act as walls.
    float SlopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees) { slopeLimit_ = degrees; }
    /// Gap kept between the capsule and what it touches (m).
    float SkinWidth() const { return skinWidth_; }
    void SetSkinWidth(float width) { skinWidth_ = width < 0.0001f ? 0.0001f : width; }
    /// Moves shorter than this (m) are not made.
    float MinMoveDistance() const { return minMoveDistance_; }
    void SetMinMoveDistance(float distance) { minMoveDistance_ = distance < 0 ? 0 : distance; }

private:
    friend void RegisterPhysicsTypes();

    Vec3 center_{0, 0, 0};
    float height_ = 2.0f;
    float radius_ = 0.5f;
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45.0f;
    float skinWidth_ = 0.08f;
    float minMoveDistance_ = 0.001f;

    CollisionFlags flags_ = CollisionFlags::None;
    Vec3 velocity_{0, 0, 0};
};

} // namespace engine
