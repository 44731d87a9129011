#pragma once
// A four-wheeled road car on the car-physics controller, made in a few lines, for the package's
// tests and the game's.
//
// Body: 1200 kg box of 1.8 x 0.6 x 4.2 m, centre of mass 0.3 m below the box centre. Wheels:
// radius 0.35 m at (±0.8, -0.2, ±1.35) with 0.25 m of travel and the default spring
// (35000 N/m). At rest each wheel carries 1200 x 9.81 / 4 = 2943 N, compressing its spring
// 0.084 m, so the body's centre rides 0.35 + 0.25 - 0.084 + 0.2 = 0.716 m above the ground.
// Rear drive of 1600 N·m over two wheels pushes with 1600 / 0.35 = 4571 N: about 3.7 m/s²
// (the wheels' spin inertia takes a little).

#include <string>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "packages/car_physics/CarController.h"
#include "tests/testkit/Scenes.h"

namespace cartest {

inline constexpr float kCarMass = 1200;
inline constexpr float kRideHeight = 0.716f;

struct TestCar {
    engine::GameObject* object = nullptr;
    engine::Rigidbody* body = nullptr;
    packages::car_physics::CarController* controller = nullptr;
    engine::WheelCollider* wheels[4] = {}; // front left, front right, rear left, rear right
    engine::BoxCollider* collider = nullptr;

    engine::Vec3 At() const { return object->GetTransform().Position(); }
};

/// A car standing at `at` (its body's centre; the wheels reach the ground from kRideHeight).
inline TestCar MakeCar(engine::World& world, const std::string& name, const engine::Vec3& at) {
    TestCar car;
    car.object = &world.CreateObject(name);
    car.object->GetTransform().SetPosition(at);
    car.collider = &car.object->AddComponent<engine::BoxCollider>();
    car.collider->SetSize({1.8f, 0.6f, 4.2f});
    car.body = &car.object->AddComponent<engine::Rigidbody>();
    car.body->SetMass(kCarMass);
    car.controller = &car.object->AddComponent<packages::car_physics::CarController>();
    car.controller->centerOfMassOffset = {0, -0.3f, 0};
    const engine::Vec3 mounts[4] = {
        {-0.8f, -0.2f, 1.35f}, {0.8f, -0.2f, 1.35f}, {-0.8f, -0.2f, -1.35f}, {0.8f, -0.2f, -1.35f}};
    const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        auto& w = world.CreateObject(names[i], &car.object->GetTransform());
        w.GetTransform().SetLocalPosition(mounts[i]);
        car.wheels[i] = &w.AddComponent<engine::WheelCollider>();
        car.wheels[i]->radius = 0.35f;
        car.wheels[i]->suspensionDistance = 0.25f;
        car.controller->wheels.emplace_back(car.wheels[i]);
    }
    car.controller->driveType = packages::car_physics::DriveType::RearWheels;
    car.controller->motorTorque = 1600;
    car.controller->reverseTorque = 800;
    car.controller->brakeTorque = 800;
    return car;
}

/// A static floor 400 m square with its top at y = 0.
inline engine::GameObject& MakeFloor(engine::World& world) { return testkit::Floor(world, 0, {400, 1, 400}); }

} // namespace cartest
