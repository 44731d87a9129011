// Collide and slide on capsule sweeps. A move is first tried flat: slide sideways, move up
// (when the move goes up), then come down by the downward part of the move; ground within
// reach of that last sweep sets the grounded flag. When something steep blocked the sideways
// slide, the move is tried again raised by the step offset, and that try wins when it got
// further, landed on something no higher than the step offset, and climbed no more than it.

#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/detail/PhysicsScene.h"

namespace engine {

using physics_detail::ColliderState;
using physics_detail::Scene;

namespace {

constexpr int kSlideIterations = 4;
const Vec3 kUp{0, 1, 0};

struct Mover {
    Scene& scene;
    const ColliderState& self;
    float radius;
    float halfHeight;
    float skin;
    float slopeLimit; // (degrees)
    float stepOffset; // (m)

    struct Result {
        Vec3 end{0, 0, 0};
        CollisionFlags flags = CollisionFlags::None;
        bool blocked = false; // something steep stopped the sideways slide
        bool valid = true;    // a raised try landed on something it may stand on
    };

    float SlopeOf(const Vec3& n) const { return math::Angle(n, kUp); }

    // How far to go along `dir` to stop a skin width short of a surface met after `distance`.
    float Advance(const Scene::SweepHit& h, const Vec3& dir, float length) const {
        const float facing = std::max(std::fabs(glm::dot(dir, h.normal)), 0.1f);
        return std::clamp(h.distance - skin / facing, 0.0f, length);
    }

    // Slides along what it hits; `sideways` treats steep surfaces as upright walls so that
    // sideways moves never lift or press the capsule.
    Vec3 Slide(Vec3 p, Vec3 move, bool sideways, Result& r) const {
        for (int i = 0; i < kSlideIterations; ++i) {
            const float len = glm::length(move);
            if (len < 1e-5f) break;
            const Vec3 dir = move / len;
            const Scene::SweepHit h = scene.SweepCapsule(self, radius, halfHeight, p, dir, len + 2.0f * skin);
            const float facing = h.hit ? std::max(std::fabs(glm::dot(dir, h.normal)), 0.1f) : 1.0f;
            if (!h.hit || h.distance - skin / facing >= len) {
                p += move;
                break;
            }
            const float advance = Advance(h, dir, len);
            p += dir * advance;
            Vec3 n = h.normal;
            const bool walkable = SlopeOf(n) <= slopeLimit;
            if (n.y < -0.1f) {
                r.flags = r.flags | CollisionFlags::Above;
            } else if (!walkable) {
                r.flags = r.flags | CollisionFlags::Sides;
                if (sideways) r.blocked = true;
            }
            Vec3 rest = dir * (len - advance);
            if (sideways && !walkable) {
                n.y = 0;
                n = math::Normalized(n);
                if (n == Vec3(0, 0, 0)) break;
            }
            move = rest - n * glm::dot(rest, n);
        }
        return p;
    }

    // One try of a move from `start` (capsule centre), raised first by `stepUp`.
    Result Try(const Vec3& start, const Vec3& displacement, float stepUp) const {
        Result r;
        Vec3 p = start;
        const Vec3 sideways{displacement.x, 0, displacement.z};
        const float up = displacement.y;
        float raised = 0;
        if (stepUp > 0) {
            const Scene::SweepHit h = scene.SweepCapsule(self, radius, halfHeight, p, kUp, stepUp + skin);
            raised = h.hit ? Advance(h, kUp, stepUp) : stepUp;
            p += kUp * raised;
        }
        p = Slide(p, sideways, true, r);
        if (up > 0) p = Slide(p, kUp * up, false, r);

        const float down = raised + std::max(0.0f, -up);
        // Reach two skins further so that ground right under the skin still counts.
        const Scene::SweepHit h = scene.SweepCapsule(self, radius, halfHeight, p, -kUp, down + 2.0f * skin);
        if (!h.hit) {
            r.end = p - kUp * down;
            return r;
        }
        float advance = Advance(h, -kUp, down);
        const bool walkable = SlopeOf(h.normal) <= slopeLimit;
        // Closer than the skin to ground it stands on: back up to the skin.
        if ((walkable || raised > 0) && h.distance < skin) advance = h.distance - skin;
        p -= kUp * advance;
        if (raised > 0) {
            // A raised try stands on what it met if that is within the step's reach, even an
            // edge under the rounded bottom.
            const float ground = start.y - halfHeight - radius - skin;
            r.valid = h.point.y - ground <= stepOffset + 1e-3f;
            r.flags = r.flags | CollisionFlags::Below;
        } else if (walkable) {
            r.flags = r.flags | CollisionFlags::Below;
        } else {
            // Falling onto a steep surface slides down it.
            r.flags = r.flags | CollisionFlags::Sides;
            if (down - advance > 0) p = Slide(p, -kUp * (down - advance), false, r);
        }
        r.end = p;
        return r;
    }
};

} // namespace

CollisionFlags CharacterController::Move(const Vec3& displacement) {
    if (!IsActiveAndEnabled()) return CollisionFlags::None;
    Scene& scene = physics_detail::SceneFor(*this);
    scene.PrepareQuery(); // places this controller when it was just enabled
    ColliderState* self = scene.StateOf(*this);
    if (!self || !self->homed) return CollisionFlags::None;
    Transform& t = GetTransform();
    const Vec3 start = t.Position() + t.Rotation() * center_;
    const float r = std::max(radius_, 1e-3f);
    const Mover mover{scene,      *self,       r,          std::max(height_ * 0.5f - r, 0.0f),
                      skinWidth_, slopeLimit_, stepOffset_};

    const Vec3 from = scene.Depenetrate(*self, r, mover.halfHeight, start);
    CollisionFlags flags = CollisionFlags::None;
    Vec3 end = from;
    if (glm::length(displacement) >= minMoveDistance_) {
        Mover::Result flat = mover.Try(from, displacement, 0);
        if (flat.blocked && stepOffset_ > 0) {
            Mover::Result raised = mover.Try(from, displacement, stepOffset_);
            auto across = [&](const Vec3& p) { return glm::length(Vec3(p.x - from.x, 0, p.z - from.z)); };
            const float climbed = raised.end.y - from.y - std::max(0.0f, displacement.y);
            if (raised.valid && climbed <= stepOffset_ + 1e-3f &&
                across(raised.end) > across(flat.end) + 1e-4f)
                flat = raised;
        }
        flags = flat.flags;
        end = flat.end;
    }
    t.SetPosition(t.Position() + (end - start));
    scene.PlaceCharacter(*self);
    const float dt = Time::DeltaTime();
    velocity_ = dt > 0 ? (end - start) / dt : Vec3(0);
    flags_ = flags;
    return flags;
}

void CharacterController::SetCenter(const Vec3& center) {
    center_ = center;
    MarkShapeChanged();
}

void CharacterController::SetHeight(float height) {
    height_ = std::max(height, 0.0f);
    MarkShapeChanged();
}

void CharacterController::SetRadius(float radius) {
    radius_ = std::max(radius, 1e-3f);
    MarkShapeChanged();
}

} // namespace engine
