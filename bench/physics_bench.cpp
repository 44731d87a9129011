// One physics step with 200 dynamic bodies, 50 trigger zones and 20 four-wheeled bodies, through
// our layer (a World frame of one physics step) and on the bare physics library with the same
// shapes. The layer's budget: at most 1.3 times the bare step.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/BaselineScene.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace {

using namespace engine;

constexpr float kDt = 0.02f;
// One simulated second, for the bodies to drop and settle before timing; the 1500 timed steps then
// cover 30 s more.
constexpr int kWarmup = 50;

// The layout both scenes are built from.
struct Layout {
    // Ten rows of 20, 2 m apart: body 47 is column 7 of row 2, at x = -5, z = -5. The floor's top
    // is at y = 0, so bodies 0.8 m high start 0.2 m above it.
    static Vec3 BodyAt(int i) {
        return {-19.0f + 2.0f * static_cast<float>(i % 20), 0.6f, -9.0f + 2.0f * static_cast<float>(i / 20)};
    }
    // Five rows of ten. Zones 3 m wide at 4 m spacing leave 1 m gaps, so they do not overlap one
    // another, and they reach from y = 0 to 2, around the resting bodies.
    static Vec3 TriggerAt(int i) {
        return {-18.0f + 4.0f * static_cast<float>(i % 10), 1.0f, -8.0f + 4.0f * static_cast<float>(i / 10)};
    }
    // Four rows of five starting at z = 40, well clear of the bodies and zones, which end before z
    // = 10.
    static Vec3 CarAt(int i) {
        return {-80.0f + 40.0f * static_cast<float>(i % 5), 1.0f, 40.0f + 40.0f * static_cast<float>(i / 5)};
    }
    // The two mounts at positive z come first, which the steering test in BM_PhysicsStepLayer
    // relies on. At y = -0.3 they sit just under the car body, whose underside is at -0.25, so a
    // ray starts outside it.
    static constexpr std::array<Vec3, 4> kMounts{Vec3{-0.9f, -0.3f, 1.5f}, Vec3{0.9f, -0.3f, 1.5f},
                                                 Vec3{-0.9f, -0.3f, -1.5f}, Vec3{0.9f, -0.3f, -1.5f}};
};

// Counts reports, as game zones do.
class ZoneCounter final : public Behaviour {
public:
    int stays = 0;

protected:
    void OnTriggerStay(Collider&) override { ++stays; }
};

void BM_PhysicsStepLayer(benchmark::State& state) {
    World world;
    Physics::Install(world);
    auto& floor = world.CreateObject("Floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({1000, 1, 1000});
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 200; ++i) {
        auto& g = world.CreateObject("Body");
        g.GetTransform().SetPosition(Layout::BodyAt(i));
        // Even indices are boxes and odd ones spheres, in the same order as in BM_PhysicsStepBare;
        // change both together or the comparison loses its meaning.
        if (i % 2 == 0)
            g.AddComponent<BoxCollider>().SetSize({0.8f, 0.8f, 0.8f});
        else
            g.AddComponent<SphereCollider>().SetRadius(0.4f);
        bodies.push_back(&g.AddComponent<Rigidbody>());
    }
    std::vector<ZoneCounter*> zones;
    for (int i = 0; i < 50; ++i) {
        auto& g = world.CreateObject("Zone");
        g.GetTransform().SetPosition(Layout::TriggerAt(i));
        auto& box = g.AddComponent<BoxCollider>();
        box.SetSize({3, 2, 3});
        box.SetTrigger(true);
        zones.push_back(&g.AddComponent<ZoneCounter>());
    }
    for (int i = 0; i < 20; ++i) {
        auto& car = world.CreateObject("Car");
        car.GetTransform().SetPosition(Layout::CarAt(i));
        car.AddComponent<BoxCollider>().SetSize({2, 0.5f, 4});
        auto& rb = car.AddComponent<Rigidbody>();
        rb.SetMass(1000);
        // The counterpart of the linear damping that BaselineScene::AddVehicle sets.
        rb.SetDrag(0.5f);
        for (int w = 0; w < 4; ++w) {
            auto& wheel = world.CreateObject("Wheel", &car.GetTransform());
            wheel.GetTransform().SetLocalPosition(Layout::kMounts[static_cast<std::size_t>(w)]);
            auto& wc = wheel.AddComponent<WheelCollider>();
            wc.radius = 0.4f;
            // Torque 100 over radius 0.4 is 250 N per wheel, or 1000 N for four, the drive given
            // to the bare scene's cars.
            wc.motorTorque = 100;
            // Just the first two mounts steer.
            wc.steerAngle = w < 2 ? 10.0f : 0.0f;
        }
        bodies.push_back(&rb);
    }
    for (int i = 0; i < kWarmup; ++i)
        world.Step(kDt);
    for (auto _ : state) {
        // Resting bodies would fall asleep and make later steps cheaper. Waking them keeps the
        // load steady, and its cost is timed here as WakeAll is in the bare run.
        for (Rigidbody* b : bodies)
            b->WakeUp();
        world.Step(kDt);
    }
    int stays = 0;
    for (ZoneCounter* z : zones)
        stays += z->stays;
    // The zones have been counting since the warm-up, so its steps belong in the divisor: 1500 +
    // 50 = 1550.
    state.counters["stays/step"] =
        static_cast<double>(stays) / static_cast<double>(state.iterations() + kWarmup);
}

void BM_PhysicsStepBare(benchmark::State& state) {
    bench::BaselineScene scene;
    scene.AddStaticBox({0, -0.5f, 0}, {1000, 1, 1000});
    for (int i = 0; i < 200; ++i) {
        if (i % 2 == 0)
            scene.AddBox(Layout::BodyAt(i), {0.8f, 0.8f, 0.8f}, 1);
        else
            scene.AddSphere(Layout::BodyAt(i), 0.4f, 1);
    }
    for (int i = 0; i < 50; ++i)
        scene.AddTriggerBox(Layout::TriggerAt(i), {3, 2, 3});
    // Size, mass, mounts and wheel radius repeat the layer's cars; the last four numbers are
    // travel, spring, damper and total drive.
    for (int i = 0; i < 20; ++i)
        scene.AddVehicle(Layout::CarAt(i), {2, 0.5f, 4}, 1000, Layout::kMounts, 0.4f, 0.3f, 35000, 4500,
                         1000);
    for (int i = 0; i < kWarmup; ++i)
        scene.Step(kDt);
    for (auto _ : state) {
        scene.WakeAll();
        scene.Step(kDt);
    }
}

// Fixed counts, so that both runs cover the same stretch of simulated time.
BENCHMARK(BM_PhysicsStepLayer)->Iterations(1500)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepBare)->Iterations(1500)->Repetitions(3)->Unit(benchmark::kMicrosecond);

} // namespace
