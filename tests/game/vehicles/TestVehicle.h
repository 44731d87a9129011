#pragma once
// A vehicle on the wheel-collider model, built in code: a 1000 kg box body (2 × 0.5 × 4 m)
// with wheels of radius 0.4 m at (±0.9, -0.3, ±1.5) (a fifth and sixth at z 0), a mesh object per wheel, the
// model and its input. With a floor it stands on it; without one it hangs in the air, so every wheel reads as
// off the ground with a slip of 0.

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/GameTypes.h"
#include "game/vehicles/NewCarController.h"
#include "game/vehicles/NewCarUserControl.h"

namespace vehicletest {

using namespace engine;

/// One physics step per frame (s).
inline constexpr double kStep = 0.02;
/// Metres per second in one mile per hour.
inline constexpr float kMph = 1.0f / 2.23693629f;

struct TestVehicle {
    World world;
    GameObject* car = nullptr;
    Rigidbody* body = nullptr;
    game::NewCarController* model = nullptr;
    game::NewCarUserControl* input = nullptr;
    std::vector<WheelCollider*> wheels;
    std::vector<GameObject*> meshes;

    /// `setup` fills the model's designer data before the scene's creation hooks run.
    explicit TestVehicle(const std::function<void(game::NewCarController&)>& setup = {}, int wheelCount = 4,
                         bool floor = true) {
        game::RegisterGameTypes();
        Input::Reset();
        Input::Install(world);
        Physics::Install(world);
        World::LoadScope scope(world);
        if (floor) {
            auto& ground = world.CreateObject("Floor");
            ground.GetTransform().SetPosition({0, -0.5f, 0});
            ground.AddComponent<BoxCollider>().SetSize({400, 1, 400});
        }
        car = &world.CreateObject("Car");
        car->GetTransform().SetPosition({0, floor ? 1.0f : 50.0f, 0});
        car->AddComponent<BoxCollider>().SetSize({2, 0.5f, 4});
        body = &car->AddComponent<Rigidbody>();
        body->SetMass(1000);
        model = &car->AddComponent<game::NewCarController>();
        model->colWheels = wheelCount;
        model->m_WheelColliders.assign(static_cast<std::size_t>(std::max(wheelCount, 4)), {});
        model->m_WheelMeshes.assign(static_cast<std::size_t>(std::max(wheelCount, 4)), {});
        for (int i = 0; i < std::max(wheelCount, 4); ++i) {
            const float x = i % 2 == 0 ? -0.9f : 0.9f;
            const float z[] = {1.5f, -1.5f, 0.0f, -0.75f};
            auto& w = world.CreateObject("Wheel" + std::to_string(i), &car->GetTransform());
            w.GetTransform().SetLocalPosition({x, -0.3f, z[(i / 2) % 4]});
            auto& collider = w.AddComponent<WheelCollider>();
            collider.radius = 0.4f;
            wheels.push_back(&collider);
            model->m_WheelColliders[static_cast<std::size_t>(i)] = &collider;
            auto& mesh = world.CreateObject("Mesh" + std::to_string(i));
            meshes.push_back(&mesh);
            model->m_WheelMeshes[static_cast<std::size_t>(i)] = &mesh;
        }
        input = &car->AddComponent<game::NewCarUserControl>();
        if (setup) setup(*model);
    }
    ~TestVehicle() { Input::Reset(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world.Step(kStep);
    }
    /// Sets every wheel's torques and steer angle, to see which ones a step writes.
    void Preset(float motor, float brake, float steer) {
        for (auto* w : wheels) {
            w->motorTorque = motor;
            w->brakeTorque = brake;
            w->steerAngle = steer;
        }
    }
};

} // namespace vehicletest
