/*
 * Mirrors the engine's colliders, rigid bodies and wheels into a Bullet dynamics world and writes
 * the simulated poses back to the transforms. A registered collider is "homed" either as a solid
 * or sensor of a body or as a collision object standing alone. Most changes are queued (unhomed_,
 * dirtyBodies_, the changed transforms) and applied by Sync, which Simulate and PrepareQuery run
 * first. The order inside Sync matters, since each stage feeds the next: moved transforms, then
 * homing, then body rebuilds, then sensor placement.
 */
#include "engine/physics/detail/PhysicsScene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine::physics_detail {

namespace {

// Given to bodies and standalone objects alike. Bullet multiplies the frictions of the two sides,
// so a contact between two of them gets 0.36.
constexpr float kFriction = 0.6f;
// Below these speeds (m/s, rad/s) for two seconds a body falls asleep.
constexpr float kSleepLinear = 0.05f;
constexpr float kSleepAngular = 0.05f;
// The fastest a point of a kinematic body moves as a push (m/s); a faster move is a teleport.
constexpr float kMaxPushSpeed = 50.0f;

// Decides which pairs of library objects the simulation looks at.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const Scene& scene) : scene_(scene) {}

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* a = static_cast<const Proxy*>(o0->getUserPointer());
        auto* b = static_cast<const Proxy*>(o1->getUserPointer());
        // The layer and kind rules need both proxies; without them Bullet's own group and mask
        // test decides.
        if (!a || !b)
            return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) &&
                   (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
        // Solids and sensors of one body never pair with each other. The null test matters: a
        // character and a static trigger both have no body and would otherwise count as the same
        // one.
        if (a->body && a->body == b->body) return false;
        if (!scene_.LayersCollide(a->layer, b->layer)) return false;
        // Triggers need something that moves; solid pairs need a dynamic body.
        if (a->trigger || b->trigger) return a->kind != ProxyKind::Static || b->kind != ProxyKind::Static;
        return a->dynamic || b->dynamic;
    }

private:
    const Scene& scene_;
};

Vec3 Abs(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

bool SameScale(const Vec3& a, const Vec3& b) {
    // The tolerance keeps rounding noise in the scale from causing a shape rebuild.
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f && std::fabs(a.z - b.z) < 1e-6f;
}

bool SamePose(const btTransform& a, const btTransform& b) {
    // The limit is on the squared distance, so 1e-12 means one micrometre. The absolute dot
    // product treats q and -q as equal, since both describe the same rotation.
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f &&
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-6f;
}

btTransform ObjectPose(const Transform& t) { return ToBt(t.Position(), t.Rotation()); }

// How far the body's shapes reach from its centre of mass (m).
float Reach(const BodyState& b) {
    if (b.solids.empty()) return 0;
    btVector3 centre;
    btScalar radius = 0;
    b.body->getCollisionShape()->getBoundingSphere(centre, radius);
    // An upper bound: turning the body by an angle a moves no point of it further than a times
    // this value.
    return centre.length() + radius;
}

} // namespace

// World pose of a collider's shape. Scale moves the centre but is not part of the pose, because
// Bullet transforms carry none; BuildShape works it into the dimensions instead. A mesh needs no
// centre, as its vertices are already relative to the transform.
btTransform ShapeFrameOf(const Collider& c) {
    const Transform& t = c.GetTransform();
    Vec3 centre{0, 0, 0};
    switch (c.GetShape()) {
    case Collider::Shape::Box:
        centre = static_cast<const BoxCollider&>(c).Center();
        break;
    case Collider::Shape::Sphere:
        centre = static_cast<const SphereCollider&>(c).Center();
        break;
    case Collider::Shape::Capsule:
        // Rotation carries the centre offset round but does not tilt the capsule, and scale
        // affects neither.
        if (auto* cc = dynamic_cast<const CharacterController*>(&c))
            return ToBt(t.Position() + t.Rotation() * cc->Center(), math::kIdentity);
        centre = static_cast<const CapsuleCollider&>(c).Center();
        break;
    case Collider::Shape::Mesh:
        break;
    }
    return ToBt(t.TransformPoint(centre), t.Rotation());
}

// ---- lifetime ----

Scene::Scene() {
    // Bullet keeps raw pointers to these parts, so each one is made before the part that takes it.
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    dispatcher_->setNearCallback(&TriggerAwareNearCallback);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    world_->setGravity(btVector3(0, -9.81f, 0));
    // Static objects update their bounds when they move; the rest are active.
    world_->setForceUpdateAllAabbs(false);
    filter_ = std::make_unique<PairFilter>(*this);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    // One 32-bit mask per layer; with all bits set every pair collides.
    layerMatrix_.fill(0xffffffffu);
}

