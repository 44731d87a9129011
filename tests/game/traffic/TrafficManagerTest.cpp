#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/InspectorTools.h"
#include "packages/splines/SplineFollower.h"
#include "tests/game/traffic/TrafficTown.h"

using namespace engine;
using packages::splines::SplineFollower;
using traffictest::TownOptions;
using traffictest::TrafficTown;

namespace {

// Points along +z at x = 0, every `step` metres from z = `from`.
std::vector<Vec3> Line(int count, float from, float step) {
    std::vector<Vec3> pts;
    for (int i = 0; i < count; ++i)
        pts.push_back({0, 0, from + step * static_cast<float>(i)});
    return pts;
}

SplineFollower& FollowerOf(Transform* car) { return *car->GetGameObject().GetComponent<SplineFollower>(); }

} // namespace

TEST(CreateSpawns, MakesOneSpawnPointPerControlPointAndReplacesTheOldOnes) {
    TrafficTown town(TownOptions{.road = Line(3, 50, 10)});
    auto& second = town.world.CreateObject("Second").AddComponent<packages::splines::SplineRoad>();
    second.SetPoints({{5, 0, 60}, {5, 0, 70}});
    second.GetTransform().SetPosition({1, 0, 0}); // control points are taken in world space
    town.manager->computers.push_back(&second);
    town.world.CreateObject("Leftover", town.manager->spawnParent.Get());
    town.manager->CreateSpawns();
    const auto& spawns = town.manager->spawnParent->Children();
    ASSERT_EQ(spawns.size(), 5u);
    const Vec3 expected[] = {{0, 0, 50}, {0, 0, 60}, {0, 0, 70}, {6, 0, 60}, {6, 0, 70}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(spawns[i]->Position(), expected[i]) << "spawn point " << i;
        EXPECT_EQ(spawns[i]->Rotation(), math::kIdentity);
        auto* holder = spawns[i]->GetGameObject().GetComponent<game::SplineHolder>();
        EXPECT_EQ(holder->spline.Get(), i < 3 ? town.road : &second) << "spawn point " << i;
    }
}

TEST(VehicleSpawn, PlacesOneCarPerSpawnPointInRangeUpToTheMost) {
    struct Case {
        const char* name;
        std::vector<Vec3> road;
        int maxVehicles;
        std::vector<float> carsAt; // z of each car, in child order
    };
    const Case cases[] = {
        {"no spawn point within the radius places no car", Line(4, 30, 5), 5, {}},
        {"eight spawn points in range and at most five places five, on the first five",
         Line(8, 0, 2),
         5,
         {0, 2, 4, 6, 8}},
        {"a most of zero places nothing", Line(8, 0, 2), 0, {}},
        {"fewer spawn points than the most places one per point", Line(3, -4, 4), 5, {-4, 0, 4}},
    };
    for (const Case& c : cases) {
        TrafficTown town(TownOptions{.road = c.road, .maxVehicles = c.maxVehicles, .radius = 20});
        town.Run(1);
        auto cars = town.Cars();
        ASSERT_EQ(cars.size(), c.carsAt.size()) << c.name;
        for (std::size_t i = 0; i < cars.size(); ++i) {
            EXPECT_NEAR(cars[i]->Position().z, c.carsAt[i], 1e-4) << c.name;
            EXPECT_EQ(FollowerOf(cars[i]).spline.Get(), town.road) << c.name;
        }
        // Recycling only moves cars: none appears later.
        town.Run(60);
        EXPECT_EQ(town.Cars().size(), c.carsAt.size()) << c.name;
    }
}

TEST(VehicleSpawn, TheFractionIsSetAQuarterSecondLater) {
    // A road 0..40 m; the car's follower drives 4 m/s from the spawn point at z = 20 (fraction 0.5).
    TrafficTown town(TownOptions{.road = Line(3, 0, 20), .maxVehicles = 5, .radius = 5, .carSpeed = 4});
    town.player->GetTransform().SetPosition({0, 0, 20});
    town.Run(1, 0.05);
    ASSERT_EQ(town.Cars().size(), 1u);
    Transform* car = town.Cars()[0];
    EXPECT_NEAR(car->Position().z, 20.2, 1e-3); // one frame of driving from the spawn point
    town.Run(4, 0.05);                          // 0.2 s after the placement: not yet
    EXPECT_NEAR(car->Position().z, 21, 1e-3);
    town.Run(1, 0.05); // 0.25 s: the delayed fraction puts it back at 0.5
    EXPECT_NEAR(FollowerOf(car).Percent(), 0.5, 1e-4);
    EXPECT_NEAR(car->Position().z, 20, 1e-3);
}

