// Wheel model, per physics step:
//  - suspension: a ray from the wheel centre at full compression along the body's down axis,
//    as long as the travel plus the radius; force = spring × compression + damper × its rate
//    (never pulling);
//  - tyre: stick while the force needed to roll without slip (forward) or to stop sliding
//    (sideways) this step stays under the curve's extremum times the load; beyond that the
//    tyre slides and the curve gives the force for the measured slip. Brake torque can lock
//    the wheel. The needed forces use the body's mass at the contact point, shared among its
//    grounded wheels, so that four wheels together do not overshoot.

#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/detail/PhysicsScene.h"

namespace engine {

using physics_detail::BodyState;
using physics_detail::FromBt;
using physics_detail::Scene;
using physics_detail::SceneFor;
using physics_detail::ToBt;

namespace {
constexpr float kTwoPi = 6.28318531f;
constexpr float kMaxSpin = 600.0f; // (rad/s)
} // namespace

float WheelFrictionCurve::Evaluate(float slip) const {
    const float s = std::fabs(slip);
    float v = 0;
    if (s <= extremumSlip)
        v = extremumSlip > 0 ? extremumValue * s / extremumSlip : extremumValue;
    else if (s < asymptoteSlip)
        v = extremumValue +
            (asymptoteValue - extremumValue) * (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    else
        v = asymptoteValue;
    return v * stiffness;
}

WheelCollider::WheelCollider() = default;

WheelCollider::~WheelCollider() {
    if (scene_) scene_->RemoveWheel(*this);
}

void WheelCollider::OnEnable() {
    SceneFor(*this).AddWheel(*this);
    body_ = AttachedRigidbody();
    extension_ = std::max(suspensionDistance, 0.0f);
    grounded_ = false;
    hadContact_ = false;
    onMovableGround_ = false;
    hit_ = WheelHit{};
}

void WheelCollider::OnDisable() {
    if (scene_) scene_->RemoveWheel(*this);
    grounded_ = false;
    hit_ = WheelHit{};
}

Rigidbody* WheelCollider::AttachedRigidbody() const {
    for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
        Rigidbody* rb = t->GetGameObject().GetComponent<Rigidbody>();
        if (rb && rb->IsActiveAndEnabled()) return rb;
    }
    return nullptr;
}

float WheelCollider::Rpm() const { return spin_ * 60.0f / kTwoPi; }

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    const Transform& t = GetTransform();
    const Rigidbody* rb = body_.Get();
    const Vec3 up = rb ? rb->GetTransform().Up() : t.Up();
    const float extension = scene_ && rb ? extension_ : std::max(suspensionDistance, 0.0f);
    position = t.TransformPoint(center) - up * extension;
    rotation =
        t.Rotation() * math::AngleAxis(steerAngle, math::kUp) * math::AngleAxis(spinAngle_, math::kRight);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    hit = hit_;
    return grounded_;
}

bool WheelCollider::Resting(const BodyState& body) {
    if (!grounded_ || !body.inWorld || body.kinematic || body.body->isActive() || motorTorque != 0 ||
        std::fabs(spin_) > 0.01f || onMovableGround_)
        return false;
    spin_ = 0;
    return true;
}