Scene::~Scene() {
    // Each registration called Transform::Watch(true) once, so it is undone as many times: two
    // colliders and a body on one transform need three calls.
    for (auto& [t, w] : watched_)
        for (std::size_t i = 0; i < w.colliders.size() + (w.body ? 1 : 0); ++i)
            const_cast<Transform*>(t)->Watch(false);
    for (auto& s : colliders_) {
        if (s->object && s->object->getBroadphaseHandle()) world_->removeCollisionObject(s->object.get());
        // A collider may outlive the scene; with a null state_ its destructor and setters no
        // longer reach for it.
        if (s->collider) s->collider->state_ = nullptr;
    }
    for (auto& b : bodies_) {
        if (b->inWorld) world_->removeRigidBody(b->body.get());
        if (b->rb) b->rb->state_ = nullptr;
    }
    for (WheelCollider* w : wheels_)
        w->scene_ = nullptr;
}

// ---- registration ----

void Scene::AddCollider(Collider& c) {
    if (c.state_) return;
    auto s = std::make_unique<ColliderState>();
    s->scene = this;
    s->collider = &c;
    s->reg = nextReg_++;
    s->character = dynamic_cast<CharacterController*>(&c) != nullptr;
    s->index = colliders_.size();
    c.state_ = s.get();
    // This only registers the collider; its shape is built when Sync empties unhomed_. The state
    // lives on the heap, so the raw pointers to it stay valid when colliders_ grows.
    unhomed_.push_back(s.get());
    Watch(c.GetTransform(), nullptr, s.get(), true);
    colliders_.push_back(std::move(s));
}

void Scene::RemoveCollider(Collider& c) {
    ColliderState* s = c.state_;
    if (!s) return;
    Unhome(*s);
    std::erase(unhomed_, s);
    Watch(c.GetTransform(), nullptr, s, false);
    // The last entry takes the freed slot, so removal needs no shifting: taking out index 1 of 4
    // moves entry 3 to slot 1 and corrects its index. pop_back destroys the state, so the calls
    // above must already have dropped every other pointer to it.
    std::size_t i = s->index;
    if (i + 1 != colliders_.size()) {
        std::swap(colliders_[i], colliders_.back());
        colliders_[i]->index = i;
    }
    colliders_.pop_back();
    c.state_ = nullptr;
}

void Scene::ColliderChanged(Collider& c) {
    ColliderState* s = c.state_;
    // A collider that is not homed already waits to be built from its current fields, so it is not
    // queued twice.
    if (!s || !s->homed) return;
    Unhome(*s);
    unhomed_.push_back(s);
}

void Scene::AddBody(Rigidbody& rb) {
    if (rb.state_) return;
    auto b = std::make_unique<BodyState>();
    b->scene = this;
    b->rb = &rb;
    b->index = bodies_.size();
    b->empty = std::make_unique<btEmptyShape>();
    // Mass and inertia are provisional; RebuildBody sets the final ones before the body enters the
    // world. The empty shape serves until the solids are known.
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, b->empty.get(), btVector3(1, 1, 1));
    info.m_friction = kFriction;
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    b->proxy.kind = ProxyKind::Body;
    b->proxy.body = b.get();
    b->body->setUserPointer(&b->proxy);
    rb.state_ = b.get();
    BodyState& ref = *b;
    bodies_.push_back(std::move(b));
    dirtyBodies_.push_back(&ref);
    Watch(rb.GetTransform(), &ref, nullptr, true);
    // Makes each wheel look up its body again in the next Simulate, since the new body may be
    // nearer than the one it has cached.
    ++bodySerial_;
    // Colliders below whose nearest body this now is move into it.
    for (Collider* c : rb.GetGameObject().GetComponentsInChildren<Collider>()) {
        ColliderState* s = c->state_;
        // rb.state_ is set by now, so FindBody can return the new body. Colliders with a nearer
        // body of their own stay where they are.
        if (s && s->homed && FindBody(*c) == &ref) ColliderChanged(*c);
    }
}

void Scene::RemoveBody(Rigidbody& rb) {
    BodyState* b = rb.state_;
    if (!b) return;
    // A copy, since Unhome erases from both lists. The members return to unhomed_, and a later
    // Sync homes them on a body further up or as static objects.
    std::vector<ColliderState*> members = b->solids;
    members.insert(members.end(), b->sensors.begin(), b->sensors.end());
    for (ColliderState* s : members) {
        Unhome(*s);
        unhomed_.push_back(s);
    }
    RemoveBodyFromWorld(*b);
    // Both queues hold raw pointers, which would dangle once pop_back destroys the state.
    std::erase(dirtyBodies_, b);
    std::erase(staleBounds_, b);
    Watch(rb.GetTransform(), b, nullptr, false);
    ++bodySerial_;
    std::size_t i = b->index;
    if (i + 1 != bodies_.size()) {
        std::swap(bodies_[i], bodies_.back());
        bodies_[i]->index = i;
    }
    bodies_.pop_back();
    rb.state_ = nullptr;
}

void Scene::BodyChanged(Rigidbody& rb) {
    BodyState* b = rb.state_;
    if (!b) return;
    // Inside a running Sync the change is only queued, for this run or the next. shapeDirty
    // doubles as the mark for "already in dirtyBodies_", so a body is not listed twice.
    if (syncing_) {
        if (!b->shapeDirty) dirtyBodies_.push_back(b);
        b->shapeDirty = true;
        return;
    }
    // At once, so that an impulse right after a kinematic switch acts on the dynamic body.
    if (!b->shapeDirty) dirtyBodies_.push_back(b);
    b->shapeDirty = true;
    Sync();
}

