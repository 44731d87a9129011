// The wheel-collider vehicle model and its input: the input mapping, steering, drive, brakes,
// reverse and handbrake, the speed cap, the steer helper, gears and revs, traction control, and
// the limits a scene must keep.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/io/SceneFile.h"
#include "tests/game/vehicles/TestVehicle.h"

namespace vehicletest {
namespace {

using game::CarDriveType;
using game::CarSteerType;
using game::SpeedType;
// The largest finite float. A full handbrake writes exactly this value, so the tests below can
// compare it with EXPECT_EQ.
constexpr float kMaxFloat = 3.40282347e38f;

// Steer 30°, drive 400 N·m, reverse 300 N·m, brake 500 N·m, no traction control or helper.
void Plain(game::NewCarController& m) {
    // The values differ so that a torque read off a wheel tells which rule wrote it: 100 is a
    // quarter of the drive, -150 is half of reverse, 500 is the full brake. The drive and steer
    // types stay at their defaults, and tests below rely on those being four-wheel drive and front
    // steering.
    m.m_MaximumSteerAngle = 30;
    m.m_FullTorqueOverAllWheels = 400;
    m.m_ReverseTorque = 300;
    m.m_BrakeTorque = 500;
}

// One axis feeds two inputs, split by sign: the positive part goes to the throttle and the
// negative part to the brake. BrakeInput reports the amount without its sign, so an axis of -1
// reads as 1.
TEST(NewCarUserControl, VerticalIsThrottleAndThenBrake) {
    struct Case {
        const char* name;
        float vertical, accel, brake;
    };
    const Case cases[] = {
        {"pushing fully forward is full throttle and no brake", 1, 1, 0},
        {"pulling fully back is no throttle and full brake", -1, 0, 1},
        {"half forward is half throttle and no brake", 0.5f, 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestVehicle v(Plain);
        v.input->carStart = true;
        Input::SetAxis("Vertical", c.vertical);
        v.Step(30); // the facade's smoothing reaches the value within 1/3 s
        EXPECT_FLOAT_EQ(v.model->AccelInput(), c.accel);
        EXPECT_FLOAT_EQ(v.model->BrakeInput(), c.brake);
    }
}

// Both axes are held at full for 30 steps, so zero torque and steering can only come from the
// input component holding them back. Each case closes one of the two gates and leaves the other
// open.
TEST(NewCarUserControl, PassesNothingOnWithoutCarStartOrWhileDisabled) {
    struct Case {
        const char* name;
        bool carStart, enabled;
    };
    const Case cases[] = {
        {"carStart off: the model is never moved", false, true},
        {"the input disabled: the model is never moved", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestVehicle v(Plain);
        v.input->carStart = c.carStart;
        v.input->SetEnabled(c.enabled);
        Input::SetAxis("Vertical", 1);
        Input::SetAxis("Horizontal", 1);
        v.Step(30);
        EXPECT_EQ(v.model->AccelInput(), 0);
        for (auto* w : v.wheels) {
            EXPECT_EQ(w->motorTorque, 0);
            EXPECT_EQ(w->steerAngle, 0);
        }
        // The torques above would also be 0 after a Move with zero inputs. A mesh still at the
        // origin is the sign that no wheel pose was copied to it.
        EXPECT_EQ(v.meshes[0]->GetTransform().Position(), Vec3(0, 0, 0)) << "the meshes do not follow";
    }
}

TEST(NewCarUserControl, JumpIsTheHandbrakeUntilTheBrakePedalReverses) {
    TestVehicle v(Plain);
    v.input->carStart = true;
    v.Step(50);
    Input::SetAxis("Jump", 1);
    // 30 steps of 0.06 go past 1, so the smoothed axis has reached its full value and the rear
    // torque is exactly the largest float.
    v.Step(30);
    EXPECT_EQ(v.wheels[0]->brakeTorque, 0);
    EXPECT_EQ(v.wheels[1]->brakeTorque, 0);
    EXPECT_EQ(v.wheels[2]->brakeTorque, kMaxFloat);
    EXPECT_EQ(v.wheels[3]->brakeTorque, kMaxFloat);
    // Letting go, the smoothed axis falls by 0.06 a step: the last step above 0 writes 0.04 of
    // the largest float, and nothing lowers it after that.
    Input::SetAxis("Jump", 0);
    // From 1, sixteen steps of 0.06 lead to 0.04 and the seventeenth ends at 0, so 30 steps cover
    // the whole release. A handbrake of 0 writes no torque, which is why the value of the
    // sixteenth step remains.
    v.Step(30);
    const float held = v.wheels[2]->brakeTorque;
    // Divided first, because 0.04 of the largest float is about 1.36e37, where an absolute
    // tolerance would mean nothing.
    EXPECT_NEAR(held / kMaxFloat, 0.04f, 1e-5f);
    v.Step(30);
    EXPECT_EQ(v.wheels[2]->brakeTorque, held) << "released at a standstill, the torque stays";
    EXPECT_EQ(v.wheels[3]->brakeTorque, held);
    Input::SetAxis("Vertical", -0.5f);
    v.Step(1); // smoothed: 3 units/s × 0.02 s = a brake amount of 0.06
    // Reversing sets the brake torque to 0 on front and rear alike and gives each wheel -0.06 ×
    // 300 = -18 N·m, so one step of the pedal clears what the handbrake left behind.
    for (auto* w : v.wheels) {
        EXPECT_EQ(w->brakeTorque, 0);
        EXPECT_NEAR(w->motorTorque, -0.06f * 300, 1e-3f);
    }
    // Torques near the largest float can overflow to infinity or NaN once multiplied; a finite
    // height shows that none of this reached the body's position.
    EXPECT_TRUE(std::isfinite(v.car->GetTransform().Position().y));
}

TEST(NewCarController, SteersTheWheelsItsSteerTypeNames) {
    struct Case {
        const char* name;
        CarSteerType type;
        float steering;
        float angles[4];
        // What CurrentSteerAngle reports: the input, limited to 1, times the maximum angle. It is
        // set even when no wheel takes it, so the unknown type still gives 30.
        float current;
    };
    const Case cases[] = {
        {"a steering input of 2 steers like 1", CarSteerType::FrontSteerWheels, 2, {30, 30, 7, 7}, 30},
        {"rear steering turns the rear pair the same way and leaves the front",
         CarSteerType::RearSteerWheels,
         1,
         {7, 7, 30, 30},
         30},
        {"four-wheel steering turns all four alike",
         CarSteerType::FourSteerWheels,
         -0.5f,
         {-15, -15, -15, -15},
         -15},
        {"an unknown steer type steers no wheel", static_cast<CarSteerType>(3), 1, {7, 7, 7, 7}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestVehicle v([&](game::NewCarController& m) {
            Plain(m);
            m.m_CarSteerType = c.type;
        });
        // One world step starts the model before Move is called by hand. No step runs after it, so
        // each angle below comes from the preset or from this one Move.
        v.Step();
        // The third argument is the steer angle. No case can produce 7 by steering, so a wheel
        // that still reads 7 was not written.
        v.Preset(0, 0, 7);
        v.model->Move(c.steering, 0, 0, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(v.wheels[i]->steerAngle, c.angles[i]) << "wheel " << i;
        EXPECT_FLOAT_EQ(v.model->CurrentSteerAngle(), c.current);
    }
}

// Braking needs both a speed above 5 mph and a velocity close enough to the vehicle's forward. 10
// m/s is about 22 mph, so in the backwards and 60 degree cases the direction alone turns the pedal
// into reverse.
TEST(NewCarController, BrakesAboveFiveMphForwardAndReversesOtherwise) {
    struct Case {
        const char* name;
        Vec3 velocity; // (m/s)
        float accel, footbrake;
        // Full throttle gives 400 × 0.25 = 100 on a wheel and half throttle 50; a pedal of -0.5
        // gives 0.5 × 300 = 150 backwards. The footbrake argument is negative when pressed, and
        // its size is the amount.
        float brake, motor; // on every wheel after the step (N·m)
    };
    const Case cases[] = {
        {"forward above 5 mph the pedal brakes every wheel", {0, 0, 10}, 0, -1, 500, 0},
        {"forward above 5 mph without the pedal every brake is released", {0, 0, 10}, 1, 0, 0, 100},
        {"backwards above 5 mph the pedal reverses instead", {0, 0, -10}, 0, -1, 0, -300},
        {"60 degrees off forward the pedal reverses", {8.660254f, 0, 5}, 0, -0.5f, 0, -150},
        {"at 4.9 mph the pedal reverses", {0, 0, 4.9f * kMph}, 0, -0.5f, 0, -150},
        {"slow without the pedal the brakes stay as they were", {0, 0, 1}, 0.5f, 0, 123, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestVehicle v(Plain, 4, false);
        v.Step();
        // The brake preset of 123 tells a written 0 from no write. Above 5 mph a pedal of 0 writes
        // 0 × 500 and clears it; below 5 mph the brakes are not touched and 123 remains.
        v.Preset(45, 123, 0);
        // Set after the last step and right before Move, so the physics cannot change the speed or
        // direction that the case asks for.
        v.body->SetVelocity(c.velocity);
        v.model->Move(0, c.accel, c.footbrake, 0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(v.wheels[i]->brakeTorque, c.brake) << "wheel " << i;
            EXPECT_FLOAT_EQ(v.wheels[i]->motorTorque, c.motor) << "wheel " << i;
        }
    }
}

// A handbrake of 0 writes nothing, so its release is left to other rules. The test goes through
// both: the brake branch above 5 mph, which writes even a pedal of 0, and the reverse branch at
// low speed, which needs a pressed pedal.
TEST(NewCarController, TheHandbrakeHoldsUntilABrakeStepWritesTheRearBrakes) {
    TestVehicle v(Plain, 4, false);
    v.Step();
    v.model->Move(0, 0, 0, 1);
    EXPECT_EQ(v.wheels[0]->brakeTorque, 0);
    EXPECT_EQ(v.wheels[2]->brakeTorque, kMaxFloat);
    EXPECT_EQ(v.wheels[3]->brakeTorque, kMaxFloat);
    v.model->Move(0, 0, 0, 0);
    EXPECT_EQ(v.wheels[3]->brakeTorque, kMaxFloat) << "a handbrake of 0 lowers nothing";
    // A weaker pull does replace a stronger one. Halving a float of this size is exact, hence the
    // plain comparison.
    v.model->Move(0, 0, 0, 0.5f);
    EXPECT_EQ(v.wheels[2]->brakeTorque, 0.5f * kMaxFloat);
    v.body->SetVelocity({0, 0, 10});
    v.model->Move(0, 0, 0, 0);
    for (auto* w : v.wheels)
        EXPECT_EQ(w->brakeTorque, 0) << "driving forward above 5 mph releases it";
    // Pulled again so that the standstill half has a rear torque to release.
    v.model->Move(0, 0, 0, 1);
    v.body->SetVelocity({0, 0, 0});
    v.model->Move(0, 0, -0.5f, 0);
    for (auto* w : v.wheels) {
        EXPECT_EQ(w->brakeTorque, 0) << "a brake amount at a standstill releases it and reverses";
        EXPECT_FLOAT_EQ(w->motorTorque, -150);
    }
}

// Reverse writes all wheels, drive only those its type names. Letting the pedal go runs drive with
// an accel of 0, which puts 0 on the driven wheels; nothing rewrites the others, so their -150
// stays.
TEST(NewCarController, TheUndrivenPairKeepsItsReverseTorque) {
    struct Case {
        const char* name;
        CarDriveType drive;
        float motors[4]; // after reversing at 0.5 and letting go (N·m)
    };
    const Case cases[] = {
        {"front drive: the rear pair keeps reversing", CarDriveType::FrontWheelDrive, {0, 0, -150, -150}},
        {"rear drive: the front pair keeps reversing", CarDriveType::RearWheelDrive, {-150, -150, 0, 0}},
        {"four-wheel drive: every wheel is written again", CarDriveType::FourWheelDrive, {0, 0, 0, 0}},
        {"an unknown drive type drives no wheel", static_cast<CarDriveType>(9), {-150, -150, -150, -150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestVehicle v(
            [&](game::NewCarController& m) {
                Plain(m);
                m.m_CarDriveType = c.drive;
            },
            4, false);
        v.Step();
        // The driven wheels also end at -150, so reverse must be written after the step's drive
        // torque of 0. The opposite order would leave them at 0.
        v.model->Move(0, 0, -0.5f, 0);
        for (auto* w : v.wheels)
            EXPECT_FLOAT_EQ(w->motorTorque, -150) << "reverse goes to driven and undriven wheels";
        v.model->Move(0, 0, 0, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(v.wheels[i]->motorTorque, c.motors[i]) << "wheel " << i;
    }
}

// The share is a fixed 0.25 and not one over the wheel count, so a full torque of 400 puts 600 N·m
// on six wheels together.
TEST(NewCarController, FourWheelDriveGivesSixWheelsAQuarterEach) {
    TestVehicle v(Plain, 6, false);
    v.Step();
    v.model->Move(1, 1, 0, 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(v.wheels[i]->motorTorque, 100) << "wheel " << i << ": 400 × 0.25";
    // Front and rear are fixed indices: 0 and 1 steer, 2 and 3 take the handbrake. Wheels 4 and 5
    // get drive and reverse torque but neither of these.
    const float steer[6] = {30, 30, 0, 0, 0, 0};
    const float brake[6] = {0, 0, kMaxFloat, kMaxFloat, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v.wheels[i]->steerAngle, steer[i]) << "wheel " << i;
        EXPECT_EQ(v.wheels[i]->brakeTorque, brake[i]) << "wheel " << i;
    }
    v.model->Move(0, 0, -1, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(v.wheels[i]->motorTorque, -300) << "wheel " << i;
}

// The top speed is 200 in the vehicle's own unit: 200 × 0.44704 = 89.408 m/s for mph, 200 / 3.6 =
// 55.556 m/s for km/h. A faster body has its velocity shortened to that length: (60, 0, 80) is 100
// m/s long, so x becomes 0.6 × 89.408 = 53.6448.
TEST(NewCarController, CapsTheSpeedInItsUnit) {
    struct Case {
        const char* name;
        SpeedType unit;
        Vec3 velocity, expected; // (m/s)
    };
    const Case cases[] = {
        {"200 mph holds the body at 89.408 m/s", SpeedType::MPH, {0, 0, 100}, {0, 0, 89.408f}},
        {"200 km/h holds it at 55.556 m/s", SpeedType::KPH, {0, 0, 100}, {0, 0, 55.556f}},
        {"the direction of travel is kept", SpeedType::MPH, {60, 0, 80}, {53.6448f, 0, 71.5264f}},
        {"below the cap nothing changes", SpeedType::MPH, {0, 0, 50}, {0, 0, 50}},
        {"an unknown unit caps nothing", static_cast<SpeedType>(4), {0, 0, 100}, {0, 0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestVehicle v(
            [&](game::NewCarController& m) {
                Plain(m);
                m.m_SpeedType = c.unit;
            },
            4, false);
        v.Step();
        v.body->SetVelocity(c.velocity);
        v.model->Move(0, 0, 0, 0);
        const Vec3 after = v.body->Velocity();
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(after[k], c.expected[k], 2e-3f) << "axis " << k;
    }
}

// The helper takes the yaw's difference from the one stored by the last grounded Move and turns
// the velocity by that difference times m_SteerHelper. Too large a difference gives no turn but is
// still stored, so the moveAt calls build on each other and their order matters.
TEST(NewCarController, TheSteerHelperTurnsTheVelocityWithTheYawWhileEveryWheelIsDown) {
    TestVehicle v([](game::NewCarController& m) {
        Plain(m);
        m.m_SteerHelper = 0.5f;
    });
    // 1.5 s for the vehicle to settle on its wheels; one wheel in the air would switch the helper
    // off.
    v.Step(75);
    Transform& t = v.car->GetTransform();
    // Sets the yaw and a straight 10 m/s, then runs Move with no inputs and no world step, so a
    // change in the velocity's direction comes from the helper alone.
    auto moveAt = [&](float yaw) {
        t.SetRotation(math::Euler(0, yaw, 0));
        v.body->SetVelocity({0, 0, 10});
        v.model->Move(0, 0, 0, 0);
        return v.body->Velocity();
    };
    // The expected velocity: 10 m/s turned from +z toward +x, the way a growing yaw turns. For 2
    // degrees that is about (0.349, 0, 9.994).
    auto turnedBy = [](float degrees) {
        const float r = degrees * math::kDeg2Rad;
        return Vec3(10 * std::sin(r), 0, 10 * std::cos(r));
    };
    auto expectNear = [](const Vec3& a, const Vec3& b, const char* what) {
        EXPECT_NEAR(a.x, b.x, 2e-3f) << what;
        EXPECT_NEAR(a.z, b.z, 2e-3f) << what;
    };

    expectNear(moveAt(20), turnedBy(0), "20 degrees away from the last yaw (0): no turn");
    EXPECT_NEAR(v.model->OldRotation(), 20, 1e-3f);
    expectNear(moveAt(24), turnedBy(2), "4 degrees of yaw turn the velocity by half of it");
    // Called only to store 358 as the last yaw. The next call then sees 2 - 358 = -356 and not the
    // 4 degrees turned, because the difference is not wrapped.
    moveAt(358);
    expectNear(moveAt(2), turnedBy(0), "a yaw wrapping past 360 gives no turn");
    EXPECT_NEAR(v.model->OldRotation(), 2, 1e-3f);

    v.wheels[3]->SetEnabled(false); // reads as off the ground
    expectNear(moveAt(6), turnedBy(0), "a wheel off the ground: no turn");
    EXPECT_NEAR(v.model->OldRotation(), 2, 1e-3f) << "and the old yaw is kept";
    v.wheels[3]->SetEnabled(true);
    // Gives the wheel, enabled again, a step to find the ground before the next Move asks about
    // it.
    v.Step();
    // 6 - 2 = 4 gives a turn of 2 degrees. Had the Move with the raised wheel stored 6, the
    // difference would be 0 and the velocity would stay straight.
    expectNear(moveAt(6), turnedBy(2), "the next grounded step compares against the yaw from before");
}

// With a top speed of 200 a band is 40 mph wide. Move compares the speed with the limits of the
// current gear and shifts by at most one, so after the jump from 40.1 to 170 mph three steps are
// needed to reach gear 4.
TEST(NewCarController, ShiftsOneGearPerStepInBandsOfAFifthOfTheTopSpeed) {
    TestVehicle v(Plain, 4, false);
    v.Step();
    struct Case {
        float mph;
        int gear;
    };
    // 39.9 and 40.1 lie on either side of the first limit. The last 170 and the last 30 show that
    // the gear stays once its band fits.
    const Case steps[] = {{39.9f, 0}, {40.1f, 1}, {170, 2}, {170, 3}, {170, 4}, {170, 4},
                          {30, 3},    {30, 2},    {30, 1},  {30, 0},  {30, 0}};
    int n = 0;
    for (const Case& c : steps) {
        v.body->SetVelocity({0, 0, c.mph * kMph});
        v.model->Move(0, 0, 0, 0);
        EXPECT_EQ(v.model->GearNum(), c.gear) << "step " << ++n << " at " << c.mph << " mph";
    }
}

// Revs are worked out before the gear changes. At 40.1 mph gear 0's target is limited to 1, so one
// step gives a factor of 0.1; with the shift first, gear 1's target would be only 0.1 / 40 =
// 0.0025.
TEST(NewCarController, RevsFollowTheGearFactor) {
    struct Case {
        const char* name;
        float boundary;
        std::vector<float> mph; // one step at each speed, 0.02 s each
        int gear;
        float factor, revs;
    };
    // In the last case the first step leaves gear 1 and a factor of 0.1. At 50 mph the target is
    // (50 - 40) / 40 = 0.25, so the second step gives 0.1 + 0.1 × 0.15 = 0.115.
    const Case cases[] = {
        // 20 mph of 200 is half of gear 0's band; the factor closes 5 × 0.02 of its gap per step.
        {"in gear 0 with boundary 1 the revs are the gear factor", 1, {20}, 0, 0.05f, 0.05f},
        {"the factor closes a tenth of its gap each step", 1, {20, 20}, 0, 0.095f, 0.095f},
        {"the revs come from the gear before the step's change", 1, {40.1f}, 1, 0.1f, 0.1f},
        // Gear 1: c = 1 - 0.8² = 0.36, low = 0.5 × 0.36 = 0.18, high = 0.5 + 0.5 × 0.2 = 0.6.
        {"in gear 1 the boundary shapes the range", 0.5f, {40.1f, 50}, 1, 0.115f, 0.18f + 0.42f * 0.115f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestVehicle v(
            [&](game::NewCarController& m) {
                Plain(m);
                m.m_RevRangeBoundary = c.boundary;
            },
            4, false);
        v.Step();
        for (float mph : c.mph) {
            v.body->SetVelocity({0, 0, mph * kMph});
            v.model->Move(0, 0, 0, 0);
        }
        EXPECT_EQ(v.model->GearNum(), c.gear);
        EXPECT_NEAR(v.model->GearFactor(), c.factor, 1e-5f);
        EXPECT_NEAR(v.model->Revs(), c.revs, 1e-5f);
    }
}

// The torque starts at the full torque times one minus the strength. In each Move a gripping wheel
// then adds 10 × strength, so at strength 0 neither grip nor slip changes it.
TEST(NewCarController, TractionControlStepsTheTorqueBySlip) {
    // In the air every watched wheel reads a forward slip of exactly 0.
    struct Case {
        const char* name;
        float strength;
        CarDriveType drive;
        float slipLimit;
        int steps;
        float torque;
    };
    // With the slip fixed at 0, the limit decides: 0.5 makes a watched wheel grip, -1 makes it
    // slip. Half strength gives 200 - 3 steps × 2 wheels × 5 = 170; 25 steps of 20 would be 500
    // but stop at 400.
    const Case cases[] = {
        {"full strength starts with no drive torque", 1, CarDriveType::RearWheelDrive, 0.5f, 0, 0},
        {"below the slip limit two watched wheels add 20 a step", 1, CarDriveType::RearWheelDrive, 0.5f, 1,
         20},
        {"it rises no higher than the full 400", 1, CarDriveType::RearWheelDrive, 0.5f, 25, 400},
        {"four-wheel drive watches four wheels: 40 a step", 1, CarDriveType::FourWheelDrive, 0.5f, 2, 80},
        {"front drive watches the front pair", 1, CarDriveType::FrontWheelDrive, 0.5f, 3, 60},
        {"at a limit of 0 a slip of 0 counts as slipping: no rise", 1, CarDriveType::RearWheelDrive, 0, 5, 0},
        {"half strength starts at 200 and each slipping wheel takes 5", 0.5f, CarDriveType::RearWheelDrive,
         -1, 3, 170},
        {"without traction control it starts and stays at 400", 0, CarDriveType::RearWheelDrive, -1, 5, 400},
        {"an unknown drive type watches no wheel", 1, static_cast<CarDriveType>(7), 0.5f, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestVehicle v(
            [&](game::NewCarController& m) {
                Plain(m);
                m.m_TractionControl = c.strength;
                m.m_CarDriveType = c.drive;
                m.m_SlipLimit = c.slipLimit;
            },
            4, false);
        v.Step();
        for (int i = 0; i < c.steps; ++i)
            v.model->Move(0, 0, 0, 0);
        EXPECT_FLOAT_EQ(v.model->CurrentTorque(), c.torque);
    }
}

// The 50 from the setup is replaced by the largest float when the model starts, so a handbrake
// torque set in a scene has no effect.
TEST(NewCarController, StartsWithTheCentreOfMassAndTheLargestHandbrake) {
    TestVehicle v([](game::NewCarController& m) {
        Plain(m);
        m.m_CentreOfMassOffset = {0, -0.4f, 0.2f};
        m.m_MaxHandbrakeTorque = 50;
    });
    v.Step();
    EXPECT_EQ(v.body->CenterOfMass(), Vec3(0, -0.4f, 0.2f));
    EXPECT_EQ(v.model->m_MaxHandbrakeTorque, kMaxFloat);
}

// One error is expected even where several limits are broken: a colWheels of 40 also outgrows both
// arrays, yet only the count is named. Checking therefore stops at the first fault, and the
// count's range comes before the arrays.
TEST(NewCarController, AScenePastTheModelsLimitsGetsOneErrorNamingTheField) {
    struct Case {
        const char* name;
        std::function<void(game::NewCarController&)> breakIt;
        const char* field;
    };
    const Case cases[] = {
        {"three wheels and three colliders",
         [](auto& m) {
             // Count and colliders agree here, so what fails is the minimum of four. The handbrake
             // addresses wheels 2 and 3 by index.
             m.colWheels = 3;
             m.m_WheelColliders.resize(3);
         },
         "field 'm_WheelColliders'"},
        {"six wheels and four colliders",
         [](auto& m) {
             m.colWheels = 6;
             // The meshes grow with the count so that the colliders are the only array too short.
             m.m_WheelMeshes.resize(6);
         },
         "field 'm_WheelColliders'"},
        {"fewer meshes than wheels", [](auto& m) { m.m_WheelMeshes.resize(3); }, "field 'm_WheelMeshes'"},
        {"an empty collider slot", [](auto& m) { m.m_WheelColliders[2] = {}; },
         "field 'm_WheelColliders[2]'"},
        {"an empty mesh slot", [](auto& m) { m.m_WheelMeshes[1] = {}; }, "field 'm_WheelMeshes[1]'"},
        {"a top speed of 0", [](auto& m) { m.m_Topspeed = 0; }, "field 'm_Topspeed'"},
        {"a steer helper above 1", [](auto& m) { m.m_SteerHelper = 1.5f; }, "field 'm_SteerHelper'"},
        {"a negative traction control", [](auto& m) { m.m_TractionControl = -0.1f; },
         "field 'm_TractionControl'"},
        {"more wheels than any vehicle has", [](auto& m) { m.colWheels = 40; }, "field 'colWheels'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Constructed before the vehicle, so that an error logged while it is built or started is
        // caught too.
        LogCapture log;
        TestVehicle v([&](game::NewCarController& m) {
            Plain(m);
            c.breakIt(m);
        });
        v.input->carStart = true;
        Input::SetAxis("Vertical", 1);
        // 20 steps at full throttle: an error repeated on each step would fail the count below.
        v.Step(20);
        auto errors = log.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], ::testing::HasSubstr("object 'Car', component NewCarController: " +
                                                    std::string(c.field)));
        EXPECT_FALSE(v.model->IsUsable());
        EXPECT_EQ(v.model->AccelInput(), 0) << "the model does nothing";
    }
}

TEST(NewCarController, AModelWithoutItsBodiesOrAnInputWithoutItsModelIsReported) {
    struct Case {
        const char* name;
        const char* scene;
        const char* error;
    };
    // The four collider slots refer to one wheel object, which is enough to fill them and leaves
    // the missing body as the fault. In the second scene the Cart has a Rigidbody, but the wheel
    // is a root object beside it and not a child, so it has no body to attach to.
    const Case cases[] = {
        {"a model on an object without a body",
         R"({"objects": [{"id": 1, "name": "Cart", "components": [
              {"type": "NewCarController", "m_WheelColliders": [{"ref": 2, "component": "WheelCollider"},
               {"ref": 2, "component": "WheelCollider"}, {"ref": 2, "component": "WheelCollider"},
               {"ref": 2, "component": "WheelCollider"}]}],
            "children": [{"id": 2, "name": "Wheel", "components": [{"type": "WheelCollider"}]}]}]})",
         "object 'Cart', component NewCarController: field 'm_Rigidbody': the object carries no Rigidbody; "
         "the vehicle will not move"},
        {"wheel 0 on no body",
         R"({"objects": [{"id": 1, "name": "Cart", "components": [{"type": "Rigidbody"},
              {"type": "NewCarController", "m_WheelColliders": [{"ref": 2, "component": "WheelCollider"},
               {"ref": 2, "component": "WheelCollider"}, {"ref": 2, "component": "WheelCollider"},
               {"ref": 2, "component": "WheelCollider"}]}]},
            {"id": 2, "name": "LooseWheel", "components": [{"type": "WheelCollider"}]}]})",
         "object 'Cart', component NewCarController: field 'm_WheelColliders[0]': is attached to no "
         "Rigidbody; the vehicle will not move"},
        {"an input without its model",
         R"({"objects": [{"name": "Cart", "components": [{"type": "NewCarUserControl", "carStart": true}]}]})",
         "object 'Cart', component NewCarUserControl: needs a NewCarController on the same object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registered before loading, because the scene text names its components by type.
        game::RegisterGameTypes();
        LogCapture log;
        World world;
        Physics::Install(world);
        ASSERT_TRUE(SceneFile::LoadText(world, c.scene, "cart.json"));
        world.Step(kStep);
        // A second step shows that the report is not repeated.
        world.Step(kStep);
        auto errors = log.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.error);
    }
}

} // namespace
} // namespace vehicletest
