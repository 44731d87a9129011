/*
 * Drives a vehicle through its wheel colliders: each Move call takes the driver's inputs, sets
 * steering, motor and brake torques, and corrects the body's velocity. OnCreate checks the scene
 * data and OnStart sets up the body and the first torque; a failure in either clears usable_,
 * after which Move does nothing. Wheels are addressed by their place in m_WheelColliders: 0 and 1
 * are the front pair, 2 and 3 the rear. m_CurrentTorque and m_GearNum carry over: TractionControl
 * and GearChanging adjust them late in one call, for the next to use.
 */
#include "game/vehicles/NewCarController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace game {

namespace math = engine::math;
using engine::Vec3;

namespace {
constexpr float kMsToMph = 2.23693629f;
constexpr float kMsToKph = 3.6f;
// A ground hit whose normal is shorter than this is the airborne wheel's zero hit.
constexpr float kNoContact = 9.99999944e-11f;
// More wheels than any vehicle has: a bound on what a scene may ask for.
constexpr int kMaxWheels = 32;

// t is not limited: a value outside 0 to 1 gives a result beyond a or b.
float UnclampedLerp(float a, float b, float t) { return (1.0f - t) * a + t * b; }
// Rises fast at first and flattens toward 1: 0.5 gives 0.75, while 0 and 1 stay as they are.
float CurveFactor(float factor) { return 1.0f - (1.0f - factor) * (1.0f - factor); }
} // namespace

// Logs the problem with the object's path and switches the vehicle off; nothing in this source
// sets usable_ back to true.
bool NewCarController::Fail(const std::string& field, const std::string& problem) {
    engine::Log::Error("object '" + GetGameObject().Path() + "', component NewCarController: field '" +
                       field + "': " + problem + "; the vehicle will not move");
    usable_ = false;
    return false;
}

void NewCarController::OnCreate() {
    // Steering, the ground check and the handbrake index wheels 0 to 3 directly, so four colliders
    // are needed even when colWheels is 2; when it is 6, six are needed. Meshes are needed only up
    // to colWheels.
    const int needed = std::max(4, colWheels);
    // The chain ends at the first problem, so one is logged at a time.
    if (colWheels > kMaxWheels)
        Fail("colWheels",
             std::to_string(colWheels) + " is more than " + std::to_string(kMaxWheels) + " wheels");
    else if (static_cast<int>(m_WheelColliders.size()) < needed)
        Fail("m_WheelColliders", "holds " + std::to_string(m_WheelColliders.size()) +
                                     " wheel colliders; it needs at least 4 and at least colWheels (" +
                                     std::to_string(colWheels) + ")");
    else if (static_cast<int>(m_WheelMeshes.size()) < colWheels)
        Fail("m_WheelMeshes", "holds " + std::to_string(m_WheelMeshes.size()) +
                                  " objects; it needs at least colWheels (" + std::to_string(colWheels) +
                                  ")");
    else if (m_Topspeed == 0)
        Fail("m_Topspeed", "must not be 0");
    else if (!(m_SteerHelper >= 0 && m_SteerHelper <= 1))
        Fail("m_SteerHelper", "must be 0 to 1");
    else if (!(m_TractionControl >= 0 && m_TractionControl <= 1))
        Fail("m_TractionControl", "must be 0 to 1");
    else if (!GetGameObject().GetComponent<engine::Rigidbody>())
        Fail("m_Rigidbody", "the object carries no Rigidbody");
    // Past this line the arrays are known to be long enough, so the loops below can index them
    // without a size check.
    if (!usable_) return;
    for (int i = 0; i < needed; ++i)
        if (!m_WheelColliders[static_cast<std::size_t>(i)])
            return void(Fail("m_WheelColliders[" + std::to_string(i) + "]", "is not set"));
    for (int i = 0; i < colWheels; ++i)
        if (!m_WheelMeshes[static_cast<std::size_t>(i)])
            return void(Fail("m_WheelMeshes[" + std::to_string(i) + "]", "is not set"));
}