void Scene::AddWheel(WheelCollider& w) {
    if (w.scene_) return;
    w.scene_ = this;
    wheels_.push_back(&w);
}

void Scene::RemoveWheel(WheelCollider& w) {
    if (w.scene_ != this) return;
    w.scene_ = nullptr;
    std::erase(wheels_, &w);
}

// Adds or drops one follower of a transform, a body or a collider, so that Sync can go from a
// changed transform straight to what depends on it. Calls with on true and false must pair up,
// because t.Watch is called once for each.
void Scene::Watch(Transform& t, BodyState* body, ColliderState* collider, bool on) {
    if (!engineWorld_) engineWorld_ = &t.GetGameObject().GetWorld();
    if (on) {
        Watched& w = watched_[&t];
        if (body) w.body = body;
        if (collider) w.colliders.push_back(collider);
        t.Watch(true);
        return;
    }
    auto it = watched_.find(&t);
    if (it == watched_.end()) return;
    if (body && it->second.body == body) it->second.body = nullptr;
    if (collider) std::erase(it->second.colliders, collider);
    // Other followers on the same transform keep the entry alive.
    if (!it->second.body && it->second.colliders.empty()) watched_.erase(it);
    t.Watch(false);
}

// Tests state_, that is, registration with the scene, where Collider::AttachedRigidbody tests
// whether the body is active and enabled. The answer therefore always has a BodyState to attach
// to.
BodyState* Scene::FindBody(const Collider& c) const {
    if (c.GetShape() == Collider::Shape::Mesh || dynamic_cast<const CharacterController*>(&c)) return nullptr;
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent()) {
        Rigidbody* rb = t->GetGameObject().GetComponent<Rigidbody>();
        if (rb && rb->state_) return rb->state_;
    }
    return nullptr;
}

// ---- shapes and placement ----

void Scene::BuildShape(ColliderState& s) {
    Collider& c = *s.collider;
    // Remembered so that later syncs can tell a scale change, which needs a new shape, from a
    // plain move.
    s.scale = c.GetTransform().LossyScale();
    const Vec3 sc = Abs(s.scale);
    s.meshArray.reset();
    switch (c.GetShape()) {
    case Collider::Shape::Box: {
        // The floor of 0.1 mm keeps a zero or flat size from making a degenerate box.
        Vec3 half = glm::max(Abs(static_cast<BoxCollider&>(c).Size()) * sc * 0.5f, Vec3(1e-4f));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        // Bullet takes a box's margin from its inside, so it must stay below the smallest half
        // extent. A half extent of 0.5 gets the cap of 0.04, one of 0.05 gets 0.01.
        box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        s.volume = 8.0f * half.x * half.y * half.z;
        s.shape = std::move(box);
        break;
    }
    case Collider::Shape::Sphere: {
        float r = std::max(std::fabs(static_cast<SphereCollider&>(c).Radius()) * std::max({sc.x, sc.y, sc.z}),
                           1e-4f);
        s.volume = 4.18879f * r * r * r;
        s.shape = std::make_unique<btSphereShape>(r);
        break;
    }
    case Collider::Shape::Capsule: {
        float r = 0, h = 0;
        if (auto* cc = dynamic_cast<CharacterController*>(&c)) {
            r = cc->Radius();
            h = cc->Height();
        } else {
            auto& cap = static_cast<CapsuleCollider&>(c);
            r = std::fabs(cap.Radius()) * std::max(sc.x, sc.z);
            h = std::fabs(cap.Height()) * sc.y;
        }
        r = std::max(r, 1e-4f);
        // Bullet wants the distance between the cap centres, not the full height. Height 2 and
        // radius 0.5 give 1, and a volume of 0.785 + 0.524 = 1.309; the volume later weights mass
        // and centre of mass.
        float cylinder = std::max(h - 2.0f * r, 0.0f);
        s.volume = 3.14159265f * r * r * cylinder + 4.18879f * r * r * r;
        s.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        break;
    }
    case Collider::Shape::Mesh: {
        auto& mesh = static_cast<MeshCollider&>(c);
        const auto& verts = mesh.Vertices();
        const auto& tris = mesh.Triangles();
        // One index out of range, or a count that is not a multiple of three, rejects the whole
        // mesh.
        bool valid = tris.size() >= 3 && tris.size() % 3 == 0;
        for (int i : tris)
            valid = valid && i >= 0 && static_cast<std::size_t>(i) < verts.size();
        s.volume = 0;
        if (!valid) {
            // A mesh not filled in yet is no mistake and gets no warning; it still receives the
            // empty shape, so that s.shape is never null.
            if (!tris.empty() || !verts.empty())
                Log::Warning(
                    "MeshCollider on '" + c.GetGameObject().Path() +
                    "' has no valid triangles (three indices each, within the vertices); it collides "
                    "with nothing");
            s.shape = std::make_unique<btEmptyShape>();
            break;
        }
        s.meshVertices.clear();
        for (const Vec3& v : verts) {
            // Uses the signed scale, not its absolute value, so a mirroring transform mirrors the
            // mesh too.
            s.meshVertices.push_back(v.x * s.scale.x);
            s.meshVertices.push_back(v.y * s.scale.y);
            s.meshVertices.push_back(v.z * s.scale.z);
        }
        s.meshIndices = tris;
        // Bullet does not copy this data but reads it through the pointers, so meshVertices and
        // meshIndices must stay untouched as long as the shape lives. The strides are three
        // indices per triangle and three scalars per vertex.
        s.meshArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(tris.size() / 3), s.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(verts.size()), s.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
        s.shape = std::make_unique<btBvhTriangleMeshShape>(s.meshArray.get(), true);
        break;
    }
    }
}

