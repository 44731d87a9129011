// The road car's controller on wheel colliders: drive, brake then reverse, handbrake, steering,
// top speed, the engine and control gates, a kinematic body, readings and visual wheels.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "tests/packages/car_physics/TestCar.h"

using namespace engine;
using cartest::TestCar;

namespace {

// Feeds made-up axes and keys to a CarController and checks both the torques and angles it writes
// to its wheel colliders and the motion that results. SetUp builds a floor and a car and lets it
// settle; a test then calls Drive, sets the input and advances the world with Frames. Fifty frames
// make one simulated second, so frame counts below are really durations. Input is shared beyond
// the world, so it is reset before and after each test. Motion is checked with margins, torques
// mostly as exact values.
constexpr double kStep = 0.02; // one physics step per frame

class CarControl : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameTypes();
        Input::Reset();
        Input::Install(world);
        Physics::Install(world);
        cartest::MakeFloor(world);
        // Placed 0.05 m above its resting height, so the springs start out compressed by 0.084 -
        // 0.05 = 0.034 m and the car sinks the rest of the way.
        car = cartest::MakeCar(world, "Car", {0, cartest::kRideHeight + 0.05f, 0});
        // 60 frames are 1.2 s. Without this wait the bounce would mix into the speeds and
        // positions measured by the tests.
        Frames(60); // settle on the springs
    }
    void TearDown() override { Input::Reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step(kStep);
    }
    // Opens both gates that the controller puts before its input. Setting an axis without this
    // call leaves the car parked.
    void Drive() {
        car.controller->StartEngine();
        car.controller->canControl = true;
    }
    // Wheels are numbered front left, front right, rear left, rear right, so 2 and 3 are the
    // driven ones on this car.
    float Motor(int wheel) const { return car.wheels[wheel]->motorTorque; }
    float Brake(int wheel) const { return car.wheels[wheel]->brakeTorque; }

    World world;
    TestCar car;
};

TEST_F(CarControl, FullThrottleAcceleratesStraightAheadOnAllFourWheels) {
    Drive();
    Input::SetAxis("Vertical", 1);
    Frames(150);
    // 4571 N over 1240 kg (body and wheel spin) is 3.69 m/s²; the smoothed pedal takes 1/3 s to
    // reach the floor, costing 1/6 s: 3.69 × (3 − 0.17) = 10.4 m/s after 3 s.
    EXPECT_NEAR(car.controller->ForwardSpeed(), 10.4f, 0.5f);
    EXPECT_NEAR(car.At().x, 0, 0.05f) << "straight";
    // The y part of the up vector is the cosine of the tilt: 0.99 allows about 8 degrees.
    EXPECT_GT(car.object->GetTransform().Up().y, 0.99f) << "upright";
    EXPECT_FLOAT_EQ(Motor(2), 800) << "rear drive: 1600 N·m over two wheels";
    EXPECT_FLOAT_EQ(Motor(3), 800);
    EXPECT_FLOAT_EQ(Motor(0), 0);
    EXPECT_FLOAT_EQ(car.controller->ThrottleInput(), 1);
    for (auto* w : car.wheels)
        EXPECT_TRUE(w->IsGrounded());
    // Taken from the length of the velocity, so the reading has no sign: 10.4 m/s gives about 37
    // km/h, and reversing gives a positive number too.
    EXPECT_NEAR(car.controller->SpeedKph(), glm::length(car.body->Velocity()) * 3.6f, 1e-3f);
}

TEST_F(CarControl, InputDrivesOnlyWhileTheEngineRunsControlIsAllowedAndTheControlsAreShown) {
    struct Case {
        const char* name;
        bool engine;
        bool control;
        int controls; // 0: none set, 1: set and shown, 2: set and hidden
        bool drives;
    };
    const Case cases[] = {
        {"a running engine with control and no controls set drives", true, true, 0, true},
        {"a stopped engine gives no drive torque", false, true, 0, false},
        {"control not allowed takes no input", true, false, 0, false},
        {"shown controls let the input through", true, true, 1, true},
        {"hidden controls keep the car still", true, true, 2, false},
    };
    GameObject& controls = world.CreateObject("VehicleCanvas");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from rest: pedal released, engine stopped and 2 s of braking, so that
        // speed from the previous case cannot count as drive.
        Input::SetAxis("Vertical", 0);
        car.controller->StopEngine();
        Frames(100); // back to a standstill
        if (c.engine) car.controller->StartEngine();
        car.controller->canControl = c.control;
        car.controller->touchControls = c.controls ? &controls : nullptr;
        // With no controls set this object is inactive as well, but the controller holds a null
        // pointer, and null must not block the input.
        controls.SetActive(c.controls == 1);
        // The car is not put back between cases, so travel is measured from where this case
        // begins.
        const float z = car.At().z;
        Input::SetAxis("Vertical", 1);
        Frames(50);
        EXPECT_EQ(car.controller->TakesInput(), c.drives);
        if (c.drives) {
            EXPECT_GT(car.At().z - z, 0.5f);
            EXPECT_GT(Motor(2), 0);
        } else {
            EXPECT_NEAR(car.At().z, z, 0.01f);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(Motor(i), 0) << "wheel " << i;
                EXPECT_EQ(Brake(i), car.controller->parkingBrakeTorque) << "the brakes hold it";
            }
        }
    }
}