void NewCarController::OnStart() {
    if (!usable_) return;
    // The centre of mass is set on the body the wheels are attached to; m_Rigidbody is looked up
    // separately, on this object.
    engine::Rigidbody* wheelBody = m_WheelColliders[0]->AttachedRigidbody();
    if (!wheelBody) return void(Fail("m_WheelColliders[0]", "is attached to no Rigidbody"));
    wheelBody->SetCenterOfMass(m_CentreOfMassOffset);
    m_MaxHandbrakeTorque = math::kMaxFloat;
    m_Rigidbody = GetGameObject().GetComponent<engine::Rigidbody>();
    // Starts below full torque by the share of traction control: a full torque of 2000 begins at
    // 1500 with 0.25 and at 0 with 1, and AdjustTorque raises it from there.
    m_CurrentTorque = m_FullTorqueOverAllWheels - m_TractionControl * m_FullTorqueOverAllWheels;
}

// In miles per hour, and 0 until OnStart has found the body.
float NewCarController::CurrentSpeed() const {
    return m_Rigidbody ? glm::length(m_Rigidbody->Velocity()) * kMsToMph : 0.0f;
}

void NewCarController::Move(float steering, float accel, float footbrake, float handbrake) {
    if (!usable_ || !m_Rigidbody) return;
    // The visible wheels take the colliders' pose as it stands before this call's inputs.
    for (int i = 0; i < colWheels; ++i) {
        Vec3 position;
        engine::Quat rotation;
        m_WheelColliders[static_cast<std::size_t>(i)]->GetWorldPose(position, rotation);
        m_WheelMeshes[static_cast<std::size_t>(i)]->GetTransform().SetPositionAndRotation(position, rotation);
    }

    steering = std::clamp(steering, -1.0f, 1.0f);
    // The pedal arrives as -1 to 0 and is turned positive, so one axis can feed both inputs: 0.7
    // gives accel 0.7 and brake 0, while -0.4 gives accel 0 and brake 0.4.
    accelInput_ = accel = std::clamp(accel, 0.0f, 1.0f);
    brakeInput_ = footbrake = -1.0f * std::clamp(footbrake, -1.0f, 0.0f);
    handbrake = std::clamp(handbrake, 0.0f, 1.0f);

    m_SteerAngle = steering * m_MaximumSteerAngle;
    // Both ends are included. No case below reaches past wheel 3, so further wheels are not
    // steered.
    auto steer = [this](int first, int last) {
        for (int i = first; i <= last; ++i)
            m_WheelColliders[static_cast<std::size_t>(i)]->steerAngle = m_SteerAngle;
    };
    switch (m_CarSteerType) {
    case CarSteerType::FrontSteerWheels:
        steer(0, 1);
        break;
    case CarSteerType::RearSteerWheels:
        steer(2, 3);
        break;
    case CarSteerType::FourSteerWheels:
        steer(0, 3);
        break;
    }

    SteerHelper();
    ApplyDrive(accel, footbrake);
    CapSpeed();

    // Comes after ApplyDrive, which also writes the brake torque of these wheels and would
    // overwrite the handbrake.
    if (handbrake > 0) {
        const float torque = handbrake * m_MaxHandbrakeTorque;
        m_WheelColliders[2]->brakeTorque = torque;
        m_WheelColliders[3]->brakeTorque = torque;
    }

    // The revs are worked out with the gear still in force; GearChanging then picks the gear for
    // the next call.
    CalculateRevs();
    GearChanging();
    AddDownForce();
    TractionControl();
}

// Turns the velocity along with the body, which reduces sideways sliding: with m_SteerHelper 0.5,
// a yaw change from 90 to 92 degrees turns the velocity by 1 degree. At 0 the velocity is left
// alone, at 1 it turns by the full change.
void NewCarController::SteerHelper() {
    for (int i = 0; i < 4; ++i) {
        engine::WheelHit hit;
        m_WheelColliders[static_cast<std::size_t>(i)]->GetGroundHit(hit);
        // A wheel off the ground: the velocity is not turned, and the next grounded step
        // compares against the yaw from before.
        if (glm::dot(hit.normal, hit.normal) < kNoContact) return;
    }
    const float yaw = GetTransform().EulerAngles().y;
    // Past 0 or 360 the difference is large: no turn in that step.
    if (std::fabs(m_OldRotation - yaw) < 10.0f) {
        const engine::Quat turn = math::AngleAxis((yaw - m_OldRotation) * m_SteerHelper, math::kUp);
        m_Rigidbody->SetVelocity(turn * m_Rigidbody->Velocity());
    }
    m_OldRotation = yaw;
}