void Scene::Home(ColliderState& s) {
    Collider& c = *s.collider;
    BuildShape(s);
    // A character stays solid even when it is marked as a trigger.
    s.trigger = c.isTrigger_ && !s.character;
    s.version = c.GetTransform().Version();
    s.homed = true;
    BodyState* b = FindBody(c);
    if (b) {
        s.body = b;
        // Relative to the body's object, not to its centre of mass, so it stays valid when the
        // centre of mass moves; b.com is applied where the pose is used.
        s.local = ObjectPose(b->rb->GetTransform()).inverse() * ShapeFrameOf(c);
        if (s.trigger) {
            b->sensors.push_back(&s);
            // A trigger on a body stays out of the body's shape, where it would collide and add
            // mass. It gets a kinematic object of its own, which PlaceSensors moves after the
            // body.
            s.object = std::make_unique<btCollisionObject>();
            s.object->setCollisionShape(s.shape.get());
            s.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
            s.proxy = Proxy{ProxyKind::Sensor, true, false, false, c.GetGameObject().Layer(), b, &s};
            s.object->setWorldTransform(ShapeFrameOf(c));
            AddObject(s);
        } else {
            // A solid gets no collision object; RebuildBody works its shape into the body's.
            b->solids.push_back(&s);
            if (!b->shapeDirty) {
                b->shapeDirty = true;
                dirtyBodies_.push_back(b);
            }
        }
        return;
    }
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    s.object->setWorldTransform(ShapeFrameOf(c));
    s.object->setFriction(kFriction);
    if (s.character) {
        s.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                    btCollisionObject::CF_CHARACTER_OBJECT);
        s.proxy = Proxy{ProxyKind::Character, false, false, false, c.GetGameObject().Layer(), nullptr, &s};
    } else {
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        s.object->setCollisionFlags(flags);
        s.proxy = Proxy{ProxyKind::Static, s.trigger, false, false, c.GetGameObject().Layer(), nullptr, &s};
    }
    AddObject(s);
}

// Undoes Home: the collider leaves its body's lists and loses its object and shape. The caller
// must queue it in unhomed_ or home it again if it is to stay in the scene.
void Scene::Unhome(ColliderState& s) {
    if (!s.homed) return;
    if (s.object) RemoveObject(s);
    if (BodyState* b = s.body) {
        if (std::erase(b->solids, &s) > 0) {
            // The body's compound may still point at this shape until it is rebuilt.
            b->retired.push_back(std::move(s.shape));
            if (!b->shapeDirty) {
                b->shapeDirty = true;
                dirtyBodies_.push_back(b);
            }
        }
        std::erase(b->sensors, &s);
    }
    s.body = nullptr;
    s.child = -1;
    // Users go before what they point at: the object uses the shape, and a mesh shape uses
    // meshArray.
    s.object.reset();
    s.shape.reset();
    s.meshArray.reset();
    s.homed = false;
}

void Scene::AddObject(ColliderState& s) {
    btCollisionObject& o = *s.object;
    o.setUserPointer(&s.proxy);
    // With setForceUpdateAllAabbs(false) Bullet skips the bounds of sleeping objects in each step.
    // A solid static object therefore depends on the explicit updateSingleAabb calls here and in
    // SyncStatic.
    if (s.proxy.kind == ProxyKind::Static && !s.trigger)
        o.forceActivationState(ISLAND_SLEEPING);
    else
        o.forceActivationState(DISABLE_DEACTIVATION); // triggers and characters always look for pairs
    world_->addCollisionObject(&o);
    world_->updateSingleAabb(&o);
}

void Scene::RemoveObject(ColliderState& s) {
    // Without a broadphase handle the object is not in the world, so removing it again does
    // nothing.
    if (s.object && s.object->getBroadphaseHandle()) world_->removeCollisionObject(s.object.get());
}

