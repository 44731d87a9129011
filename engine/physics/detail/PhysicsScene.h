#pragma once
// Internal to engine/physics (never a public header): the simulation behind a PhysicsWorld, on
// the physics library.
// Nothing outside engine/physics includes this header (the library's include path is private).

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace engine::physics_detail {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

struct BodyState;
struct ColliderState;
class Scene;

/// The scene of the world a component lives in (installed on demand).
Scene& SceneFor(const Component& component);

/// Narrow-phase pair callback: trigger pairs start every step without old contact points.
void TriggerAwareNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info);

/// World pose of a collider's shape frame (centre offset included, scale excluded).
btTransform ShapeFrameOf(const Collider& c);

/// What one collision object of the library stands for.
enum class ProxyKind : std::uint8_t { Static, Body, Sensor, Character };

struct Proxy {
    ProxyKind kind = ProxyKind::Static;
    bool trigger = false;            // a static trigger or a body's trigger (sensor)
    bool dynamic = false;            // a dynamic body
    bool compound = false;           // body shape is a compound: child index picks the collider
    int layer = 0;                   // layer used for pair filtering
    BodyState* body = nullptr;       // Body and Sensor
    ColliderState* single = nullptr; // Static, Sensor, Character: the one collider
};

/// A registered collider.
struct ColliderState {
    Scene* scene = nullptr;
    Collider* collider = nullptr;
    std::uint32_t reg = 0;     // new on every enable; trigger pairs are keyed on it
    std::size_t index = 0;     // slot in Scene::colliders_
    bool homed = false;        // placed in the simulation (else waiting for the next sync)
    bool character = false;    // a CharacterController
    bool trigger = false;      // as built
    BodyState* body = nullptr; // the body it belongs to
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    // Static, sensor and character colliders own a collision object.
    std::unique_ptr<btCollisionObject> object;
    Proxy proxy;
    int child = -1;    // index among the body's solid shapes
    btTransform local; // shape pose relative to the body object's pose (m)
    std::uint64_t version = ~0ull;
    Vec3 scale{1, 1, 1}; // world scale the shape was built with
    float volume = 0;    // (m³), for the computed centre of mass
};

/// A registered rigid body.
struct BodyState {
    Scene* scene = nullptr;
    Rigidbody* rb = nullptr;
    std::size_t index = 0; // slot in Scene::bodies_
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    Proxy proxy;
    std::vector<ColliderState*> solids;
    std::vector<ColliderState*> sensors;
    btTransform com = btTransform::getIdentity(); // centre-of-mass frame in the object frame
    std::uint64_t version = ~0ull;
    bool shapeDirty = true;
    bool inWorld = false;
    bool kinematic = false;                                 // as placed in the simulation
    bool awake = false;                                     // active when the step began
    bool syncQueued = false;                                // on this sync's list of bodies to read
    bool boundsQueued = false;                              // on the list of bounds to refresh
    int wheels = 0;                                         // enabled wheels on this body this step
    std::vector<std::unique_ptr<btCollisionShape>> retired; // shapes the old compound still uses
};