TEST_F(CarControl, StoppingTheEngineWhileDrivingCutsTheTorqueAtOnceAndBringsTheCarToRest) {
    Drive();
    Input::SetAxis("Vertical", 1);
    // 2 s of full throttle should give about 3.69 × (2 − 0.17) = 6.8 m/s, well over the 5 needed
    // for the stop to mean something.
    Frames(100);
    ASSERT_GT(car.controller->ForwardSpeed(), 5);
    car.controller->StopEngine();
    EXPECT_FALSE(car.controller->IsEngineRunning());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Motor(i), 0) << "no waiting for the next step";
    Frames(200);
    EXPECT_LT(car.controller->SpeedKph(), 0.2f);
}

TEST_F(CarControl, AKinematicBodyDoesNotMoveWhateverTheInput) {
    Drive();
    car.body->SetKinematic(true);
    const Vec3 at = car.At();
    Input::SetAxis("Vertical", 1);
    Input::SetAxis("Horizontal", 1);
    Frames(100);
    // Exact equality is intended: a kinematic body is not moved by forces, so there is no drift to
    // allow for.
    EXPECT_EQ(car.At(), at);
    EXPECT_GT(Motor(2), 0) << "the wheels are still told to drive";
}

TEST_F(CarControl, PullingBackBrakesFirstAndThenReverses) {
    Drive();
    Input::SetAxis("Vertical", 1);
    Frames(75);
    ASSERT_GT(car.controller->ForwardSpeed(), 3);
    Input::SetAxis("Vertical", -1);
    // The pedal moves 3 units per second, so 0.5 s takes it from 1 to about -0.5. That gives
    // roughly half braking, some 400 of the 800 N·m, while the car still rolls forward.
    Frames(25); // the smoothed pedal passes 0 after 1/3 s
    EXPECT_GT(car.controller->BrakeInput(), 0) << "moving forward, the pedal brakes";
    EXPECT_EQ(Motor(2), 0);
    EXPECT_FLOAT_EQ(Brake(0), car.controller->BrakeInput() * 800);
    const float braking = car.controller->ForwardSpeed();
    Frames(5);
    EXPECT_LT(car.controller->ForwardSpeed(), braking);
    // The axis stays at -1 throughout; the change from braking to reversing has to come from the
    // car's speed alone.
    Frames(150);
    EXPECT_LT(car.controller->ForwardSpeed(), -0.5f) << "stopped, then reversing";
    EXPECT_LT(Motor(2), 0);
    EXPECT_EQ(car.controller->BrakeInput(), 0);
    EXPECT_LE(car.controller->SpeedKph(), car.controller->topReverseSpeed + 1);
}