void Scene::RebuildBody(BodyState& b) {
    // The body leaves the world while shape, mass and flags change. Adding it back at the end
    // makes Bullet compute its bounds and pairs anew.
    RemoveBodyFromWorld(b);
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;

    // Centre of mass: set by the user, else the volume-weighted centre of the solid shapes.
    btVector3 com(0, 0, 0);
    float totalVolume = 0;
    for (ColliderState* s : b.solids)
        totalVolume += s->volume;
    if (rb.centerOfMassSet_) {
        com = ToBt(rb.centerOfMass_);
    } else if (!b.solids.empty()) {
        // Volumes 3 and 1 at x = 0 and x = 4 put the centre at x = 1. If the total is 0, each
        // shape counts the same, which avoids a division by zero.
        for (ColliderState* s : b.solids)
            com +=
                s->local.getOrigin() * (totalVolume > 0 ? s->volume / totalVolume : 1.0f / b.solids.size());
    }
    // A pure shift, so the axes of the body and its object stay parallel. The rule throughout is
    // body pose = object pose * com, and object pose = body pose * com inverse.
    b.com = btTransform(btQuaternion::getIdentity(), com);
    const btTransform comInv = b.com.inverse();

    b.compound.reset(); // after the body stops using it (it is out of the world now)
    btCollisionShape* shape = b.empty.get();
    b.proxy.compound = false;
    // A lone shape sitting exactly on the centre of mass is used directly, without the cost of a
    // compound. An offset or turned one needs the compound, as a Bullet shape holds no placement
    // of its own.
    if (b.solids.size() == 1 && SamePose(comInv * b.solids[0]->local, btTransform::getIdentity())) {
        shape = b.solids[0]->shape.get();
        b.solids[0]->child = 0;
    } else if (!b.solids.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (std::size_t i = 0; i < b.solids.size(); ++i) {
            b.compound->addChildShape(comInv * b.solids[i]->local, b.solids[i]->shape.get());
            // The child index equals the place in solids; Resolve relies on this to turn a hit
            // back into its collider.
            b.solids[i]->child = static_cast<int>(i);
        }
        shape = b.compound.get();
        b.proxy.compound = true;
    }
    body.setCollisionShape(shape);
    // Shapes of colliders that left can go now, because neither the body nor a compound points at
    // them any more.
    b.retired.clear();

    b.kinematic = rb.isKinematic_;
    const float mass = std::max(rb.mass_, 1e-7f);
    if (b.kinematic) {
        body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                               ~btCollisionObject::CF_STATIC_OBJECT);
        // Bullet reads zero mass as infinite, so contacts do not push a kinematic body.
        body.setMassProps(0, btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Inertia: each shape's own about its centre, moved to the centre of mass; off-diagonal
        // terms of rotated or offset children are dropped.
        btVector3 inertia(0, 0, 0);
        if (b.solids.empty()) {
            // There is no shape to derive inertia from, so each axis gets a tenth of the mass, and
            // the body can still turn.
            inertia = btVector3(1, 1, 1) * (mass * 0.1f);
        } else {
            for (ColliderState* s : b.solids) {
                float share = totalVolume > 0 ? s->volume / totalVolume : 1.0f / b.solids.size();
                float m = mass * share;
                btVector3 local(0, 0, 0);
                s->shape->calculateLocalInertia(m, local);
                btMatrix3x3 rot = (comInv * s->local).getBasis();
                btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
                // R * D * R^T turns the shape's own inertia into body axes, and the parallel axis
                // theorem then adds mass times squared distance from each axis: 2 kg at x = 3 add
                // 18 to y and z and nothing to x.
                btMatrix3x3 rotated = rot * diag * rot.transpose();
                btVector3 d = (comInv * s->local).getOrigin();
                inertia += btVector3(rotated[0][0] + m * (d.y() * d.y() + d.z() * d.z()),
                                     rotated[1][1] + m * (d.x() * d.x() + d.z() * d.z()),
                                     rotated[2][2] + m * (d.x() * d.x() + d.y() * d.y()));
            }
        }
        // Bullet takes a zero inertia as an axis that cannot turn, hence the small floor.
        inertia.setMax(btVector3(1e-6f, 1e-6f, 1e-6f));
        body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                            btCollisionObject::CF_STATIC_OBJECT));
        body.setMassProps(mass, inertia);
        // A rebuilt body starts awake with its sleep timer reset, so that it reacts to its new
        // shape or mass.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    body.updateInertiaTensor();
    int flags = body.getFlags();
    // This has to follow setMassProps, because Bullet stores gravity as a force computed from the
    // mass. The flag is needed besides the zero vector: adding a body to the world gives it the
    // world's gravity unless the flag is set.
    if (rb.useGravity_) {
        body.setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(world_->getGravity());
    } else {
        body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    ApplyDamping(b);
    b.proxy.dynamic = !b.kinematic;
    b.proxy.layer = rb.GetGameObject().Layer();

    const btTransform pose = ObjectPose(rb.GetTransform()) * b.com;
    body.setCenterOfMassTransform(pose);
    // A kinematic body's first step derives its velocity from the previous placement: that must
    // be this one, not the origin it was made at.
    body.setInterpolationWorldTransform(pose);
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    // Records the transform versions this rebuild has used, so the next sync does not take the
    // same move for a new one.
    b.version = rb.GetTransform().Version();
    for (ColliderState* s : b.solids)
        s->version = s->collider->GetTransform().Version();
    b.shapeDirty = false;
    AddBodyToWorld(b);
}