// Sets the drive torque first and the brakes second, so that reversing can replace the drive
// torque just written.
void NewCarController::ApplyDrive(float accel, float footbrake) {
    switch (m_CarDriveType) {
    case CarDriveType::FourWheelDrive: {
        // A quarter each, however many wheels there are.
        const float thrust = accel * m_CurrentTorque * 0.25f;
        for (int i = 0; i < colWheels; ++i)
            m_WheelColliders[static_cast<std::size_t>(i)]->motorTorque = thrust;
        break;
    }
    case CarDriveType::FrontWheelDrive: {
        // Half each, so the pair together gets the same total as four wheels at a quarter.
        const float thrust = accel * m_CurrentTorque * 0.5f;
        m_WheelColliders[0]->motorTorque = m_WheelColliders[1]->motorTorque = thrust;
        break;
    }
    case CarDriveType::RearWheelDrive: {
        const float thrust = accel * m_CurrentTorque * 0.5f;
        m_WheelColliders[2]->motorTorque = m_WheelColliders[3]->motorTorque = thrust;
        break;
    }
    }

    // Above 5 mph (about 2.2 m/s) and moving within 50 degrees of the nose, the pedal brakes;
    // otherwise it reverses.
    const bool forwardAndFast =
        CurrentSpeed() > 5.0f && math::Angle(GetTransform().Forward(), m_Rigidbody->Velocity()) < 50.0f;
    for (int i = 0; i < colWheels; ++i) {
        engine::WheelCollider& wheel = *m_WheelColliders[static_cast<std::size_t>(i)];
        if (forwardAndFast) {
            // Written with the pedal at 0 as well, which sets the brake torque back to 0.
            wheel.brakeTorque = m_BrakeTorque * footbrake;
        } else if (footbrake > 0) {
            // Slow, or rolling backwards: the brake pedal reverses, on every wheel.
            wheel.brakeTorque = 0;
            wheel.motorTorque = -m_ReverseTorque * footbrake;
        }
    }
}

// Compares in the chosen unit but sets the velocity in m/s: with m_Topspeed 100 in KPH, 30 m/s
// reads 108 and is cut to 100 / 3.6, about 27.8 m/s, in the same direction.
void NewCarController::CapSpeed() {
    const Vec3 velocity = m_Rigidbody->Velocity();
    const float speed = glm::length(velocity);
    float factor = 0;
    switch (m_SpeedType) {
    case SpeedType::MPH:
        factor = kMsToMph;
        break;
    case SpeedType::KPH:
        factor = kMsToKph;
        break;
    // A value outside the enum leaves the speed uncapped.
    default:
        return;
    }
    if (speed * factor > m_Topspeed)
        m_Rigidbody->SetVelocity(math::Normalized(velocity) * (m_Topspeed / factor));
}

// Each gear has an equal band of the top speed. With 5 gears, gear 1 and a speed share of 0.3, the
// band is 0.2 to 0.4 and the target 0.5. If m_RevRangeBoundary is 1, the revs of that gear run
// from 0.36 to 1, so a settled m_GearFactor of 0.5 gives 0.68.
void NewCarController::CalculateRevs() {
    const float gears = static_cast<float>(NoOfGears);
    const float f = std::fabs(CurrentSpeed() / m_Topspeed);
    const float lo = static_cast<float>(m_GearNum) / gears;
    const float hi = static_cast<float>(m_GearNum + 1) / gears;
    const float target = math::InverseLerp(lo, hi, f);
    // Eased, not set: a 0.02 s step closes 10 % of the gap, so the place within the band glides
    // after a gear change.
    m_GearFactor += (target - m_GearFactor) * math::Clamp01(5.0f * engine::Time::DeltaTime());
    const float g = static_cast<float>(m_GearNum) / gears;
    const float low = UnclampedLerp(0.0f, m_RevRangeBoundary, CurveFactor(g));
    const float high = UnclampedLerp(m_RevRangeBoundary, 1.0f, g);
    revs_ = UnclampedLerp(low, high, m_GearFactor);
}

// Changes at most one gear per call, so a sudden change of speed takes several calls to follow.
// With 5 gears, gear 1 drops below a speed share of 0.2 and rises above 0.4; between them it
// stays. The gear is kept within 0 to NoOfGears - 1.
void NewCarController::GearChanging() {
    const float gears = static_cast<float>(NoOfGears);
    const float f = std::fabs(CurrentSpeed() / m_Topspeed);
    const float up = static_cast<float>(m_GearNum + 1) / gears;
    const float down = static_cast<float>(m_GearNum) / gears;
    if (m_GearNum > 0 && f < down) --m_GearNum;
    if (f > up && m_GearNum < NoOfGears - 1) ++m_GearNum;
}

