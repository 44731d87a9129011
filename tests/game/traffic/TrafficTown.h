#pragma once
// A small town for the traffic tests, in a game of its own: a floor to walk and drive on, the
// game hub (only for its active player), a traffic manager with a car template and a
// spawn-point template, built in one load so that the manager's first activation comes at the
// first frame.

#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "game/traffic/InspectorTools.h"
#include "packages/splines/SplineRoad.h"
#include "tests/testkit/Game.h"
#include "tests/testkit/game/HubScene.h"

namespace traffictest {

inline constexpr int kSpawnLayer = 20;

struct TownOptions {
    /// Control points of the one road (world, m); its spawn points are made by CreateSpawns.
    std::vector<engine::Vec3> road;
    int maxVehicles = 5;
    float frequency = 1;
    float radius = 20;
    /// Speed of the car template's follower (m/s); at 0 the follower does not follow.
    float carSpeed = 0;
    /// Floor size (m), centred on the origin, top at y = 0; 0 for none.
    float floor = 200;
};

struct TrafficTown {
    testkit::Game running;
    engine::World& world;
    std::unique_ptr<hubtest::HubScene> hub;
    /// The hub's walker, tagged "Player": its active player.
    engine::GameObject* player = nullptr;
    game::InspectorTools* manager = nullptr;
    packages::splines::SplineRoad* road = nullptr;
    engine::GameObject* carTemplate = nullptr;

    explicit TrafficTown(const TownOptions& options);
    /// The traffic cars, in child order.
    std::vector<engine::Transform*> Cars() const;
    /// Frames of `dt` seconds.
    void Run(int frames, double dt = 0.05);
};

} // namespace traffictest
