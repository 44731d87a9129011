// Traffic and pedestrians: one headless frame of the game scene as shipped (its cars and
// pedestrians running), frames of a ring town with N cars and P pedestrians (60/100, 120/200,
// 240/400) to see how the cost grows, the extra cost of one recycling run, and the navigation
// mesh build of the game scene. Run from the source folder, or with DELIVERY_SOURCE_DIR set:
//   build/default/bench/delivery-bench --benchmark_filter=Traffic

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>

#include <benchmark/benchmark.h>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/io/SceneFile.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "game/GameTypes.h"
#include "game/gameplay/GameManager.h"
#include "game/traffic/InspectorTools.h"
#include "game/traffic/NPC.h"
#include "game/traffic/Vehicle.h"
#include "packages/splines/SplineFollower.h"

using namespace engine;

namespace {

// Without the variable, paths are relative to the working directory, hence the need to start from
// the source folder.
std::filesystem::path SourceDir() {
    const char* root = std::getenv("DELIVERY_SOURCE_DIR");
    return root ? root : ".";
}

// Both world builders call this, but the static flag lets the body run once per process, so the
// game types are registered a single time however many benchmarks run.
void Quiet() {
    static bool done = false;
    if (done) return;
    done = true;
    Log::SetStandardError(false);
    game::RegisterGameTypes();
    Prefs::SetCurrent(nullptr);
}

// The game scene, loaded and run for `warmup` frames of 1/60 s.
std::unique_ptr<World> GameScene(int warmup) {
    Quiet();
    // A fixed seed restarts the random sequence for each load, so runs of the benchmark can be
    // compared.
    Random::Seed(1);
    AssetDatabase::SetRoot(SourceDir() / "assets");
    auto world = std::make_unique<World>();
    Input::Install(*world);
    Animator::Install(*world);
    Physics::Install(*world);
    LoadResult loaded = SceneFile::Replace(*world, SourceDir() / "assets/scenes/game.json");
    // A failed load ends the whole process, since timing a world without its scene would give
    // figures that mean nothing.
    if (!loaded) {
        std::fprintf(stderr, "traffic bench: %s\n", loaded.error.c_str());
        std::exit(1);
    }
    for (int i = 0; i < warmup; ++i)
        world->Step(1.0 / 60);
    return world;
}

// The 120 warm-up frames are 2 s of simulated time and stay outside the timed loop. The world is
// not reset between iterations, so the result averages successive moments of one running scene.
void BM_TrafficGameSceneFrame(benchmark::State& state) {
    auto world = GameScene(120);
    for (auto _ : state)
        world->Step(1.0 / 60);
}
BENCHMARK(BM_TrafficGameSceneFrame)->Unit(benchmark::kMicrosecond);

// Only the build is timed: the surface is looked up once beforehand, and its settings serve every
// iteration. The scene must hold a NavMeshSurface. DoNotOptimize keeps the compiler from dropping
// the unused result.
void BM_TrafficNavMeshBuildOfTheGameScene(benchmark::State& state) {
    auto world = GameScene(1);
    auto* surface = world->FindObjectOfType<NavMeshSurface>();
    for (auto _ : state)
        benchmark::DoNotOptimize(Navigation::Of(*world).Build(*world, surface->settings));
}
BENCHMARK(BM_TrafficNavMeshBuildOfTheGameScene)->Unit(benchmark::kMillisecond);

// A flat town of concentric ring roads, 10 m apart from a radius of 20 m, holding `cars` cars
// about 12 m apart and `people` pedestrians wandering near the player at the centre; the cars
// are built like the game's (kinematic root, follower, ground ray, sensor, horn).
struct RingTown {
    World world;
    // Set by the constructor before any pedestrian is made, because MakePedestrian hands it to
    // each NPC and adds to its list.
    game::InspectorTools* manager = nullptr;

