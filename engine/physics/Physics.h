#pragma once
// The physics scene of a World: gravity, the layer collision matrix, queries and the systems
// that step the simulation and deliver trigger reports. One PhysicsWorld per World; Physics
// is the facade over the current world's one.
//
// Each physics step (World frame order): behaviours' OnPhysicsStep, then the PhysicsSimulate
// system (transform changes are read, wheels cast their rays, the simulation advances one
// fixed step, bodies write their placement back), then the PhysicsReports system (trigger
// enter / stay / exit).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"

namespace engine {

class World;
class Collider;
class Rigidbody;
class Transform;

namespace physics_detail {
class Scene;
} // namespace physics_detail

/// Whether a query sees trigger colliders.
enum class QueryTriggers { UseGlobal, Ignore, Hit };

/// Every layer (for layer masks).
inline constexpr std::uint32_t kAllLayers = 0xffffffffu;

/// One ray hit. Handles read as empty once their target is destroyed.
struct RaycastHit {
    Vec3 point{0, 0, 0};  ///< world point (m)
    Vec3 normal{0, 0, 0}; ///< surface normal at the point (unit)
    float distance = 0;   ///< from the ray origin (m)
    Handle<Collider> collider;
    /// The transform of the rigid body the collider belongs to, or the collider's own.
    Handle<Transform> transform;
    /// The body the collider belongs to; empty for a static collider.
    Handle<Rigidbody> rigidbody;
};

/// The physics scene of one World.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Acceleration of bodies that use gravity (m/s², default (0, -9.81, 0)).
    Vec3 Gravity() const;
    void SetGravity(const Vec3& gravity);

    /// Whether layers a and b (0..31) collide and report triggers (default true for all pairs).
    /// Pair filtering in the simulation follows at the next physics step.
    void SetLayerCollision(int a, int b, bool collide);
    bool GetLayerCollision(int a, int b) const;

    /// What QueryTriggers::UseGlobal means (default true: queries hit triggers).
    bool QueriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

    /// Nearest hit along a ray, or nothing. `direction` need not be unit length; a zero
    /// direction hits nothing. Queries see the transforms as they are now.
    std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction,
                                      float maxDistance = math::kMaxFloat,
                                      std::uint32_t layerMask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Every collider hit along the ray (one hit each), nearest first.
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                       float maxDistance = math::kMaxFloat,
                                       std::uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Colliders touching or inside a sphere (centre, radius in m), in collider creation order.
    std::vector<Collider*> OverlapSphere(const Vec3& centre, float radius,
                                         std::uint32_t layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::UseGlobal);

    /// Internal: the simulation behind this world (engine/physics sources only).
    physics_detail::Scene& Internal() { return *scene_; }

private:
    bool HitsTriggers(QueryTriggers triggers) const {
        return triggers == QueryTriggers::Hit ||
               (triggers == QueryTriggers::UseGlobal && queriesHitTriggers_);
    }

    std::unique_ptr<physics_detail::Scene> scene_;
    bool queriesHitTriggers_ = true;
};

/// Facade over the current world's physics scene.
class Physics {
public:
    /// Makes the world's physics scene and hooks it into the frame; returns the existing one
    /// when already installed. Components install it on first use too.
    static PhysicsWorld& Install(World& world);
    /// The physics scene of World::Current() (installed on demand).
    static PhysicsWorld& Current();
    /// The physics scene of a world (installed on demand).
    static PhysicsWorld& Of(World& world);

    /// See PhysicsWorld; these act on Current().
    static void SetLayerCollision(int a, int b, bool collide) { Current().SetLayerCollision(a, b, collide); }
    static bool GetLayerCollision(int a, int b) { return Current().GetLayerCollision(a, b); }
    static Vec3 Gravity() { return Current().Gravity(); }
    static void SetGravity(const Vec3& g) { Current().SetGravity(g); }
    static bool QueriesHitTriggers() { return Current().QueriesHitTriggers(); }
    static void SetQueriesHitTriggers(bool hit) { Current().SetQueriesHitTriggers(hit); }

    /// Nearest hit along a ray (see PhysicsWorld::Raycast).
    static std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction,
                                             float maxDistance = math::kMaxFloat,
                                             std::uint32_t layerMask = kAllLayers,
                                             QueryTriggers triggers = QueryTriggers::UseGlobal) {
        return Current().Raycast(origin, direction, maxDistance, layerMask, triggers);
    }
    /// Every hit along a ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = math::kMaxFloat,
                                              std::uint32_t layerMask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal) {
        return Current().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
    }
    /// Colliders touching a sphere, in collider creation order.
    static std::vector<Collider*> OverlapSphere(const Vec3& centre, float radius,
                                                std::uint32_t layerMask = kAllLayers,
                                                QueryTriggers triggers = QueryTriggers::UseGlobal) {
        return Current().OverlapSphere(centre, radius, layerMask, triggers);
    }
};

/// Registers the physics component types and their serialized fields for scene files.
void RegisterPhysicsTypes();

} // namespace engine
