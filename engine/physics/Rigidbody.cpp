/*
 * Keeps a body's settings in plain fields and passes them to a Bullet body that can be reached
 * only while the component is registered with a scene; outside that span state_ is null. The
 * setters for mass, drag, gravity and centre of mass store their value first, so they also work on
 * an unregistered body. Velocity and force calls store nothing here, so without state_ they have
 * no effect. Otherwise they flush the scene, write to the Bullet body and wake it, in that order.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/detail/PhysicsScene.h"

namespace engine {

using physics_detail::FromBt;
using physics_detail::SceneFor;
using physics_detail::ToBt;

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    if (state_) state_->scene->RemoveBody(*this);
}

void Rigidbody::OnEnable() { SceneFor(*this).AddBody(*this); }

void Rigidbody::OnDisable() {
    if (state_) state_->scene->RemoveBody(*this);
}

void Rigidbody::SetMass(float mass) {
    // The floor keeps mass above zero, which Bullet would take to mean an immovable body. The
    // field is written before BodyChanged because that call gets the component, not the new value.
    mass_ = std::max(mass, 1e-7f);
    if (state_) state_->scene->BodyChanged(*this);
}

void Rigidbody::SetDrag(float drag) {
    drag_ = std::max(drag, 0.0f);
    if (state_) state_->scene->ApplyDamping(*state_);
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(drag, 0.0f);
    if (state_) state_->scene->ApplyDamping(*state_);
}

void Rigidbody::SetUseGravity(bool use) {
    if (use == useGravity_) return;
    useGravity_ = use;
    if (!state_) return;
    btRigidBody& b = *state_->body;
    // The flag only decides whether the world's gravity is handed to the body later on, so the
    // body's own gravity must be set as well; otherwise the old pull would stay in force.
    if (use) {
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(state_->scene->DynamicsWorld().getGravity());
    } else {
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }
    b.activate(true);
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    if (state_) state_->scene->BodyChanged(*this);
}

Vec3 Rigidbody::CenterOfMass() const {
    if (centerOfMassSet_ || !state_) return centerOfMass_;
    return FromBt(state_->com.getOrigin());
}

void Rigidbody::SetCenterOfMass(const Vec3& local) {
    centerOfMassSet_ = true;
    centerOfMass_ = local;
    if (state_) state_->scene->BodyChanged(*this);
}

void Rigidbody::ResetCenterOfMass() {
    centerOfMassSet_ = false;
    if (state_) state_->scene->BodyChanged(*this);
}

Vec3 Rigidbody::WorldCenterOfMass() const { return GetTransform().TransformPoint(CenterOfMass()); }

Vec3 Rigidbody::Velocity() const { return state_ ? FromBt(state_->body->getLinearVelocity()) : Vec3(0); }

void Rigidbody::SetVelocity(const Vec3& velocity) {
    if (!state_ || isKinematic_) return; // a kinematic body's velocity comes from its moves
    state_->scene->Flush();
    state_->body->setLinearVelocity(ToBt(velocity));
    state_->body->activate(true);
}

Vec3 Rigidbody::AngularVelocity() const {
    return state_ ? FromBt(state_->body->getAngularVelocity()) : Vec3(0);
}

void Rigidbody::SetAngularVelocity(const Vec3& angularVelocity) {
    if (!state_ || isKinematic_) return;
    state_->scene->Flush();
    state_->body->setAngularVelocity(ToBt(angularVelocity));
    state_->body->activate(true);
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
    if (!state_) return Vec3(0);
    const btRigidBody& b = *state_->body;
    // Bullet wants the offset from the centre of mass in world axes and adds spin × offset: with
    // velocity (1,0,0) and spin (0,0,2), a point offset by (1,0,0) moves at (1,2,0).
    return FromBt(b.getVelocityInLocalPoint(ToBt(worldPoint) - b.getCenterOfMassPosition()));
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (!state_ || isKinematic_) return;
    state_->scene->Flush();
    btRigidBody& b = *state_->body;
    const btVector3 f = ToBt(force);
    // Bullet divides by mass, so the modes that ignore mass multiply by it first: at mass 4, an
    // Acceleration of 3 becomes a force of 12, which gives 3 again.
    switch (mode) {
    case ForceMode::Force:
        b.applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        b.applyCentralForce(f * mass_);
        break;
    case ForceMode::Impulse:
        b.applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        b.applyCentralImpulse(f * mass_);
        break;
    }
    b.activate(true);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (!state_ || isKinematic_) return;
    state_->scene->Flush();
    btRigidBody& b = *state_->body;
    const btVector3 rel = ToBt(worldPoint) - b.getCenterOfMassPosition();
    const float scale = (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) ? mass_ : 1.0f;
    const btVector3 f = ToBt(force) * scale;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        b.applyForce(f, rel);
    else
        b.applyImpulse(f, rel);
    b.activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!state_ || isKinematic_) return;
    state_->scene->Flush();
    btRigidBody& b = *state_->body;
    btVector3 t = ToBt(torque);
    // Bullet multiplies torque by the inverse inertia. Multiplying by the world inertia tensor
    // beforehand cancels that, leaving the requested change in spin whatever the body's shape.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange)
        t = b.getInvInertiaTensorWorld().inverse() * t; // per unit of inertia
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        b.applyTorque(t);
    else
        b.applyTorqueImpulse(t);
    b.activate(true);
}

bool Rigidbody::IsSleeping() const { return state_ && state_->body->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::WakeUp() {
    if (state_) state_->body->activate(true);
}

} // namespace engine
