// A four-wheel body: suspension, drive, brakes, steering, persistence of inputs, airborne wheels.
//
// The car: a 1000 kg box body (2 × 0.5 × 4 m) with wheels of radius 0.4 m and 20 kg at
// (±0.9, -0.3, ±1.5), suspension travel 0.3 m, spring 35000 N/m, damper 4500 N·s/m.
// Each wheel's spin inertia is 0.5 × 20 × 0.4² = 1.6 kg·m². At rest each wheel carries
// 1000 × 9.81 / 4 = 2452.5 N, compressing the spring by 2452.5 / 35000 = 0.0701 m.
// Rolling without slip, torque T per wheel accelerates the car by 4 T / r / (m + 4 I / r²)
// = 4 T / 0.4 / 1040.

#include <cmath>
#include <functional>

#include "tests/engine/physics/Fixture.h"
#include "tests/testkit/Scenes.h"

namespace physics_test {
namespace {

constexpr float kMass = 1000;
constexpr float kRadius = 0.4f;
constexpr float kEffectiveMass = kMass + 4 * 1.6f / (kRadius * kRadius); // 1040 kg

// A floor and the car, in a world of their own.
struct Car {
    World world;
    PhysicsWorld& physics = Physics::Install(world);
    GameObject* car = nullptr;
    Rigidbody* body = nullptr;
    WheelCollider* wheels[4] = {}; // front left, front right, rear left, rear right