    RingTown(int cars, int people, float frequency) {
        Quiet();
        Random::Seed(2);
        Input::Install(world);
        Animator::Install(world);
        Physics::Install(world);
        World::LoadScope scope(world);
        auto& floor = world.CreateObject("Floor");
        // A box 1 m thick centred at -0.5 has its top at y = 0. It reaches 130 m from the centre,
        // beyond the ring of about 100 m that 240 cars need.
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({260, 1, 260});
        auto& player = world.CreateObject("Player");
        auto& hub = world.CreateObject("Hub").AddComponent<game::GameManager>();
        // The manager component stays disabled and serves here to hold the reference to the active
        // player.
        hub.SetEnabled(false);
        hub.ActivePlayer = &player.GetTransform();
        auto& managerObject = world.CreateObject("Traffic");
        auto& carsParent = world.CreateObject("Cars", &managerObject.GetTransform());
        manager = &managerObject.AddComponent<game::InspectorTools>();
        manager->VehiclesParent = &carsParent.GetTransform();
        manager->frequency = frequency;
        manager->radius = 30; // rings beyond it hold far cars
        manager->maxVehicles = cars;
        // This must be the layer given to the spawn points below, or the mask would not match
        // them.
        manager->spawnLayer = LayerMask::Of({21});

        int placed = 0;
        // Rings are added outward until all cars are placed; each takes at least one, so the loop
        // ends. For 60 cars the first three rings take about 10, 15 and 20, and the fourth gets
        // the remaining 15, spread round its whole length.
        for (int ring = 0; placed < cars; ++ring) {
            float r = 20.0f + 10.0f * static_cast<float>(ring);
            auto& roadObject = world.CreateObject("Ring", &managerObject.GetTransform());
            auto& road = roadObject.AddComponent<packages::splines::SplineRoad>();
            std::vector<Vec3> pts;
            // One control point per 10 m of circumference, and at least 8: a radius of 20 gives
            // 125.7 / 10, cut to 12 points.
            const int n = std::max(8, static_cast<int>(2 * std::numbers::pi_v<float> * r / 10));
            for (int i = 0; i < n; ++i) {
                // The angle stops one step short of a full turn, so the first point is not
                // repeated; the closed flag joins the ends.
                float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
                pts.push_back({r * std::cos(a), 0.7f, r * std::sin(a)});
            }
            road.SetPoints(pts);
            road.closed = true;
            // A spawn point at each control point, as CreateSpawns makes them.
            for (const Vec3& p : pts) {
                auto& spawn = world.CreateObject("Spawn", &managerObject.GetTransform());
                spawn.SetLayer(21);
                spawn.GetTransform().SetPosition(p);
                auto& marker = spawn.AddComponent<SphereCollider>();
                marker.SetTrigger(true);
                spawn.AddComponent<game::SplineHolder>().spline = &road;
            }
            const int onRing = std::min(cars - placed, std::max(1, static_cast<int>(road.Length() / 12)));
            // The fraction stays below 1, so the last car does not land on the first one at the
            // seam of the closed ring.
            for (int i = 0; i < onRing; ++i, ++placed)
                MakeCar(carsParent.GetTransform(), road, static_cast<double>(i) / onRing);
        }
        // Rows of 20, 3 m apart, with x from -30 to 27. 100 people fill 5 rows (z from -30 to
        // -18), 400 fill 20 rows.
        for (int i = 0; i < people; ++i)
            MakePedestrian({static_cast<float>(i % 20) * 3 - 30, 0, static_cast<float>(i / 20) * 3 - 30});
    }

