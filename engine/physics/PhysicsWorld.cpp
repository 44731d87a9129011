/*
 * Gives each World one physics scene on Bullet, ties its stepping and reports to the world's
 * system phases, and answers ray, overlap, sweep and wheel queries. A query hands Bullet a
 * collector: needsCollision drops whole objects early, then addSingleResult resolves each contact
 * to a ColliderState and filters that shape. The public queries call PrepareQuery before touching
 * Bullet, while the internal ones for controllers and wheels do not. Bullet reports ray and sweep
 * hits as fractions of the path, which are scaled to distances at the end.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/detail/PhysicsScene.h"

namespace engine {

using physics_detail::ColliderState;
using physics_detail::FromBt;
using physics_detail::Proxy;
using physics_detail::ProxyKind;
using physics_detail::Scene;
using physics_detail::ToBt;

namespace {

// Longest ray the library is given (m); longer rays are cut to it.
constexpr float kMaxRay = 100000.0f;

// Keyed by the world's serial, never its address: a world made where a destroyed one stood
// must not find the old one's scene.
struct Installed {
    std::uint64_t world;
    // Not owning: the system lambdas made in Install hold the owning pointers, and the destructor
    // removes this entry.
    PhysicsWorld* physics;
};

// A function-local static is built on first use, so callers do not depend on the initialization
// order of globals.
std::vector<Installed>& Registry() {
    static std::vector<Installed> registry;
    return registry;
}

// Goes from broadphase entry to collision object to its user pointer, which must be a Proxy or
// null for the cast to hold. Callers test for null.
const Proxy* ProxyOf(const btBroadphaseProxy* p) {
    return static_cast<const Proxy*>(
        static_cast<const btCollisionObject*>(p->m_clientObject)->getUserPointer());
}

// dir must have unit length, so that distance measures along it: from (0,0,0) along (0,0,1) at
// distance 4 the point is (0,0,4). The rigidbody field keeps its default when the collider has no
// body.
RaycastHit MakeHit(const ColliderState& s, const Vec3& origin, const Vec3& dir, float distance,
                   const Vec3& normal) {
    RaycastHit hit;
    hit.distance = distance;
    hit.point = origin + dir * distance;
    hit.normal = math::Normalized(normal);
    hit.collider = s.collider;
    hit.transform = &Scene::OwnerTransform(s);
    if (s.body) hit.rigidbody = s.body->rb;
    return hit;
}

// Collects accepted ray hits: the nearest, or all of them.
struct RayCollector final : btCollisionWorld::RayResultCallback {
    std::uint32_t mask;
    bool triggers;
    bool all;
    struct Found {
        ColliderState* state;
        // Share of the ray's length from 0 to 1, not a distance; the query multiplies it by the
        // length.
        float fraction;
        Vec3 normal;
    };
    std::vector<Found> found;

    RayCollector(std::uint32_t mask_, bool triggers_, bool all_)
        : mask(mask_), triggers(triggers_), all(all_) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; // exact enough for boxes
    }

    // Coarse filter before any exact test. A body's proxy can stand for several shapes with
    // different layers and trigger flags, so it must pass here; a proxy for a single collider can
    // be decided at once.
    bool needsCollision(btBroadphaseProxy* p) const override {
        const Proxy* px = ProxyOf(p);
        if (!px) return false;
        if (px->kind == ProxyKind::Body) return true; // filtered per shape below
        return px->single && Scene::Accepts(*px->single, mask, triggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound shape Bullet puts the child's index in m_triangleIndex. With no shape
        // info, -1 is handed to Resolve.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* s = Scene::Resolve(r.m_collisionObject, child);
        // Returning the unchanged fraction leaves the ray's reach as it was, so a rejected shape
        // does not hide what lies behind it.
        if (!s || !Scene::Accepts(*s, mask, triggers)) return m_closestHitFraction;
        // Bullet may give the normal in the object's own frame; only the rotation is applied,
        // since a direction has no position.
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The closest fraction is deliberately not lowered here. Lowering it would clip the ray at
        // the first hit and lose colliders farther away.
        if (all) {
            found.push_back({s, r.m_hitFraction, FromBt(n)});
            return m_closestHitFraction;
        }
        // assign keeps at most one entry, so front() is the nearest hit. On an equal fraction the
        // later report replaces the earlier one.
        if (r.m_hitFraction <= m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            found.assign(1, {s, r.m_hitFraction, FromBt(n)});
        }
        return m_closestHitFraction;
    }
};

} // namespace

namespace physics_detail {

// Goes through Physics::Of, so the first component to ask also installs physics for its world.
Scene& SceneFor(const Component& component) {
    return Physics::Of(component.GetGameObject().GetWorld()).Internal();
}

} // namespace physics_detail

// ---- installation ----

PhysicsWorld::PhysicsWorld() : scene_(std::make_unique<Scene>()) {}

// Drops the registry's raw pointer before it dangles. An instance that was never installed matches
// no entry, and nothing happens.
PhysicsWorld::~PhysicsWorld() {
    std::erase_if(Registry(), [this](const Installed& i) { return i.physics == this; });
}

// Can be called repeatedly: a world already listed gets its existing instance back, so the two
// systems are not added twice and the scene is not stepped twice per tick.
PhysicsWorld& Physics::Install(World& world) {
    for (const Installed& i : Registry())
        if (i.world == world.Serial()) return *i.physics;
    // The world's systems own the scene, so it lives exactly as long as the world's frame loop.
    auto physics = std::make_shared<PhysicsWorld>();
    Registry().push_back({world.Serial(), physics.get()});
    World* w = &world;
    // The lambda's copy of the shared pointer keeps the scene alive after this function returns.
    // The world is held by raw pointer, and its fixedDeltaTime is read on each run, so later
    // changes to it take effect.
    world.AddSystem(SystemPhase::PhysicsSimulate,
                    [physics, w] { physics->Internal().Simulate(w->GetTime().fixedDeltaTime); });
    world.AddSystem(SystemPhase::PhysicsReports, [physics] { physics->Internal().DeliverReports(); });
    return *physics;
}

// A lookup can therefore create: asking for a world without physics installs it.
PhysicsWorld& Physics::Of(World& world) { return Install(world); }

PhysicsWorld& Physics::Current() { return Install(World::Current()); }

// ---- settings ----

Vec3 PhysicsWorld::Gravity() const { return FromBt(scene_->DynamicsWorld().getGravity()); }

void PhysicsWorld::SetGravity(const Vec3& gravity) {
    scene_->DynamicsWorld().setGravity(ToBt(gravity));
    // Resting bodies wake up to feel the change.
    auto& objects = scene_->DynamicsWorld().getCollisionObjectArray();
    // upcast gives null for collision objects that are not rigid bodies. Static and kinematic
    // bodies are skipped because gravity does not move them.
    for (int i = 0; i < objects.size(); ++i)
        if (auto* body = btRigidBody::upcast(objects[i]); body && !body->isStaticOrKinematicObject())
            body->activate(true);
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) { scene_->SetLayerCollision(a, b, collide); }

// Layers run from 0 to 31, and an index outside that range, such as 32, answers false without
// reaching the scene.
bool PhysicsWorld::GetLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return scene_->LayersCollide(a, b);
}

// ---- queries ----

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                std::uint32_t layerMask, QueryTriggers triggers) {
    const Vec3 dir = math::Normalized(direction);
    const float length = std::min(maxDistance, kMaxRay);
    // A direction that normalizes to zero gives no ray. Writing !(length > 0) also rejects NaN,
    // which length <= 0 would let through; an infinite maxDistance has already become kMaxRay.
    if (dir == Vec3(0, 0, 0) || !(length > 0)) return std::nullopt;
    scene_->PrepareQuery();
    RayCollector cb(layerMask, HitsTriggers(triggers), false);
    scene_->DynamicsWorld().rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
    if (cb.found.empty()) return std::nullopt;
    const auto& f = cb.found.front();
    // With a length of 20 and a fraction of 0.25 the hit lies at distance 5.
    return MakeHit(*f.state, origin, dir, f.fraction * length, f.normal);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 std::uint32_t layerMask, QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    const Vec3 dir = math::Normalized(direction);
    const float length = std::min(maxDistance, kMaxRay);
    if (dir == Vec3(0, 0, 0) || !(length > 0)) return hits;
    scene_->PrepareQuery();
    RayCollector cb(layerMask, HitsTriggers(triggers), true);
    scene_->DynamicsWorld().rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
    // One hit per collider, the nearest; then nearest first (ties in creation order).
    std::sort(cb.found.begin(), cb.found.end(), [](const auto& a, const auto& b) {
        // Puts entries of one collider side by side, nearest first, because unique drops only
        // adjacent repeats and keeps the first. A at 0.5, B at 0.3 and A at 0.2 become A 0.2, A
        // 0.5, B 0.3, and then A 0.2, B 0.3. This relies on different colliders having different
        // creation indexes.
        if (a.state != b.state)
            return a.state->collider->CreationIndex() < b.state->collider->CreationIndex();
        return a.fraction < b.fraction;
    });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end(),
                               [](const auto& a, const auto& b) { return a.state == b.state; }),
                   cb.found.end());
    std::stable_sort(cb.found.begin(), cb.found.end(),
                     [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
    for (const auto& f : cb.found)
        hits.push_back(MakeHit(*f.state, origin, dir, f.fraction * length, f.normal));
    return hits;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& centre, float radius, std::uint32_t layerMask,
                                                   QueryTriggers triggers) {
    std::vector<Collider*> out;
    // Rejects negative and NaN radii. Zero is allowed and is raised below to a tiny sphere, so it
    // works as a point test.
    if (!(radius >= 0)) return out;
    scene_->PrepareQuery();
    btSphereShape sphere(std::max(radius, 1e-4f));
    // A temporary object that is never added to the world; contactTest only needs its shape and
    // transform.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(ToBt(centre, math::kIdentity));

    struct Collector final : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe;
        std::uint32_t mask;
        bool triggers;
        std::vector<ColliderState*> found;

        bool needsCollision(btBroadphaseProxy* p) const override {
            const Proxy* px = ProxyOf(p);
            if (!px) return false;
            if (px->kind == ProxyKind::Body) return true;
            return px->single && Scene::Accepts(*px->single, mask, triggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() > 0) return 0; // near but not touching
            // Bullet may pass the pair in either order, so the probe's side is found first, and
            // the other side's object and index identify the collider.
            const bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObject* other =
                firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
            ColliderState* s = Scene::Resolve(other, firstIsProbe ? index1 : index0);
            if (s && Scene::Accepts(*s, mask, triggers)) found.push_back(s);
            return 0;
        }
    } cb;
    cb.probe = &probe;
    cb.mask = layerMask;
    cb.triggers = HitsTriggers(triggers);
    scene_->DynamicsWorld().contactTest(&probe, cb);

    // A collider can report several contact points. Sorting brings its repeats together for unique
    // and also returns the colliders in creation order.
    std::sort(cb.found.begin(), cb.found.end(), [](const ColliderState* a, const ColliderState* b) {
        return a->collider->CreationIndex() < b->collider->CreationIndex();
    });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    for (ColliderState* s : cb.found)
        out.push_back(s->collider);
    return out;
}

// ---- internal queries for controllers and wheels ----

namespace physics_detail {

namespace {

// Nearest blocking hit of a sweeping capsule, for a character controller.
struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
    const Scene* scene;
    const ColliderState* self;
    int layer;
    // Unit direction of the sweep, set by the caller and compared with hit normals to tell
    // blocking surfaces from grazed ones.
    btVector3 dir;
    Scene::SweepHit best;

    // Leaves out the character itself and triggers, which do not block. Bodies skip the layer test
    // here because their shapes may sit on different layers; addSingleResult tests those one by
    // one.
    bool needsCollision(btBroadphaseProxy* p) const override {
        const Proxy* px = ProxyOf(p);
        if (!px || px == &self->proxy || px->trigger) return false;
        return px->kind == ProxyKind::Body || scene->LayersCollide(layer, px->layer);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* s = Scene::Resolve(r.m_hitCollisionObject, child);
        if (!s || s == self || s->trigger) return m_closestHitFraction;
        if (!scene->LayersCollide(layer, s->collider->GetGameObject().Layer())) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A zero normal has no direction and cannot be normalized, so the hit is dropped.
        if (n.fuzzyZero()) return m_closestHitFraction;
        n.normalize();
        // Moving down (0,-1,0) onto a floor with normal (0,1,0) gives -1 and blocks. Against a
        // wall with normal (1,0,0) it gives 0 and is ignored, so a capsule can slide along a wall
        // it touches.
        if (n.dot(dir) >= -1e-4f) return m_closestHitFraction; // grazing or moving away
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            best.hit = true;
            best.distance = r.m_hitFraction; // scaled by the caller
            best.normal = FromBt(n);
            best.point = FromBt(r.m_hitPointLocal);
        }
        return m_closestHitFraction;
    }
};

} // namespace

// dir must have unit length. The capsule is swept with identity rotation, so it stands along the
// world's Y axis whatever the owner's rotation. A length that is tiny, negative or NaN returns a
// miss.
Scene::SweepHit Scene::SweepCapsule(const ColliderState& self, float radius, float halfHeight,
                                    const Vec3& from, const Vec3& dir, float length) {
    SweepHit none;
    if (!(length > 1e-6f)) return none;
    // Bullet's second argument is the length between the cap centres, not the full height: radius
    // 0.5 and halfHeight 0.5 give a middle part of 1 and a total height of 2.
    btCapsuleShape capsule(radius, 2.0f * halfHeight);
    SweepCollector cb;
    cb.scene = this;
    cb.self = &self;
    cb.layer = self.collider->GetGameObject().Layer();
    cb.dir = ToBt(dir);
    world_->convexSweepTest(&capsule, ToBt(from, math::kIdentity), ToBt(from + dir * length, math::kIdentity),
                            cb, 0.0f);
    // Turns the stored fraction into a distance: 0.25 of a sweep of length 2 is 0.5.
    if (cb.best.hit) cb.best.distance *= length;
    return cb.best;
}

// Works out a position with less overlap and returns it without moving the collider itself. Each
// pass pushes the capsule out along its single deepest contact.
Vec3 Scene::Depenetrate(const ColliderState& self, float radius, float halfHeight, const Vec3& pos) {
    btCapsuleShape capsule(radius, 2.0f * halfHeight);
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    const int layer = self.collider->GetGameObject().Layer();

    struct Deepest final : btCollisionWorld::ContactResultCallback {
        const Scene* scene;
        const ColliderState* self;
        const btCollisionObject* probe;
        int layer;
        // Starts at zero, so just negative distances, meaning real overlap, can replace it.
        float depth = 0;
        btVector3 push{0, 0, 0};

        bool needsCollision(btBroadphaseProxy* p) const override {
            const Proxy* px = ProxyOf(p);
            return px && px != &self->proxy && !px->trigger;
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            const bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObject* other =
                firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
            ColliderState* s = Resolve(other, firstIsProbe ? index1 : index0);
            if (!s || s == self || s->trigger) return 0;
            if (!scene->LayersCollide(layer, s->collider->GetGameObject().Layer())) return 0;
            const float d = cp.getDistance();
            if (d < depth) {
                depth = d;
                // The normal points from the second object toward the first.
                push = firstIsProbe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
            }
            return 0;
        }
    };

    Vec3 p = pos;
    // Leaving one shape may push the capsule into another, hence several passes, each with a fresh
    // collector. A depth of -0.2 with push (0,1,0) lifts p by 0.2. The loop ends early once the
    // overlap is at most 1e-4, and after four passes the position is returned as it stands.
    for (int i = 0; i < 4; ++i) {
        probe.setWorldTransform(ToBt(p, math::kIdentity));
        Deepest cb;
        cb.scene = this;
        cb.self = &self;
        cb.probe = &probe;
        cb.layer = layer;
        world_->contactTest(&probe, cb);
        if (cb.depth > -1e-4f) break;
        p += FromBt(cb.push) * (-cb.depth);
    }
    return p;
}

// Moves the collision object to its collider's current pose at once. The bounding box must be
// refreshed after the transform, or the broadphase would keep looking in the old place; the stored
// version then matches the transform just applied. Without a collision object it does nothing.
void Scene::PlaceCharacter(ColliderState& s) {
    if (!s.object) return;
    s.object->setWorldTransform(ShapeFrameOf(*s.collider));
    world_->updateSingleAabb(s.object.get());
    s.version = s.collider->GetTransform().Version();
}

// dir must have unit length. Triggers do not count as ground, and colliders of the ignored body
// are skipped; a null ignore skips no body. A miss returns a default RayHit.
Scene::RayHit Scene::CastWheelRay(const Vec3& from, const Vec3& dir, float length, const BodyState* ignore,
                                  int layer) {
    struct Collector final : btCollisionWorld::RayResultCallback {
        const Scene* scene;
        const BodyState* ignore;
        int layer;
        ColliderState* best = nullptr;
        // Meaningful only once best is set, as both are written together.
        btVector3 normal;

        bool needsCollision(btBroadphaseProxy* p) const override {
            const Proxy* px = ProxyOf(p);
            return px && !px->trigger && (!ignore || px->body != ignore);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderState* s = Resolve(r.m_collisionObject, child);
            if (!s || s->trigger || (ignore && s->body == ignore)) return m_closestHitFraction;
            // The layer is tested per shape, using the layer of the collider's own game object,
            // since needsCollision does not test layers at all.
            if (!scene->LayersCollide(layer, s->collider->GetGameObject().Layer()))
                return m_closestHitFraction;
            if (r.m_hitFraction <= m_closestHitFraction) {
                m_closestHitFraction = r.m_hitFraction;
                m_collisionObject = r.m_collisionObject;
                best = s;
                normal = normalInWorldSpace
                             ? r.m_hitNormalLocal
                             : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            }
            return m_closestHitFraction;
        }
    } cb;
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    cb.scene = this;
    cb.ignore = ignore;
    cb.layer = layer;
    world_->rayTest(ToBt(from), ToBt(from + dir * length), cb);
    RayHit hit;
    if (!cb.best) return hit;
    hit.hit = true;
    // m_closestHitFraction still belongs to the best hit, because rejected shapes leave it
    // unchanged.
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = from + dir * hit.distance;
    hit.normal = math::Normalized(FromBt(cb.normal));
    hit.collider = cb.best;
    return hit;
}

} // namespace physics_detail
} // namespace engine
