#pragma once
// The road car's controller: turns the touch-input facade's "Horizontal" (steer), "Vertical"
// (throttle and brake, then reverse) and "Jump" (handbrake) into the steer angles, motor torques
// and brake torques of the car's wheel colliders, once per physics step, while the engine runs
// and control is allowed. A car that takes no input holds its brakes.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace engine {
class Rigidbody;
class WheelCollider;
} // namespace engine

namespace packages::car_physics {

/// Which wheels the engine drives.
enum class DriveType { FrontWheels = 0, RearWheels = 1, AllWheels = 2 };

class CarController : public engine::Behaviour {
public:
    // ---- designer data ----
    /// The wheels: the first two are the front pair (they steer), the others the rear.
    std::vector<engine::Handle<engine::WheelCollider>> wheels;
    /// Optional visual wheels, in the order of `wheels`, placed on their colliders each frame.
    std::vector<engine::Handle<engine::Transform>> wheelModels;
    DriveType driveType = DriveType::RearWheels;
    /// Drive torque at full throttle, shared by the driven wheels (N·m).
    float motorTorque = 1600;
    /// Drive torque at full reverse, shared by the driven wheels (N·m).
    float reverseTorque = 800;
    /// Brake torque per wheel at full brake (N·m).
    float brakeTorque = 800;
    /// Brake torque on the rear wheels while the handbrake is on (N·m).
    float handbrakeTorque = 4000;
    /// Brake torque per wheel with no throttle: rolling resistance and engine braking (N·m).
    float coastBrakeTorque = 40;
    /// Brake torque per wheel while the car takes no input (N·m).
    float parkingBrakeTorque = 3000;
    /// Steer angle of the front wheels at full input, standing still (degrees).
    float maxSteerAngle = 30;
    /// Share of the steer angle left at top speed (0..1).
    float steerAtTopSpeed = 0.3f;
    /// No drive torque at or above these speeds (km/h).
    float topSpeed = 120;
    float topReverseSpeed = 25;
    /// Moved from the computed centre of mass at the first activation (m, local axes); a lower
    /// centre keeps the car on its wheels in turns.
    engine::Vec3 centerOfMassOffset{0, 0, 0};
    /// Optional on-screen controls that drive this car: while set, input is taken only while
    /// they are shown, so a car left behind does not follow the walking joystick.
    engine::Handle<engine::GameObject> touchControls;
    /// Input is taken only while this is on and the engine runs.
    bool canControl = false;

    // ---- engine ----
    void StartEngine();
    /// Drive torque ends at once; the brakes hold the car.
    void StopEngine();
    bool IsEngineRunning() const { return engineRunning_; }
    void SetCanControl(bool on) { canControl = on; }

    // ---- readings ----
    /// Speed over the ground (km/h).
    float SpeedKph() const;
    /// Speed along the car's forward axis (m/s); negative while reversing.
    float ForwardSpeed() const;
    /// Whether this step's input was taken from the facade.
    bool TakesInput() const;
    /// Last step's inputs: steer -1..1, throttle 0..1, brake 0..1, handbrake on.
    float SteerInput() const { return steer_; }
    float ThrottleInput() const { return throttle_; }
    float BrakeInput() const { return brake_; }
    bool HandbrakeOn() const { return handbrake_; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;

private:
    bool Driven(std::size_t wheel) const;
    int DrivenCount() const;
    void Apply(float steer, float vertical, bool handbrake);

    engine::Handle<engine::Rigidbody> body_;
    bool engineRunning_ = false;
    float steer_ = 0, throttle_ = 0, brake_ = 0;
    bool handbrake_ = false;
};

} // namespace packages::car_physics
