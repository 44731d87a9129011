/*
 * Builds the town in the constructor as one load: the floor if wanted, the hub, switched-off
 * templates for marker and car, the road, and last the traffic manager that is wired to them.
 * Tests then advance time with Run and read the placed cars with Cars, which is empty until the
 * manager has run.
 */
#include "tests/game/traffic/TrafficTown.h"

#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameTypes.h"
#include "game/traffic/Vehicle.h"
#include "packages/splines/SplineFollower.h"

using namespace engine;

namespace traffictest {

TrafficTown::TrafficTown(const TownOptions& o) : running(game::RegisterGameTypes), world(running.GetWorld()) {
    Random::Seed(7);
    World::LoadScope scope(world);
    if (o.floor > 0) {
        auto& floor = world.CreateObject("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({o.floor, 1, o.floor});
    }
    hubtest::Options hubOptions;
    hubOptions.levels = 0;
    hubOptions.demos = 0;
    hubOptions.demoPackSeconds = 0;
    hubOptions.hubEnabled = false; // only its active player is needed
    hub = std::make_unique<hubtest::HubScene>(world, scope, hubOptions);
    player = &hub->walker->GetGameObject();
    player->tag = "Player";

    // The switched-off parent keeps both templates from running as real objects, while their own
    // active flags stay on for copies under an active parent.
    auto& templates = world.CreateObject("Templates");
    templates.SetActive(false);
    auto& spawn = world.CreateObject("Spawn", &templates.GetTransform());
    spawn.SetLayer(kSpawnLayer);
    auto& marker = spawn.AddComponent<SphereCollider>();
    marker.SetTrigger(true);
    // The marker's own size adds to the search: with a radius of 10 and the player at z = -8, a
    // point at z = 2 is 10 m away and found, one at z = 4 is 12 m away and beyond 10.5.
    marker.SetRadius(0.5f);
    spawn.AddComponent<game::SplineHolder>();

    carTemplate = &world.CreateObject("Car", &templates.GetTransform());
    carTemplate->tag = "Vehicle";
    carTemplate->AddComponent<Rigidbody>().SetKinematic(true);
    carTemplate->AddComponent<BoxCollider>().SetSize({1.8f, 1.4f, 4});
    auto& follower = carTemplate->AddComponent<packages::splines::SplineFollower>();
    follower.followSpeed = o.carSpeed;
    follower.follow = o.carSpeed > 0; // a standing car's follower would put it back on its fraction
    carTemplate->AddComponent<game::Vehicle>();

    auto& roadObject = world.CreateObject("Road");
    road = &roadObject.AddComponent<packages::splines::SplineRoad>();
    road->SetPoints(o.road);

    auto& managerObject = world.CreateObject("Traffic");
    auto& spawns = world.CreateObject("Spawns", &managerObject.GetTransform());
    auto& cars = world.CreateObject("Cars", &managerObject.GetTransform());
    manager = &managerObject.AddComponent<game::InspectorTools>();
    manager->computers = {road};
    manager->spawnPoint = &spawn;
    manager->spawnParent = &spawns.GetTransform();
    manager->VehiclesParent = &cars.GetTransform();
    manager->Vehicles = {carTemplate};
    manager->maxVehicles = o.maxVehicles;
    manager->frequency = o.frequency;
    manager->radius = o.radius;
    manager->spawnLayer = LayerMask::Of({kSpawnLayer});
    // Comes last because it needs the road, the marker template and the parent set above.
    manager->CreateSpawns();
}

std::vector<Transform*> TrafficTown::Cars() const { return manager->VehiclesParent->Children(); }

// Six frames of the default 0.05 s make 0.3 s, enough for the fraction set 0.25 s after placement.
void TrafficTown::Run(int frames, double dt) {
    for (int i = 0; i < frames; ++i)
        world.Step(dt);
}

} // namespace traffictest