    explicit Car(float height = 1.0f) {
        testkit::Floor(world, 0, {400, 1, 400});
        car = &world.CreateObject("Car");
        car->GetTransform().SetPosition({0, height, 0});
        car->AddComponent<BoxCollider>().SetSize({2, 0.5f, 4});
        body = &car->AddComponent<Rigidbody>();
        body->SetMass(kMass);
        const Vec3 at[4] = {
            {-0.9f, -0.3f, 1.5f}, {0.9f, -0.3f, 1.5f}, {-0.9f, -0.3f, -1.5f}, {0.9f, -0.3f, -1.5f}};
        for (int i = 0; i < 4; ++i) {
            auto& w = world.CreateObject("Wheel" + std::to_string(i), &car->GetTransform());
            w.GetTransform().SetLocalPosition(at[i]);
            wheels[i] = &w.AddComponent<WheelCollider>();
            wheels[i]->radius = kRadius;
        }
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world.Step(kStep);
    }
    void Settle() { Step(75); }
    void Motor(float torque) {
        for (auto* w : wheels)
            w->motorTorque = torque;
    }
    void Brake(float torque) {
        for (auto* w : wheels)
            w->brakeTorque = torque;
    }
    float Speed() const { return glm::length(body->Velocity()); }
    Vec3 At() const { return car->GetTransform().Position(); }
};

TEST(WheelTest, TheSuspensionCarriesTheBodyAtTheSpringsCompression) {
    Car f;
    f.Settle();
    auto At = [&] { return f.At(); };
    auto& wheels = f.wheels;
    Rigidbody* body = f.body;
    // Full extension puts the body at 1.0 m; the springs give 0.0701 m.
    EXPECT_NEAR(At().y, 1.0f - 0.0701f, 0.005f);
    for (auto* w : wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_NEAR(hit.force, 2452.5f, 50);
        EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
        EXPECT_NEAR(hit.point.y, 0, 1e-3f);
        EXPECT_EQ(hit.collider->GetGameObject().name, "Floor");
        EXPECT_NEAR(hit.forwardSlip, 0, 0.01f);
        Vec3 pos;
        Quat rot;
        w->GetWorldPose(pos, rot);
        EXPECT_NEAR(pos.y, kRadius, 0.005f) << "the visual wheel sits on the ground";
        EXPECT_EQ(w->AttachedRigidbody(), body);
    }
}

TEST(WheelTest, MotorTorqueDrivesForwardAndKeepsDriving) {
    struct Case {
        const char* name;
        float torque;
        float expectedSpeedAfter2s; // 2 × 4 T / 0.4 / 1040 (m/s)
    };
    const Case cases[] = {
        {"200 N·m per wheel gives 1.92 m/s² forward", 200, 2 * 4 * 200 / kRadius / kEffectiveMass},
        {"-150 N·m per wheel drives backward at 1.44 m/s²", -150, 2 * 4 * -150 / kRadius / kEffectiveMass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car f;
        f.Settle();
        const float z0 = f.At().z;
        f.Motor(c.torque);
        f.Step(100);
        EXPECT_NEAR(f.body->Velocity().z, c.expectedSpeedAfter2s, std::fabs(c.expectedSpeedAfter2s) * 0.1f);
        EXPECT_NEAR(f.At().x, 0, 0.05f) << "straight ahead";
        EXPECT_NEAR(f.At().z - z0, c.expectedSpeedAfter2s, std::fabs(c.expectedSpeedAfter2s) * 0.15f)
            << "half a t²: distance after 2 s equals the speed in number";
        const float speed2 = f.body->Velocity().z;
        f.Step(50);
        EXPECT_EQ(f.wheels[0]->motorTorque, c.torque) << "the torque stays until written again";
        EXPECT_NEAR(f.body->Velocity().z, speed2 * 1.5f, std::fabs(speed2) * 0.1f)
            << "and keeps accelerating";
        WheelHit hit;
        ASSERT_TRUE(f.wheels[2]->GetGroundHit(hit));
        EXPECT_NEAR(f.wheels[2]->Rpm(), f.body->Velocity().z / kRadius * 60 / 6.2831853f, 2)
            << "a rolling wheel turns at v / r";
        EXPECT_NEAR(hit.forwardDir.z, 1, 1e-3f);
    }
}

TEST(WheelTest, BrakeTorqueStopsTheCarAndHoldsIt) {
    Car f;
    f.Settle();
    f.Motor(300);
    f.Step(50);
    const float v0 = f.body->Velocity().z;
    ASSERT_GT(v0, 2.5f);
    f.Motor(0);
    f.Brake(500);
    const float z0 = f.At().z;
    // 4 × 500 / 0.4 / 1040 = 4.81 m/s²: stops within v0 / 4.81 s after v0² / 9.62 m.
    f.Step(100);
    EXPECT_LT(f.Speed(), 0.05f);
    EXPECT_NEAR(f.At().z - z0, v0 * v0 / (2 * 4 * 500 / kRadius / kEffectiveMass), 0.25f);
    const float zStopped = f.At().z;
    f.Step(50);
    EXPECT_NEAR(f.At().z, zStopped, 0.01f) << "the brake holds";
    EXPECT_EQ(f.wheels[1]->brakeTorque, 500);
}

TEST(WheelTest, AHugeHandbrakeLocksTheWheelsWithoutBlowingUp) {
    Car f;
    f.Settle();
    f.Motor(300);
    f.Step(50);
    f.Motor(0);
    for (auto* w : {f.wheels[2], f.wheels[3]})
        w->brakeTorque = 3.40282347e38f;
    f.Step(150);
    EXPECT_TRUE(std::isfinite(f.At().z));
    EXPECT_LT(f.Speed(), 0.05f);
    EXPECT_EQ(f.wheels[2]->Rpm(), 0);
    WheelHit hit;
    ASSERT_TRUE(f.wheels[2]->GetGroundHit(hit));
    EXPECT_TRUE(std::isfinite(hit.forwardSlip));
}

TEST(WheelTest, PositiveSteerTurnsRight) {
    struct Case {
        const char* name;
        float steer;
        bool turnsRight;
    };
    const Case cases[] = {
        {"steering +20 degrees turns clockwise seen from above, toward +x", 20, true},
        {"steering -20 degrees turns toward -x", -20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car f;
        f.Settle();
        f.Motor(200);
        f.wheels[0]->steerAngle = c.steer;
        f.wheels[1]->steerAngle = c.steer;
        f.Step(150);
        const float yaw = f.car->GetTransform().EulerAngles().y; // 0..360
        const Vec3 v = f.body->Velocity();
        if (c.turnsRight) {
            EXPECT_GT(yaw, 5);
            EXPECT_LT(yaw, 180);
            EXPECT_GT(f.At().x, 0.5f);
            EXPECT_GT(v.x, 0.2f);
        } else {
            EXPECT_GT(yaw, 180);
            EXPECT_LT(yaw, 355);
            EXPECT_LT(f.At().x, -0.5f);
            EXPECT_LT(v.x, -0.2f);
        }
        EXPECT_EQ(f.wheels[0]->steerAngle, c.steer);
        Vec3 pos;
        Quat rot;
        f.wheels[0]->GetWorldPose(pos, rot);
        // The axle (local x) is untouched by the spin and turned by the steer angle.
        EXPECT_NEAR(math::Angle(rot * math::kRight, f.car->GetTransform().Right()), std::fabs(c.steer), 0.5f);
    }
}

TEST(WheelTest, AnAirborneWheelReportsAZeroNormal) {
    Car f(10);
    f.Step(1);
    for (auto* w : f.wheels) {
        WheelHit hit;
        EXPECT_FALSE(w->GetGroundHit(hit));
        EXPECT_EQ(hit.normal, Vec3(0, 0, 0));
        EXPECT_FALSE(w->IsGrounded());
        Vec3 pos;
        Quat rot;
        w->GetWorldPose(pos, rot);
        EXPECT_NEAR(pos.y, f.At().y - 0.3f - 0.3f, 1e-3f) << "hanging at full travel";
    }
    f.wheels[0]->motorTorque = 100;
    f.Step(10);
    EXPECT_GT(f.wheels[0]->Rpm(), 0) << "a free wheel spins up from its motor";
    f.Step(60);
    WheelHit hit;
    EXPECT_TRUE(f.wheels[0]->GetGroundHit(hit)) << "after the fall it touches the ground";
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
}

// A parked car falls asleep; its wheels then cast nothing and keep the contact they had, until
// the body wakes. The floor taken away under the sleeping car shows which of the two happened.
TEST(WheelTest, ASleepingCarsWheelsKeepTheirContactUntilTheBodyWakes) {
    struct Case {
        const char* name;
        std::function<void(Car&)> wake;
    };
    const Case cases[] = {
        {"an impulse wakes it",
         [](Car& f) {
             f.body->AddForce({0, 0, 1}, ForceMode::Impulse);
         }},
        {"waking it by hand", [](Car& f) { f.body->WakeUp(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car f;
        f.Step(250); // settled, then two seconds at rest
        ASSERT_TRUE(f.body->IsSleeping());
        f.world.FindObject("Floor")->GetTransform().SetPosition({0, -20, 0});
        f.Step(5);
        EXPECT_TRUE(f.body->IsSleeping()) << "moving a static collider wakes nothing";
        for (auto* w : f.wheels) {
            WheelHit hit;
            ASSERT_TRUE(w->GetGroundHit(hit)) << "the last contact is kept";
            EXPECT_NEAR(hit.force, 2452.5f, 50);
            EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
            EXPECT_EQ(w->Rpm(), 0);
        }
        c.wake(f);
        f.Step(1);
        EXPECT_FALSE(f.body->IsSleeping());
        for (auto* w : f.wheels) {
            WheelHit hit;
            EXPECT_FALSE(w->GetGroundHit(hit)) << "awake, the wheels look again and find no ground";
            EXPECT_EQ(hit.normal, Vec3(0, 0, 0));
        }
    }
}

TEST(WheelTest, AWheelMovedUnderAnotherBodyBelongsToItFromTheNextStep) {
    Car f;
    f.Step(1);
    auto& other = f.world.CreateObject("Other");
    other.GetTransform().SetPosition({20, 10, 0});
    other.GetTransform().SetEulerAngles({0, 0, 90}); // its up is world -x
    other.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    other.AddComponent<Rigidbody>().SetUseGravity(false);
    f.Step(1);
    WheelCollider& w = *f.wheels[0];
    w.GetTransform().SetParent(&other.GetTransform(), false);
    w.GetTransform().SetLocalPosition({0, 0, 0});
    f.Step(1);
    EXPECT_EQ(w.AttachedRigidbody(), other.GetComponent<Rigidbody>());
    Vec3 pos;
    Quat rot;
    w.GetWorldPose(pos, rot);
    // In the air, hanging the full travel (0.3 m) along the new body's down: world +x.
    EXPECT_NEAR(pos.x, 20.3f, 1e-3f);
    EXPECT_NEAR(pos.y, 10, 1e-3f);
}

TEST(WheelTest, AMotorTorqueOnASleepingCarWakesItAndDrives) {
    Car f;
    f.Step(250);
    ASSERT_TRUE(f.body->IsSleeping());
    f.Motor(200);
    f.Step(50); // 1 s at 1.92 m/s²
    EXPECT_FALSE(f.body->IsSleeping());
    EXPECT_NEAR(f.body->Velocity().z, 4 * 200 / kRadius / kEffectiveMass, 0.15f);
}

} // namespace
} // namespace physics_test