TEST(VehicleReorder, MovesCarsAtOrBeyondTheRadiusToTheSpawnPointOfTheirIndex) {
    struct Case {
        const char* name;
        int spawnPoints;             // along z from 0, 2 m apart; all within the radius of 20
        int maxVehicles;             // also the number of cars placed at the start
        std::vector<Vec3> moveTo;    // where each car is put before the run (none: stays)
        std::vector<float> expected; // z of each car after the run
    };
    const float kFar = 100;
    const Case cases[] = {
        {"a car exactly at the radius is moved, one a little nearer stays",
         3,
         2,
         {{0, 0, 20}, {0, 0, 19.9f}},
         {0, 19.9f}},
        {"a far child goes to the spawn point of its index even where another car stands",
         7,
         3,
         {{0, 0, 2}, {0, 0, kFar}, {0, 0, kFar}},
         {2, 2, 4}},
        {"with only two spawn points in range only children 0 and 1 are examined", 2, 2, {}, {}},
    };
    for (const Case& c : cases) {
        TrafficTown town(TownOptions{
            .road = Line(c.spawnPoints, 0, 2), .maxVehicles = c.maxVehicles, .frequency = 1, .radius = 20});
        town.Run(6); // placement and the delayed fractions
        auto cars = town.Cars();
        ASSERT_EQ(static_cast<int>(cars.size()), c.maxVehicles) << c.name;
        for (std::size_t i = 0; i < c.moveTo.size(); ++i)
            cars[i]->SetPosition(c.moveTo[i]);
        town.Run(14); // one run at 1 s
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(cars[i]->Position().z, c.expected[i], 1e-4) << c.name << ", car " << i;
    }
}

TEST(VehicleReorder, FiveCarsAndTwoSpawnPointsInRangeExamineOnlyTheFirstTwo) {
    // Spawn points at z = 0, 2, 4, 6, 8 and all five in range at the start; then the player stands
    // at z = -8, where only the points at 0 and 2 lie within 10 m (and 0.5 m of marker).
    TrafficTown town(TownOptions{.road = Line(5, 0, 2), .maxVehicles = 5, .frequency = 1, .radius = 10});
    town.Run(6);
    auto cars = town.Cars();
    ASSERT_EQ(cars.size(), 5u);
    for (Transform* car : cars)
        car->SetPosition({0, 0, 100});
    town.player->GetTransform().SetPosition({0, 0, -8});
    town.Run(14);
    const float expected[] = {0, 2, 100, 100, 100};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(cars[i]->Position().z, expected[i], 1e-4) << "car " << i;
}

TEST(VehicleReorder, AMovedCarTurnsKinematicKeepsItsTurnAndItsHeldFollowFlag) {
    TrafficTown town(TownOptions{.road = Line(3, 0, 5), .maxVehicles = 1, .frequency = 0.5f, .radius = 20});
    town.Run(6);
    Transform* car = town.Cars()[0];
    auto* body = car->GetGameObject().GetComponent<Rigidbody>();
    body->SetKinematic(false);
    body->SetUseGravity(false);
    FollowerOf(car).follow = false; // held by its sensor
    Quat turned = math::Euler(0, 90, 0);
    car->SetPositionAndRotation({50, 0, 0}, turned);
    town.Run(5); // the run at 0.5 s; its delayed fraction comes 0.25 s later
    EXPECT_NEAR(car->Position().x, 0, 1e-4);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_LT(math::Angle(car->Rotation(), turned), 0.01f);
    EXPECT_FALSE(FollowerOf(car).follow);
}

TEST(VehicleReorder, RunsEveryFrequencySecondsAndEveryFrameAtZero) {
    struct Case {
        const char* name;
        float frequency;
        int framesBeforeMove; // frames of 0.1 s after which a car moved far is back
    };
    const Case cases[] = {
        {"a frequency of zero recycles every frame", 0, 1},
        {"a frequency of one second recycles at the first second", 1, 6},
    };
    for (const Case& c : cases) {
        TrafficTown town(
            TownOptions{.road = Line(2, 0, 5), .maxVehicles = 1, .frequency = c.frequency, .radius = 20});
        town.Run(4, 0.1); // placement and its delayed fraction
        Transform* car = town.Cars()[0];
        car->SetPosition({0, 0, 60});
        town.Run(c.framesBeforeMove - 1, 0.1);
        if (c.framesBeforeMove > 1) {
            EXPECT_NEAR(car->Position().z, 60, 1e-4) << c.name;
        }
        town.Run(1, 0.1);
        EXPECT_NEAR(car->Position().z, 0, 1e-4) << c.name;
    }
}

TEST(GetRandomNavMeshPoint, GivesAWalkablePointNearThePlayerOrThePlayerItself) {
    {
        TrafficTown town(TownOptions{.road = Line(2, 90, 5), .floor = 80});
        town.player->GetTransform().SetPosition({10, 1, -10});
        for (int i = 0; i < 20; ++i) {
            Vec3 p = town.manager->GetRandomNavMeshPoint(10);
            EXPECT_LE(glm::length(p - Vec3{10, 1, -10}), 20.0f);
            EXPECT_NEAR(p.y, 0, 0.3);
        }
    }
    {
        // The only floor is far away: the player's own position comes back.
        TrafficTown town(TownOptions{.road = Line(2, 90, 5), .floor = 0});
        auto& floor = town.world.CreateObject("FarFloor");
        floor.GetTransform().SetPosition({500, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({20, 1, 20});
        town.player->GetTransform().SetPosition({3, 1, 4});
        EXPECT_EQ(town.manager->GetRandomNavMeshPoint(10), Vec3(3, 1, 4));
    }
}