void Scene::ApplyDamping(BodyState& b) {
    // Speed falls by 1 / (1 + drag × dt) each step; the library damps by (1 - d)^dt.
    auto toDamping = [this](float drag) {
        if (drag <= 0) return 0.0f;
        // With dt 0.02 and drag 1 a step keeps 1 / 1.02 = 0.9804 of the speed, so d = 1 -
        // 0.9804^50, about 0.628. The result depends on dt_, which is why Simulate calls this
        // again when the step length changes.
        float perStep = 1.0f / (1.0f + drag * dt_);
        return std::clamp(1.0f - std::pow(perStep, 1.0f / dt_), 0.0f, 1.0f);
    };
    b.body->setDamping(toDamping(b.rb->drag_), toDamping(b.rb->angularDrag_));
}

void Scene::AddBodyToWorld(BodyState& b) {
    if (b.inWorld) return;
    world_->addRigidBody(b.body.get()); // computes its bounds
    if (b.kinematic) b.body->forceActivationState(DISABLE_DEACTIVATION);
    b.inWorld = true;
}

void Scene::RemoveBodyFromWorld(BodyState& b) {
    if (!b.inWorld) return;
    world_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

void Scene::PlaceBody(BodyState& b) {
    Transform& t = b.rb->GetTransform();
    const btTransform pose = ObjectPose(t) * b.com;
    if (b.kinematic) {
        // The library turns the move since the last step into a velocity that pushes dynamic
        // bodies. A move faster than anything moves (a car put back on its road, or turned about)
        // is a teleport: as a push it would throw what stands there at thousands of m/s.
        btRigidBody& body = *b.body;
        body.setWorldTransform(pose);
        const btTransform& last = body.getInterpolationWorldTransform();
        // Turning counts as the path of the outermost point: 0.5 m plus 0.5 rad at a reach of 2 m
        // make 1.5 m. At dt 0.02 the limit is 1 m, so that is a teleport.
        const float moved = (pose.getOrigin() - last.getOrigin()).length() +
                            pose.getRotation().angleShortestPath(last.getRotation()) * Reach(b);
        if (moved > kMaxPushSpeed * dt_) {
            // With the previous pose set to the new one, Bullet finds no movement in the next step
            // and derives no velocity from it.
            body.setInterpolationWorldTransform(pose);
            body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
            body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
    } else {
        b.body->setCenterOfMassTransform(pose);
        // A sleeping body is not simulated and would hang in the air where it was put.
        b.body->activate(true);
    }
    QueueBounds(b);
}

void Scene::QueueBounds(BodyState& b) {
    // The bounds wait for PrepareQuery, because a step recomputes those of active bodies itself.
    // The flag keeps a body from being listed twice.
    if (b.boundsQueued) return;
    b.boundsQueued = true;
    staleBounds_.push_back(&b);
}

void Scene::QueueBodySync(BodyState& b, std::vector<BodyState*>& list) {
    // Sync clears this flag once the body's sensors are placed.
    if (b.syncQueued) return;
    b.syncQueued = true;
    list.push_back(&b);
}

void Scene::PlaceSensors(BodyState& b) {
    if (b.sensors.empty()) return;
    // Goes back from the centre of mass to the object's pose, the frame in which s->local is
    // stored.
    const btTransform objectPose = b.body->getWorldTransform() * b.com.inverse();
    for (ColliderState* s : b.sensors) {
        s->object->setWorldTransform(objectPose * s->local);
        world_->updateSingleAabb(s->object.get());
    }
}

// Sensors keep the layer of their own object, while solids take that of the body. After a layer
// change the sensor is removed and added again, so that the pair filter judges it anew.
void Scene::PlaceSensorsOf(BodyState& b) {
    for (ColliderState* s : b.sensors)
        if (s->proxy.layer != s->collider->GetGameObject().Layer()) {
            s->proxy.layer = s->collider->GetGameObject().Layer();
            RemoveObject(*s);
            AddObject(*s);
        }
    PlaceSensors(b);
}

// Brings a body in line with its transform and the colliders under it. A changed layer, or a solid
// that moved relative to the body, queues a rebuild; a changed scale sends the collider back to be
// homed; a plain move just places the body.
void Scene::SyncBody(BodyState& b) {
    Rigidbody& rb = *b.rb;
    Transform& t = rb.GetTransform();
    if (rb.GetGameObject().Layer() != b.proxy.layer && !b.shapeDirty) {
        b.shapeDirty = true; // re-adding makes the pair filter look again
        dirtyBodies_.push_back(&b);
    }
    const std::uint64_t v = t.Version();
    const bool moved = v != b.version;
    const btTransform objectPose = ObjectPose(t);
    // Shapes on child objects may have moved relative to the body.
    auto check = [&](ColliderState* s, bool solid) {
        Transform& ct = s->collider->GetTransform();
        if (&ct == &t && !moved) return;
        const std::uint64_t cv = ct.Version();
        if (cv == s->version) return;
        s->version = cv;
        if (!SameScale(ct.LossyScale(), s->scale)) {
            ColliderChanged(*s->collider);
            return;
        }
        // On the body's own object the local pose depends on centre and scale alone; the scale was
        // checked above, and a new centre arrives through ColliderChanged.
        if (&ct == &t) return;
        btTransform local = objectPose.inverse() * ShapeFrameOf(*s->collider);
        // A child carried along by its body gets a new version but keeps its local pose. Without
        // this test each move of the body would rebuild it.
        if (SamePose(local, s->local)) return;
        s->local = local;
        if (solid && !b.shapeDirty) {
            b.shapeDirty = true;
            dirtyBodies_.push_back(&b);
        }
    };
    // Copies: a scale change moves the collider out of these lists.
    if (b.solids.size() > 1 || moved || (!b.solids.empty() && &b.solids[0]->collider->GetTransform() != &t)) {
        std::vector<ColliderState*> solids = b.solids;
        for (ColliderState* s : solids)
            check(s, true);
    }
    if (!b.sensors.empty()) {
        std::vector<ColliderState*> sensors = b.sensors;
        for (ColliderState* s : sensors)
            check(s, false);
    }
    if (moved) {
        b.version = v;
        // A dirty body is left alone, because RebuildBody takes its pose from the transform
        // anyway.
        if (!b.shapeDirty) PlaceBody(b);
    }
}

// ---- frame ----

void Scene::SyncStatic(ColliderState& s) {
    Collider& c = *s.collider;
    Transform& t = c.GetTransform();
    const std::uint64_t v = t.Version();
    if (v != s.version) {
        s.version = v;
        // A character ignores scale, so it is only moved. For the others Home reads pose, version
        // and layer afresh, so nothing is left to do after it.
        if (!s.character && !SameScale(t.LossyScale(), s.scale)) {
            Unhome(s);
            Home(s);
            return;
        }
        s.object->setWorldTransform(ShapeFrameOf(c));
        world_->updateSingleAabb(s.object.get());
    }
    if (c.GetGameObject().Layer() != s.proxy.layer) {
        s.proxy.layer = c.GetGameObject().Layer();
        RemoveObject(s);
        AddObject(s);
    }
}

void Scene::Sync() {
    // A nested call returns at once, since the outer run is already working through the same
    // queues.
    if (syncing_) return;
    syncing_ = true;
    // Bullet caches the pairs that passed the filter, so a new layer matrix takes hold only when
    // the objects are taken out and put back.
    if (layersChanged_) {
        layersChanged_ = false;
        for (auto& s : colliders_)
            if (s->object) {
                RemoveObject(*s);
                AddObject(*s);
            }
        for (auto& b : bodies_)
            if (b->inWorld) {
                RemoveBodyFromWorld(*b);
                AddBodyToWorld(*b);
            }
    }
    // Only what moved or changed layer since the last sync: static colliders and characters
    // follow their transforms; bodies are read with the colliders on and under them.
    std::vector<BodyState*> changed;
    if (engineWorld_) {
        for (Transform* t : engineWorld_->TakeChangedTransforms()) {
            auto it = watched_.find(t);
            if (it == watched_.end()) continue;
            if (it->second.body) QueueBodySync(*it->second.body, changed);
            // Copy: a scale change re-homes the collider.
            const std::vector<ColliderState*> colliders = it->second.colliders;
            for (ColliderState* s : colliders) {
                if (!s->homed) continue; // placed when homed
                if (s->body)
                    QueueBodySync(*s->body, changed);
                else
                    SyncStatic(*s);
            }
        }
    }
    for (BodyState* b : changed)
        SyncBody(*b);
    // Colliders waiting for a place (new, changed, or their body came or went).
    while (!unhomed_.empty()) {
        // The batch is moved out first, so an entry added meanwhile lands in a fresh list and gets
        // its own round. The homed test skips duplicates.
        std::vector<ColliderState*> pending = std::move(unhomed_);
        unhomed_.clear();
        for (ColliderState* s : pending)
            if (!s->homed) Home(*s);
    }
    // Rebuilding after all homing means a body that gains five colliders is rebuilt once, not five
    // times.
    std::vector<BodyState*> dirty = std::move(dirtyBodies_);
    dirtyBodies_.clear();
    for (BodyState* b : dirty)
        if (b->shapeDirty) {
            RebuildBody(*b);
            QueueBodySync(*b, changed);
        }
    // Sensors follow their bodies: the ones moved, rebuilt or changed.
    for (BodyState* b : changed) {
        b->syncQueued = false;
        PlaceSensorsOf(*b);
    }
    syncing_ = false;
}

void Scene::PrepareQuery() {
    Sync();
    // Rays and overlaps test the broadphase bounds before the shapes, so a body with stale bounds
    // could be missed.
    for (BodyState* b : staleBounds_) {
        b->boundsQueued = false;
        if (b->inWorld) world_->updateSingleAabb(b->body.get());
    }
    staleBounds_.clear();
}

void Scene::Simulate(float dt) {
    if (dt <= 0) return;
    if (dt != dt_) {
        dt_ = dt;
        for (auto& b : bodies_)
            ApplyDamping(*b);
    }
    Sync();
    // Wheels are counted afresh in a pass of their own, because each wheel is handed the full
    // count of its body, which must be known before the first one is simulated.
    for (auto& b : bodies_)
        b->wheels = 0;
    const std::uint64_t hierarchy = Transform::HierarchySerial();
    for (WheelCollider* w : wheels_) {
        // The body a wheel belongs to changes only when bodies come or go or parents change.
        if (w->attachSerial_ != bodySerial_ || w->attachHierarchy_ != hierarchy) {
            w->body_ = w->AttachedRigidbody();
            w->attachSerial_ = bodySerial_;
            w->attachHierarchy_ = hierarchy;
        }
        Rigidbody* rb = w->body_.Get();
        if (rb && rb->state_) ++rb->state_->wheels;
    }
    // Snapshot: a wheel never adds or removes wheels, but stay safe against hooks.
    std::vector<WheelCollider*> wheels = wheels_;
    for (WheelCollider* w : wheels) {
        Rigidbody* rb = w->body_.Get();
        BodyState* state = rb ? rb->state_ : nullptr;
        if (state && w->Resting(*state)) continue;
        w->Simulate(*this, dt, state ? state->wheels : 0);
    }
    // Noted before the step, so that WriteBack can tell a body that slept all through it from one
    // that fell asleep in it.
    for (auto& b : bodies_)
        b->awake = b->body->isActive();
    // Zero substeps make Bullet advance by exactly dt in a single step, without saving up time or
    // interpolating.
    world_->stepSimulation(dt, 0, dt);
    for (auto& b : bodies_)
        WriteBack(*b);
}

// Copies the simulated pose to the transform. Kinematic bodies are skipped, as for them the
// transform leads and the body follows.
void Scene::WriteBack(BodyState& b) {
    // A body that fell asleep in this step still moved in it.
    if (b.kinematic || !b.inWorld || (!b.awake && !b.body->isActive())) return;
    Transform& t = b.rb->GetTransform();
    const btTransform pose = b.body->getWorldTransform() * b.com.inverse();
    t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    QueueBounds(b); // the library's bounds are from before the step
    // Read after the write, so that the next Sync does not take the simulation's own move for one
    // from outside and place the body again. Child colliders moved along with it, so their
    // versions are renewed too.
    b.version = t.Version();
    for (ColliderState* s : b.solids)
        s->version = s->collider->GetTransform().Version();
    for (ColliderState* s : b.sensors)
        s->version = s->collider->GetTransform().Version();
}

void Scene::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("SetLayerCollision: layers are 0..31 (got " + std::to_string(a) + ", " +
                   std::to_string(b) + ")");
        return;
    }
    // Both rows are written to keep the matrix symmetric: for layers 1 and 3, bit 3 changes in row
    // 1 and bit 1 in row 3. The pairs themselves follow at the next Sync.
    const std::uint32_t bitA = 1u << a, bitB = 1u << b;
    if (collide) {
        layerMatrix_[a] |= bitB;
        layerMatrix_[b] |= bitA;
    } else {
        layerMatrix_[a] &= ~bitB;
        layerMatrix_[b] &= ~bitA;
    }
    layersChanged_ = true;
}