TEST_F(CarControl, TheHandbrakeLocksTheRearWheelsFromTheJumpKeyOrAxis) {
    struct Case {
        const char* name;
        bool key;
    };
    const Case cases[] = {{"the Jump key held", true}, {"the Jump axis pushed", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed on every pass, because the previous one ended by stopping the engine.
        Drive();
        Input::SetAxis("Vertical", 1);
        Frames(75);
        const float v0 = car.controller->ForwardSpeed();
        if (c.key)
            Input::SetKey("Jump", true);
        else
            Input::SetAxis("Jump", 1);
        // One frame must be enough: the handbrake is not eased in as the pedal is.
        Frames(1);
        EXPECT_TRUE(car.controller->HandbrakeOn());
        EXPECT_EQ(Brake(2), car.controller->handbrakeTorque);
        EXPECT_EQ(Motor(2), 0) << "the locked wheels are not driven";
        EXPECT_LT(Brake(0), car.controller->handbrakeTorque) << "the front wheels are free";
        Frames(50);
        // The throttle is still held down, so the speed has to fall by more than 2 m/s in about a
        // second against a pressed pedal.
        EXPECT_LT(car.controller->ForwardSpeed(), v0 - 2);
        // Both sources are released whichever was used, so that the second case proves the axis
        // works without the key.
        Input::SetKey("Jump", false);
        Input::SetAxis("Jump", 0);
        Input::SetAxis("Vertical", 0);
        car.controller->StopEngine();
        Frames(100);
    }
}

TEST_F(CarControl, SteeringTurnsTheFrontWheelsLessAtSpeedAndTurnsTheCar) {
    Drive();
    Input::SetAxis("Horizontal", 1);
    Frames(20);
    EXPECT_FLOAT_EQ(car.wheels[0]->steerAngle, 30) << "full angle standing still";
    EXPECT_FLOAT_EQ(car.wheels[1]->steerAngle, 30);
    EXPECT_EQ(car.wheels[2]->steerAngle, 0) << "the rear does not steer";
    Input::SetAxis("Vertical", 1);
    Frames(100);
    const float kph = car.controller->SpeedKph();
    ASSERT_GT(kph, 10);
    // 30° × lerp(1, 0.3, speed / 120 km/h), from the speed the step started with.
    EXPECT_LT(car.wheels[0]->steerAngle, 30);
    // At 24 km/h, for example, the angle is 30 × (1 − 0.7 × 24 / 120) = 25.8°. The margin of 1°
    // covers the speed gained during the last step, since the speed is read after it.
    EXPECT_NEAR(car.wheels[0]->steerAngle, 30 * (1 - 0.7f * kph / 120), 1.0f);
    const float yaw = car.object->GetTransform().EulerAngles().y;
    // The two bounds together reject a left turn, whether its yaw is given as a negative angle or
    // as one above 180.
    EXPECT_GT(yaw, 20);
    EXPECT_LT(yaw, 180) << "a right turn, clockwise from above";
    EXPECT_GT(car.object->GetTransform().Up().y, 0.95f) << "still on its wheels";
}

TEST_F(CarControl, NoDriveTorqueAtTopSpeed) {
    car.controller->topSpeed = 20;
    Drive();
    Input::SetAxis("Vertical", 1);
    // 20 km/h is 5.6 m/s, within reach in about 1.7 s at full push, so 6 s leaves time to hold it.
    // The lower bound catches torque that is cut too early, the upper one torque that is not cut.
    Frames(300);
    EXPECT_LT(car.controller->SpeedKph(), 22);
    EXPECT_GT(car.controller->SpeedKph(), 17);
}

TEST_F(CarControl, NoPedalCoastsWithTheLightDragBrake) {
    Drive();
    Input::SetAxis("Vertical", 1);
    Frames(75);
    Input::SetAxis("Vertical", 0);
    // 0.4 s is just longer than the 1/3 s the smoothed pedal needs to return to 0; checked sooner,
    // the throttle could still be on.
    Frames(20);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Brake(i), car.controller->coastBrakeTorque);
    EXPECT_GT(car.controller->ForwardSpeed(), 1) << "still rolling";
}

TEST_F(CarControl, VisualWheelsSitOnTheirColliders) {
    GameObject& model = world.CreateObject("TyreFL");
    // Models pair with wheels by index, so this one follows wheel 0. The list is shorter than the
    // four wheels, which the controller must accept.
    car.controller->wheelModels.emplace_back(&model.GetTransform());
    Frames(1);
    Vec3 pose;
    Quat turn;
    car.wheels[0]->GetWorldPose(pose, turn);
    EXPECT_EQ(model.GetTransform().Position(), pose);
    // With the floor at y = 0 the hub sits one wheel radius, 0.35 m, above it.
    EXPECT_NEAR(pose.y, 0.35f, 0.01f) << "resting on the ground";
}

TEST_F(CarControl, TheCentreOfMassIsMovedByTheOffsetAtTheFirstActivation) {
    // MakeCar asks for -0.3 m, and the world has already run 60 frames: an offset added on every
    // step would be far lower by now.
    EXPECT_NEAR(car.body->CenterOfMass().y, -0.3f, 1e-4f) << "the box's own centre is its origin";
}

} // namespace