    void MakeCar(Transform& parent, packages::splines::SplineRoad& road, double fraction) {
        auto& car = world.CreateObject("Car", &parent);
        car.tag = "Vehicle";
        car.GetTransform().SetPosition(road.Evaluate(fraction));
        car.AddComponent<Rigidbody>().SetKinematic(true);
        car.AddComponent<BoxCollider>().SetSize({1.8f, 1.4f, 4.2f});
        auto& follower = car.AddComponent<packages::splines::SplineFollower>();
        follower.followSpeed = 7;
        follower.SetSpline(&road);
        auto& body = world.CreateObject("Body", &car.GetTransform());
        // The road runs at y = 0.7, half the height of the car's box, so this offset puts the body
        // at ground level.
        body.GetTransform().SetLocalPosition({0, -0.7f, 0});
        auto& ray = world.CreateObject("RayPoint", &car.GetTransform());
        ray.GetTransform().SetLocalPosition({0, 0.5f, 0});
        // A quarter turn about x points the local z axis straight down, toward the floor.
        ray.GetTransform().SetLocalEulerAngles({90, 0, 0});
        auto& honk = world.CreateObject("Honk", &car.GetTransform());
        // Switched off before the source is added, so building the car plays no horn; each later
        // activation plays it once.
        honk.SetActive(false);
        honk.AddComponent<AudioSource>().playOnEnable = true;
        auto& vehicle = car.AddComponent<game::Vehicle>();
        vehicle.autoPosition = true;
        vehicle.rayPt = &ray.GetTransform();
        vehicle.body = &body.GetTransform();
        vehicle.rayLayer = LayerMask::Of({0});
        auto& sensorObject = world.CreateObject("Sensor", &car.GetTransform());
        // The zone is 4 m long, so it spans z from 2.4 to 6.4. The car's own box ends at 2.1 and
        // stays outside it.
        sensorObject.GetTransform().SetLocalPosition({0, 0, 4.4f});
        auto& zone = sensorObject.AddComponent<BoxCollider>();
        zone.SetTrigger(true);
        zone.SetSize({2, 1.2f, 4});
        auto& sensor = sensorObject.AddComponent<game::Sensor>();
        sensor.spline = &follower;
        sensor.honk = &honk;
    }

    void MakePedestrian(const Vec3& at) {
        auto& p = world.CreateObject("Pedestrian");
        p.GetTransform().SetPosition(at);
        auto& agent = p.AddComponent<NavMeshAgent>();
        agent.speed = 1.6f;
        agent.stoppingDistance = 0.6f;
        agent.radius = 0.35f;
        p.AddComponent<Animator>();
        for (float y : {1.15f, 1.66f}) {
            auto& part = world.CreateObject("Part", &p.GetTransform());
            part.GetTransform().SetLocalPosition({0, y, 0});
            part.AddComponent<Rigidbody>().SetKinematic(true);
            part.AddComponent<BoxCollider>().SetEnabled(false);
        }
        p.AddComponent<game::NPC>().manager = manager;
        p.AddComponent<game::Ragdoller>();
        manager->pedestrians.emplace_back(&p.GetTransform());
    }
};

void BM_TrafficRingTownFrame(benchmark::State& state) {
    // With 1e9 the recycling runs are so far apart that the timed frames measure the town without
    // them.
    RingTown town(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 1e9f);
    for (int i = 0; i < 120; ++i)
        town.world.Step(1.0 / 60);
    for (auto _ : state)
        town.world.Step(1.0 / 60);
    state.counters["cars"] = static_cast<double>(state.range(0));
    state.counters["pedestrians"] = static_cast<double>(state.range(1));
}
BENCHMARK(BM_TrafficRingTownFrame)
    ->Args({60, 100})
    ->Args({120, 200})
    ->Args({240, 400})
    ->Unit(benchmark::kMicrosecond);

// The same town of 60 cars with a recycling run in every frame (frequency 0): against the
// frame above, the difference is one run (one sphere query, up to 60 distances, far cars moved).
void BM_TrafficRingTownFrameWithRecycling(benchmark::State& state) {
    // The counts must match the 60/100 row above, so that the recycling frequency is the only
    // difference between the two results.
    RingTown town(60, 100, 0);
    for (int i = 0; i < 120; ++i)
        town.world.Step(1.0 / 60);
    for (auto _ : state)
        town.world.Step(1.0 / 60);
}
BENCHMARK(BM_TrafficRingTownFrameWithRecycling)->Unit(benchmark::kMicrosecond);

} // namespace
