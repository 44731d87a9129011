#pragma once
// The wheel-collider vehicle model of the forklifts, the telehandler, the vans and the trucks:
// one call of Move per physics step turns steering, throttle, brake and handbrake into the
// steer angles and torques of the wheel colliders, and shapes the body's motion itself (steer
// helper, speed cap, down-force, traction control). It also keeps a five-gear rev model.
//
// Wheels 0 and 1 are the front pair, 2 and 3 the rear pair; `colWheels` counts these and any
// further ones. The model never clears a wheel's torques: each stays until written again.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

namespace engine {
class Rigidbody;
class WheelCollider;
} // namespace engine

namespace game {

enum class CarDriveType { FrontWheelDrive = 0, RearWheelDrive = 1, FourWheelDrive = 2 };
enum class CarSteerType { FrontSteerWheels = 0, RearSteerWheels = 1, FourSteerWheels = 2 };
enum class SpeedType { MPH = 0, KPH = 1 };

class NewCarController : public engine::Behaviour {
public:
    // ---- designer data ----
    /// Number of wheels: the four fixed ones and any further ones.
    int colWheels = 0;
    CarSteerType m_CarSteerType = CarSteerType::FrontSteerWheels;
    /// Which wheels are driven and watched by the traction control.
    CarDriveType m_CarDriveType = CarDriveType::FourWheelDrive;
    std::vector<engine::Handle<engine::WheelCollider>> m_WheelColliders =
        std::vector<engine::Handle<engine::WheelCollider>>(4);
    /// The visible wheels, placed on their colliders each step.
    std::vector<engine::Handle<engine::GameObject>> m_WheelMeshes =
        std::vector<engine::Handle<engine::GameObject>>(4);
    /// Centre of mass given to wheel 0's body at the first activation (m, that body's local axes).
    engine::Vec3 m_CentreOfMassOffset{0, 0, 0};
    /// Steer angle at full steering input (degrees).
    float m_MaximumSteerAngle = 0;
    /// Share of each step's yaw change that the velocity is turned by (0..1).
    float m_SteerHelper = 0;
    /// Traction control strength (0..1): starting torque cut and adjustment step.
    float m_TractionControl = 0;
    /// Drive torque ceiling (N·m).
    float m_FullTorqueOverAllWheels = 0;
    /// Reverse motor torque per wheel at full brake input (N·m).
    float m_ReverseTorque = 0;
    /// Handbrake torque at full handbrake (N·m); the largest float from the first activation on.
    float m_MaxHandbrakeTorque = 0;
    /// Down-force per unit of speed (N per m/s).
    float m_Downforce = 100;
    /// Unit of `m_Topspeed`.
    SpeedType m_SpeedType = SpeedType::MPH;
    /// Speed cap, in the unit of `m_SpeedType`; never 0.
    float m_Topspeed = 200;
    /// Rev-range boundary of the rev model.
    float m_RevRangeBoundary = 1;
    /// Forward slip at or above which the traction control cuts torque.
    float m_SlipLimit = 0;
    /// Brake torque per wheel at full brake input (N·m).
    float m_BrakeTorque = 0;

    /// Gears of the rev model.
    static constexpr int NoOfGears = 5;

    /// One physics step: steering -1..1, accel 0..1, footbrake -1..0 (a brake of 1..0),
    /// handbrake 0..1; values outside are clamped.
    void Move(float steering, float accel, float footbrake, float handbrake);

    // ---- outputs ----
    /// Speed of the body (mph, whatever `m_SpeedType` says).
    float CurrentSpeed() const;
    float MaxSpeed() const { return m_Topspeed; }
    /// Steer angle of the last step (degrees).
    float CurrentSteerAngle() const { return m_SteerAngle; }
    /// Throttle of the last step (0..1).
    float AccelInput() const { return accelInput_; }
    /// Brake amount of the last step (0..1).
    float BrakeInput() const { return brakeInput_; }
    /// Engine revs of the last step (0..1 while `m_RevRangeBoundary` is in 0..1).
    float Revs() const { return revs_; }

    // ---- run-time state, for readers and tests ----
    int GearNum() const { return m_GearNum; }
    float GearFactor() const { return m_GearFactor; }
    float OldRotation() const { return m_OldRotation; }
    float CurrentTorque() const { return m_CurrentTorque; }
    /// False when the scene broke one of the model's limits (logged once at creation).
    bool IsUsable() const { return usable_; }

protected:
    /// Checks the scene's data against the model's limits.
    void OnCreate() override;
    void OnStart() override;

private:
    void SteerHelper();
    void ApplyDrive(float accel, float footbrake);
    void CapSpeed();
    void CalculateRevs();
    void GearChanging();
    void AddDownForce();
    void TractionControl();
    void AdjustTorque(float forwardSlip);
    bool Fail(const std::string& field, const std::string& problem);

    float m_SteerAngle = 0;
    int m_GearNum = 0;
    float m_GearFactor = 0;
    float m_OldRotation = 0;
    float m_CurrentTorque = 0;
    engine::Handle<engine::Rigidbody> m_Rigidbody;

    float accelInput_ = 0;
    float brakeInput_ = 0;
    float revs_ = 0;
    bool usable_ = true;
};

void RegisterNewCarController();

} // namespace game
