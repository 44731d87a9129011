/*
 * Builds and steps a plain Bullet world. The Add methods create a shape and a collision object,
 * register the object with the world and leave ownership of both with Impl. A vehicle is an
 * ordinary box body plus four ray mounts: Step turns the ray hits into forces on that body first,
 * then lets the world advance once, so forces and motion belong to the same step.
 */
#include "bench/BaselineScene.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <vector>

namespace bench {

namespace {
btVector3 Bt(const Vec3& v) { return {v.x, v.y, v.z}; }
} // namespace

struct BaselineScene::Impl {
    // Declaration order matters: the world holds pointers to the four members above it, and
    // reverse destruction frees the objects before their shapes, and both before the world.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btRigidBody*> dynamic;

    struct Vehicle {
        btRigidBody* body;
        std::array<btVector3, 4> mounts;
        std::array<float, 4> compression{};
        float radius, travel, spring, damper, drive;
    };
    std::vector<Vehicle> vehicles;

    Impl() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bounds are refreshed just for active objects, so resting and static ones cost less per
        // step.
        world.setForceUpdateAllAabbs(false);
    }
    ~Impl() {
        // The objects vector is destroyed before the world, so the world must let go of its raw
        // pointers here or its own destructor would reach freed objects.
        for (auto& o : objects)
            if (auto* b = btRigidBody::upcast(o.get()))
                world.removeRigidBody(b);
            else
                world.removeCollisionObject(o.get());
    }

    btCollisionShape* Box(const Vec3& size) {
        Vec3 h = size * 0.5f;
        auto box = std::make_unique<btBoxShape>(Bt(h));
        // The margin shrinks with thin boxes: a 0.2 m cube has half extents of 0.1, giving 0.02
        // instead of 0.04. Bullet takes a box's margin out of its inner extents, so the outer size
        // stays as asked.
        box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
        shapes.push_back(std::move(box));
        return shapes.back().get();
    }

    btRigidBody* Body(btCollisionShape* shape, const Vec3& centre, float mass) {
        btVector3 inertia(0, 0, 0);
        // Mass 0 means static to Bullet, so the inertia stays zero and the body is left out of
        // `dynamic`.
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        // With no motion state, the body takes its start position from m_startWorldTransform, set
        // below.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_friction = 0.6f;
        info.m_startWorldTransform.setOrigin(Bt(centre));
        auto body = std::make_unique<btRigidBody>(info);
        body->setSleepingThresholds(0.05f, 0.05f);
        btRigidBody* raw = body.get();
        world.addRigidBody(raw);
        objects.push_back(std::move(body));
        if (mass > 0) dynamic.push_back(raw);
        return raw;
    }
};

BaselineScene::BaselineScene() : impl_(std::make_unique<Impl>()) {}
BaselineScene::~BaselineScene() = default;

void BaselineScene::AddStaticBox(const Vec3& centre, const Vec3& size) {
    impl_->Body(impl_->Box(size), centre, 0);
}

void BaselineScene::AddTriggerBox(const Vec3& centre, const Vec3& size) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(impl_->Box(size));
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(centre)));
    // Overlaps are still detected, but contacts push nothing.
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Bullet skips a pair when both sides are inactive; staying active keeps the zone tested
    // against sleeping bodies too.
    o->forceActivationState(DISABLE_DEACTIVATION);
    // The mask leaves out static bodies, so a zone resting on the floor makes no pair with it.
    impl_->world.addCollisionObject(o.get(), btBroadphaseProxy::SensorTrigger,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    impl_->objects.push_back(std::move(o));
}

void BaselineScene::AddBox(const Vec3& centre, const Vec3& size, float mass) {
    impl_->Body(impl_->Box(size), centre, mass);
}

void BaselineScene::AddSphere(const Vec3& centre, float radius, float mass) {
    impl_->shapes.push_back(std::make_unique<btSphereShape>(radius));
    impl_->Body(impl_->shapes.back().get(), centre, mass);
}

void BaselineScene::AddVehicle(const Vec3& centre, const Vec3& size, float mass,
                               const std::array<Vec3, 4>& mounts, float radius, float travel, float spring,
                               float damper, float drive) {
    Impl::Vehicle v;
    v.body = impl_->Body(impl_->Box(size), centre, mass);
    // Bullet scales velocity by (1 - damping)^dt: 0.61^0.02 is about 0.990, matching 1 - 0.5 *
    // 0.02.
    v.body->setDamping(0.39f, 0.1f); // as a drag of 0.5 /s at 0.02 s steps
    for (int i = 0; i < 4; ++i)
        v.mounts[i] = Bt(mounts[i]);
    v.radius = radius;
    v.travel = travel;
    v.spring = spring;
    v.damper = damper;
    v.drive = drive;
    impl_->vehicles.push_back(v);
}

void BaselineScene::WakeAll() {
    for (btRigidBody* b : impl_->dynamic)
        b->activate(true);
}

void BaselineScene::Step(float dt) {
    for (auto& v : impl_->vehicles) {
        const btTransform& t = v.body->getWorldTransform();
        const btVector3 up = t.getBasis().getColumn(1);
        const btVector3 forward = t.getBasis().getColumn(2);
        for (int i = 0; i < 4; ++i) {
            const btVector3 from = t * v.mounts[i];
            const btVector3 to = from - up * (v.travel + v.radius);
            btCollisionWorld::ClosestRayResultCallback ray(from, to);
            ray.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            impl_->world.rayTest(from, to, ray);
            // A wheel off the ground, or whose ray meets its own body, gives neither lift nor
            // drive. Zeroing the compression makes the next landing measure its rate from a fully
            // extended spring.
            if (!ray.hasHit() || ray.m_collisionObject == v.body) {
                v.compression[i] = 0;
                continue;
            }
            const float length = v.travel + v.radius;
            // Hit distance less the wheel radius is the suspension's current length. With travel
            // 0.3 and radius 0.4, a hit at 0.6 m leaves 0.2 of length, so 0.1 of compression.
            const float compression = v.travel - (ray.m_closestHitFraction * length - v.radius);
            // dt must not be zero. Going from 0.08 to 0.1 in 0.02 s is a rate of 1 m/s.
            const float rate = (compression - v.compression[i]) / dt;
            v.compression[i] = compression;
            // Clamped so that a fast rebound cannot pull the body down: spring 35000 at 0.05 and
            // damper 4500 at -1 m/s sum to -2750, which becomes 0.
            const float load = std::max(0.0f, v.spring * compression + v.damper * rate);
            // applyForce takes its point relative to the centre of mass, in world axes.
            const btVector3 at = ray.m_hitPointWorld - v.body->getCenterOfMassPosition();
            v.body->applyForce(up * load + forward * (v.drive / 4), at);
        }
        v.body->activate();
    }
    // Zero substeps selects Bullet's variable step: one step of exactly dt with no remainder
    // carried over. The applied forces are cleared afterwards, so they must be added again before
    // the next step.
    impl_->world.stepSimulation(dt, 0, dt);
}

} // namespace bench
