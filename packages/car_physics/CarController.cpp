/*
 * Each physics step reads the steering, pedal and handbrake inputs and passes them to Apply, which
 * decides between driving and braking and writes steer angles and torques to the wheels. Without
 * input the same path runs with zeros, and the parking brake takes over. Each frame the visual
 * wheels are moved to the poses of their colliders. A car with no rigid body reads as standing
 * still.
 */
#include "packages/car_physics/CarController.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace packages::car_physics {

using engine::Input;
namespace math = engine::math;

namespace {
constexpr float kMsToKph = 3.6f;
// Below this speed along the car (m/s) a pedal against the motion drives instead of braking.
constexpr float kStandstill = 0.5f;
} // namespace

void CarController::OnCreate() { body_ = GetGameObject().GetComponent<engine::Rigidbody>(); }

void CarController::OnStart() {
    if (body_ && centerOfMassOffset != engine::Vec3(0, 0, 0))
        body_->SetCenterOfMass(body_->CenterOfMass() + centerOfMassOffset);
}

void CarController::StartEngine() { engineRunning_ = true; }

void CarController::StopEngine() {
    engineRunning_ = false;
    // Applied now and not at the next step; with the flag already cleared, Apply takes the
    // parking-brake branch.
    Apply(0, 0, false);
}

float CarController::SpeedKph() const { return body_ ? glm::length(body_->Velocity()) * kMsToKph : 0.0f; }

float CarController::ForwardSpeed() const {
    return body_ ? glm::dot(body_->Velocity(), GetTransform().Forward()) : 0.0f;
}

bool CarController::TakesInput() const {
    if (!engineRunning_ || !canControl) return false;
    // An unset reference means always; one that was set and is gone means never.
    if (touchControls.Id()) return touchControls && touchControls->ActiveInHierarchy();
    return true;
}

bool CarController::Driven(std::size_t wheel) const {
    const bool front = wheel < 2;
    switch (driveType) {
    case DriveType::FrontWheels:
        return front;
    case DriveType::RearWheels:
        return !front;
    case DriveType::AllWheels:
        return true;
    }
    return false;
}

int CarController::DrivenCount() const {
    int n = 0;
    // Counts by position, so an empty wheel slot still takes its share of the torque.
    for (std::size_t i = 0; i < wheels.size(); ++i)
        n += Driven(i) ? 1 : 0;
    return n;
}

void CarController::OnPhysicsStep() {
    if (!TakesInput()) {
        Apply(0, 0, false);
        return;
    }
    const bool handbrake = Input::GetAxisRaw("Jump") > 0 || Input::GetKey("Jump");
    Apply(std::clamp(Input::GetAxis("Horizontal"), -1.0f, 1.0f),
          std::clamp(Input::GetAxis("Vertical"), -1.0f, 1.0f), handbrake);
}

void CarController::Apply(float steer, float vertical, bool handbrake) {
    const bool input = TakesInput();
    const float along = ForwardSpeed();
    const float kph = SpeedKph();

    float throttle = 0; // signed: negative drives backwards
    float brake = 0;
    // A pedal against the motion brakes first: at -3 m/s a positive pedal brakes, at -0.3 m/s it
    // drives forward.
    if (vertical > 0) {
        if (along < -kStandstill)
            brake = vertical;
        else
            throttle = kph < topSpeed ? vertical : 0.0f;
    } else if (vertical < 0) {
        if (along > kStandstill)
            brake = -vertical;
        else
            throttle = kph < topReverseSpeed ? vertical : 0.0f;
    }
    steer_ = steer;
    throttle_ = std::fabs(throttle);
    brake_ = brake;
    handbrake_ = handbrake;

    const float topFraction = topSpeed > 0 ? math::Clamp01(kph / topSpeed) : 0.0f;
    // With the defaults at 60 km/h the fraction is 0.5, the share left is 0.65, and full input
    // steers 19.5 degrees.
    const float steerAngle = maxSteerAngle * steer * math::Lerp(1.0f, steerAtTopSpeed, topFraction);
    // The lower limit of 1 avoids a division by zero when no wheel is driven.
    const int driven = std::max(DrivenCount(), 1);
    const float drive = throttle >= 0 ? throttle * motorTorque : throttle * reverseTorque;
    const float perWheel = drive / static_cast<float>(driven);

    for (std::size_t i = 0; i < wheels.size(); ++i) {
        engine::WheelCollider* w = wheels[i].Get();
        if (!w) continue;
        const bool rear = i >= 2;
        w->steerAngle = rear ? 0.0f : steerAngle;
        // Handbraked rear wheels lose their drive, but the front ones get no more for it: with
        // four driven wheels and the default torque, full throttle still gives each front wheel
        // 400.
        w->motorTorque = Driven(i) && !(rear && handbrake) ? perWheel : 0.0f;
        float b = brake * brakeTorque;
        // Coasting also covers a car at its top speed, where the throttle was cut to zero above.
        if (!input)
            b = parkingBrakeTorque;
        else if (throttle == 0 && brake == 0)
            b = coastBrakeTorque;
        if (rear && handbrake) b = std::max(b, handbrakeTorque);
        w->brakeTorque = b;
    }
}

void CarController::OnFrame() {
    // Models or wheels without a partner at the same index are left alone.
    const std::size_t n = std::min(wheels.size(), wheelModels.size());
    for (std::size_t i = 0; i < n; ++i) {
        engine::WheelCollider* w = wheels[i].Get();
        engine::Transform* model = wheelModels[i].Get();
        if (!w || !model) continue;
        engine::Vec3 position;
        engine::Quat rotation;
        w->GetWorldPose(position, rotation);
        model->SetPositionAndRotation(position, rotation);
    }
}

} // namespace packages::car_physics