/// One touching pair, keyed on registration numbers (lower first).
struct TouchPair {
    std::uint32_t regA = 0, regB = 0;
    Handle<Collider> a, b;
    bool operator<(const TouchPair& o) const { return regA != o.regA ? regA < o.regA : regB < o.regB; }
    bool SameAs(const TouchPair& o) const { return regA == o.regA && regB == o.regB; }
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // ---- registration (component hooks) ----
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ColliderChanged(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void BodyChanged(Rigidbody& rb); // mass, centre of mass, kinematic flag
    void AddWheel(WheelCollider& w);
    void RemoveWheel(WheelCollider& w);

    // ---- frame ----
    /// Reads transform and structure changes into the simulation.
    void Sync();
    /// Sync when colliders or bodies wait to be built, so that a body call acts on its shapes.
    void Flush() {
        if (!unhomed_.empty() || !dirtyBodies_.empty()) Sync();
    }
    /// Sync plus fresh bounds, before a query.
    void PrepareQuery();
    /// One physics step (s).
    void Simulate(float dt);
    /// Trigger reports of the last step, collected then delivered.
    void DeliverReports();

    // ---- settings ----
    void SetLayerCollision(int a, int b, bool collide);
    /// Drag (1/s) to the library's damping for the current step size.
    void ApplyDamping(BodyState& b);
    bool LayersCollide(int a, int b) const { return (layerMatrix_[a & 31] >> (b & 31)) & 1u; }
    btDiscreteDynamicsWorld& DynamicsWorld() { return *world_; }

    // ---- lookups for queries ----
    /// The collider a library object (and child index for compound bodies) stands for.
    static ColliderState* Resolve(const btCollisionObject* object, int childIndex);
    /// Ray hit filter: enabled, layer in mask, triggers as asked, not excluded.
    static bool Accepts(const ColliderState& s, std::uint32_t mask, bool triggers);
    static Transform& OwnerTransform(const ColliderState& s);
    /// The body's library object, or null.
    static btRigidBody* BodyOf(Rigidbody& rb);
    static BodyState* StateOf(Rigidbody& rb);
    static ColliderState* StateOf(Collider& c);

    /// Character controller sweep: nearest blocking hit of the capsule moved from `from`.
    struct SweepHit {
        bool hit = false;
        float distance = 0; // along the unit direction (m)
        Vec3 normal{0, 0, 0};
        Vec3 point{0, 0, 0};
    };
    SweepHit SweepCapsule(const ColliderState& self, float radius, float halfHeight, const Vec3& from,
                          const Vec3& dir, float length);
    /// Pushes a capsule at `pos` out of what it overlaps; returns the corrected centre.
    Vec3 Depenetrate(const ColliderState& self, float radius, float halfHeight, const Vec3& pos);
    /// After a controller moved: its library object goes to the new pose.
    void PlaceCharacter(ColliderState& s);

    /// Ray for a wheel: nearest solid collider not of `ignore`'s body.
    struct RayHit {
        bool hit = false;
        float distance = 0;
        Vec3 point{0, 0, 0};
        Vec3 normal{0, 0, 0};
        ColliderState* collider = nullptr;
    };
    RayHit CastWheelRay(const Vec3& from, const Vec3& dir, float length, const BodyState* ignore, int layer);

private:
    friend class engine::PhysicsWorld;

    void Home(ColliderState& s);
    void Unhome(ColliderState& s);
    BodyState* FindBody(const Collider& c) const;
    void BuildShape(ColliderState& s);
    void RebuildBody(BodyState& b);
    void PlaceBody(BodyState& b);
    void AddBodyToWorld(BodyState& b);
    void RemoveBodyFromWorld(BodyState& b);
    void AddObject(ColliderState& s);
    void RemoveObject(ColliderState& s);
    void SyncBody(BodyState& b);
    void WriteBack(BodyState& b);
    void PlaceSensors(BodyState& b);
    void GatherTouching(std::vector<TouchPair>& out);
    // The sync reads only what changed: transforms are watched while their collider or body is
    // registered, and the world hands over the ones that moved (or changed layer).
    void Watch(Transform& t, BodyState* body, ColliderState* collider, bool on);
    void SyncStatic(ColliderState& s);
    void QueueBodySync(BodyState& b, std::vector<BodyState*>& list);
    void QueueBounds(BodyState& b);
    void PlaceSensorsOf(BodyState& b);
    /// Still the same registration, active and enabled, not on its way out.
    static bool Live(const Handle<Collider>& h, std::uint32_t reg);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<std::unique_ptr<ColliderState>> colliders_;
    std::vector<std::unique_ptr<BodyState>> bodies_;
    std::vector<WheelCollider*> wheels_;
    std::vector<ColliderState*> unhomed_;
    std::vector<BodyState*> dirtyBodies_;
    std::vector<TouchPair> touching_; // pairs of the last step
    struct Watched {
        BodyState* body = nullptr;
        std::vector<ColliderState*> colliders;
    };
    std::unordered_map<const Transform*, Watched> watched_;
    World* engineWorld_ = nullptr;        // the world of the registered components
    std::vector<BodyState*> staleBounds_; // moved since the library last computed their bounds
    std::uint64_t bodySerial_ = 1;        // counts bodies coming and going (wheels cache theirs)
    std::uint32_t nextReg_ = 1;
    float dt_ = 0.02f;
    bool layersChanged_ = false;
    std::array<std::uint32_t, 32> layerMatrix_;
    bool syncing_ = false;
};

} // namespace engine::physics_detail