// Pushes along the vehicle's own down axis in proportion to speed, so it is 0 at rest: m_Downforce
// 100 at 20 m/s gives 2000 N.
void NewCarController::AddDownForce() {
    engine::Rigidbody* body = m_WheelColliders[0]->AttachedRigidbody();
    if (!body) return;
    body->AddForce(-GetTransform().Up() * m_Downforce * glm::length(body->Velocity()),
                   engine::ForceMode::Force);
}

// Each watched wheel adjusts the one shared torque, so with four driven wheels it can change four
// times in a call.
void NewCarController::TractionControl() {
    auto watch = [this](int first, int last) {
        for (int i = first; i <= last; ++i) {
            engine::WheelHit hit;
            // Whether the wheel touches the ground is not asked: an airborne wheel reads slip 0.
            m_WheelColliders[static_cast<std::size_t>(i)]->GetGroundHit(hit);
            AdjustTorque(hit.forwardSlip);
        }
    };
    switch (m_CarDriveType) {
    case CarDriveType::FourWheelDrive:
        watch(0, 3);
        break;
    case CarDriveType::RearWheelDrive:
        watch(2, 3);
        break;
    case CarDriveType::FrontWheelDrive:
        watch(0, 1);
        break;
    }
}

// With m_TractionControl 1, a slipping wheel takes 10 off and a gripping one puts 10 back, up to
// full torque. The test against 0 stops the fall: from 5 the torque can reach -5, and the next
// report then adds 10 even if the wheel still slips. With m_TractionControl 0 the torque stays at
// its full value.
void NewCarController::AdjustTorque(float forwardSlip) {
    if (forwardSlip >= m_SlipLimit && m_CurrentTorque >= 0) {
        m_CurrentTorque -= 10.0f * m_TractionControl;
    } else {
        m_CurrentTorque += 10.0f * m_TractionControl;
        if (m_CurrentTorque > m_FullTorqueOverAllWheels) m_CurrentTorque = m_FullTorqueOverAllWheels;
    }
}

// Registration states no ranges: the limits on these fields are those that OnCreate tests.
void RegisterNewCarController() {
    auto& registry = engine::TypeRegistry::Instance();
    registry.AddEnum<CarDriveType>("CarDriveType",
                                   {{"FrontWheelDrive", 0}, {"RearWheelDrive", 1}, {"FourWheelDrive", 2}});
    registry.AddEnum<CarSteerType>("CarSteerType",
                                   {{"FrontSteerWheels", 0}, {"RearSteerWheels", 1}, {"FourSteerWheels", 2}});
    registry.AddEnum<SpeedType>("SpeedType", {{"MPH", 0}, {"KPH", 1}});
    registry.AddComponent<NewCarController, engine::Behaviour>("NewCarController")
        .Field("colWheels", &NewCarController::colWheels)
        .Field("m_CarSteerType", &NewCarController::m_CarSteerType)
        .Field("m_CarDriveType", &NewCarController::m_CarDriveType)
        .Field("m_WheelColliders", &NewCarController::m_WheelColliders)
        .Field("m_WheelMeshes", &NewCarController::m_WheelMeshes)
        .Field("m_CentreOfMassOffset", &NewCarController::m_CentreOfMassOffset)
        .Field("m_MaximumSteerAngle", &NewCarController::m_MaximumSteerAngle)
        .Field("m_SteerHelper", &NewCarController::m_SteerHelper)
        .Field("m_TractionControl", &NewCarController::m_TractionControl)
        .Field("m_FullTorqueOverAllWheels", &NewCarController::m_FullTorqueOverAllWheels)
        .Field("m_ReverseTorque", &NewCarController::m_ReverseTorque)
        .Field("m_MaxHandbrakeTorque", &NewCarController::m_MaxHandbrakeTorque)
        .Field("m_Downforce", &NewCarController::m_Downforce)
        .Field("m_SpeedType", &NewCarController::m_SpeedType)
        .Field("m_Topspeed", &NewCarController::m_Topspeed)
        .Field("m_RevRangeBoundary", &NewCarController::m_RevRangeBoundary)
        .Field("m_SlipLimit", &NewCarController::m_SlipLimit)
        .Field("m_BrakeTorque", &NewCarController::m_BrakeTorque);
}

} // namespace game