// ---- lookups ----

ColliderState* Scene::Resolve(const btCollisionObject* object, int childIndex) {
    if (!object) return nullptr;
    auto* p = static_cast<const Proxy*>(object->getUserPointer());
    if (!p) return nullptr;
    // Static objects, sensors and characters stand for one collider, while a body may hold several
    // and needs the child index.
    if (p->kind != ProxyKind::Body) return p->single;
    const auto& solids = p->body->solids;
    // Without a compound there is at most one solid, so the child index is ignored.
    if (!p->compound) return solids.empty() ? nullptr : solids[0];
    if (childIndex < 0 || static_cast<std::size_t>(childIndex) >= solids.size()) return nullptr;
    return solids[static_cast<std::size_t>(childIndex)];
}

bool Scene::Accepts(const ColliderState& s, std::uint32_t mask, bool triggers) {
    const int layer = s.collider->GetGameObject().Layer();
    // The & 31 keeps the shift within the 32 bits of the mask. Layer 5 passes when bit 5 is set,
    // as in mask 0x20.
    if (((mask >> (layer & 31)) & 1u) == 0) return false;
    return triggers || !s.trigger;
}

// Solids and sensors answer with their body's transform, everything else with its own.
Transform& Scene::OwnerTransform(const ColliderState& s) {
    return s.body ? s.body->rb->GetTransform() : s.collider->GetTransform();
}

// Null while the body is not registered with a scene.
btRigidBody* Scene::BodyOf(Rigidbody& rb) { return rb.state_ ? rb.state_->body.get() : nullptr; }

BodyState* Scene::StateOf(Rigidbody& rb) { return rb.state_; }

ColliderState* Scene::StateOf(Collider& c) { return c.state_; }

} // namespace engine::physics_detail