void WheelCollider::Simulate(Scene& scene, float dt, int wheelsOnBody) {
    Rigidbody* rb = body_.Get();
    BodyState* state = rb ? Scene::StateOf(*rb) : nullptr;
    const float r = std::max(radius, 1e-3f);
    const float inertia = std::max(0.5f * mass * r * r, 1e-4f);
    const float travel = std::max(suspensionDistance, 0.0f);
    const Transform& t = GetTransform();
    const Vec3 mount = t.TransformPoint(center);

    // Spin from the motor, the brake (which can only stop the wheel) and its own damping.
    float spin = spin_ + motorTorque * dt / inertia;
    bool locked = false;
    if (brakeTorque > 0) {
        const float stop = brakeTorque * dt / inertia;
        if (std::fabs(spin) <= stop) {
            spin = 0;
            locked = true;
        } else {
            spin -= std::copysign(stop, spin);
        }
    }
    spin -= spin * std::min(1.0f, std::max(wheelDampingRate, 0.0f) * dt / inertia);

    Scene::RayHit ground;
    Vec3 up = t.Up();
    if (state && state->inWorld) {
        up = rb->GetTransform().Up();
        ground = scene.CastWheelRay(mount, -up, travel + r, state, GetGameObject().Layer());
    }

    if (!ground.hit) {
        grounded_ = false;
        hadContact_ = false;
        onMovableGround_ = false;
        compression_ = 0;
        hit_ = WheelHit{};
        extension_ = travel;
        spin_ = std::clamp(spin, -kMaxSpin, kMaxSpin);
        spinAngle_ = std::fmod(spinAngle_ + spin_ * dt * math::kRad2Deg, 360.0f);
        return;
    }

    const float extension = std::clamp(ground.distance - r, 0.0f, travel);
    const float compression = travel - extension;
    const float rate = hadContact_ ? (compression - compression_) / dt : 0.0f;
    compression_ = compression;
    hadContact_ = true;
    extension_ = extension;
    const float load = std::max(0.0f, suspensionSpring.spring * compression + suspensionSpring.damper * rate);

    // Tyre axes on the ground plane; positive steer turns forward toward the right.
    const Vec3 n = ground.normal;
    const Vec3 heading = math::AngleAxis(steerAngle, up) * t.Forward();
    Vec3 forward = math::Normalized(heading - n * glm::dot(heading, n));
    if (forward == Vec3(0, 0, 0)) forward = math::Normalized(glm::cross(t.Right(), n));
    const Vec3 side = math::Normalized(glm::cross(n, forward));

    Vec3 v = rb->GetPointVelocity(ground.point);
    Rigidbody* groundBody = ground.collider->body ? ground.collider->body->rb : nullptr;
    if (groundBody) v -= groundBody->GetPointVelocity(ground.point);
    onMovableGround_ = groundBody && !groundBody->IsKinematic();
    const float vf = glm::dot(v, forward);
    const float vs = glm::dot(v, side);

    const bool dynamic = !state->kinematic;
    btRigidBody& body = *state->body;
    const int sharing = std::max(wheelsOnBody, 1);
    auto massAlong = [&](const Vec3& dir) {
        const float denom = body.computeImpulseDenominator(ToBt(ground.point), ToBt(dir));
        return denom > 0 ? 1.0f / denom / static_cast<float>(sharing) : 0.0f;
    };

    // Forward: the force that makes the tyre roll without slip by the end of the step.
    float forwardForce = 0, forwardSlip = 0;
    const float slipSpeed = spin * r - vf;
    const float mf = dynamic ? massAlong(forward) : 0.0f;
    float needed = 0;
    if (mf > 0)
        needed = locked ? slipSpeed * mf / dt : slipSpeed / dt / (r * r / inertia + 1.0f / mf);
    else if (!locked)
        needed = slipSpeed * inertia / (r * dt); // immovable body: only the wheel gives
    const float peakForward = forwardFriction.extremumValue * forwardFriction.stiffness * load;
    if (std::fabs(needed) <= peakForward) {
        forwardForce = needed;
        forwardSlip = peakForward > 0 ? forwardFriction.extremumSlip * needed / peakForward : 0.0f;
    } else {
        forwardSlip = slipSpeed / std::max({std::fabs(vf), std::fabs(spin * r), 0.1f});
        forwardForce =
            std::copysign(std::min(forwardFriction.Evaluate(forwardSlip) * load, std::fabs(needed)), needed);
    }
    if (!locked) spin -= forwardForce * r * dt / inertia;

    // Sideways: the force that stops the contact sliding this step.
    float sideForce = 0, sideSlip = 0;
    const float ms = dynamic ? massAlong(side) : 0.0f;
    const float stop = -vs * ms / dt;
    const float peakSide = sidewaysFriction.extremumValue * sidewaysFriction.stiffness * load;
    if (std::fabs(stop) <= peakSide) {
        sideForce = stop;
        sideSlip = peakSide > 0 ? -sidewaysFriction.extremumSlip * stop / peakSide : 0.0f;
    } else {
        sideSlip = std::atan2(vs, std::max(std::fabs(vf), 0.1f));
        sideForce = -std::copysign(std::min(sidewaysFriction.Evaluate(sideSlip) * load, std::fabs(stop)), vs);
    }

    // Both together stay within the grip of the larger extremum.
    const float grip = std::max(peakForward, peakSide);
    const float total = std::sqrt(forwardForce * forwardForce + sideForce * sideForce);
    if (total > grip && total > 0) {
        forwardForce *= grip / total;
        sideForce *= grip / total;
    }

    spin_ = std::clamp(spin, -kMaxSpin, kMaxSpin);
    spinAngle_ = std::fmod(spinAngle_ + spin_ * dt * math::kRad2Deg, 360.0f);

    const Vec3 force = up * load + forward * forwardForce + side * sideForce;
    if (dynamic) {
        body.applyForce(ToBt(force), ToBt(ground.point) - body.getCenterOfMassPosition());
        if (motorTorque != 0 || std::fabs(spin_) > 0.01f) body.activate();
    }
    if (groundBody && !groundBody->IsKinematic()) groundBody->AddForceAtPosition(-force, ground.point);

    grounded_ = true;
    hit_.point = ground.point;
    hit_.normal = n;
    hit_.forwardDir = forward;
    hit_.sidewaysDir = side;
    hit_.force = load;
    hit_.forwardSlip = forwardSlip;
    hit_.sidewaysSlip = sideSlip;
    hit_.collider = ground.collider->collider;
}

} // namespace engine
