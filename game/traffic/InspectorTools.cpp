/*
 * Keeps a limited set of cars and pedestrians around the active player by moving existing ones
 * instead of creating more. Spawn points are made ahead of time, each carrying the road it lies
 * on; at the start a sphere query finds the near ones and puts a car on each. A timer then repeats
 * the query and moves far cars to the points found. Both paths project the car's position onto the
 * road and set that place on the follower a moment later, in a coroutine.
 */
#include "game/traffic/InspectorTools.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/GameManager.h"
#include "game/traffic/NPC.h"
#include "packages/splines/SplineFollower.h"

namespace game {

using packages::splines::SplineFollower;
using packages::splines::SplineRoad;

namespace {

engine::Vec3 PlayerPosition() { return GameManager::Instance->ActivePlayer->Position(); }

// The SplineHolder must sit on the same object as the collider that the query hit.
SplineRoad& RoadOf(engine::Collider& spawn) {
    return *spawn.GetGameObject().GetComponent<SplineHolder>()->spline;
}

} // namespace

void InspectorTools::CreateSpawns() {
    engine::World& world = GetGameObject().GetWorld();
    engine::Transform& parent = *spawnParent;
    // Runs backwards because immediate destruction shortens the child list; counting up would skip
    // children.
    for (int i = parent.ChildCount() - 1; i >= 0; --i)
        world.DestroyImmediate(parent.GetChild(i).GetGameObject());
    for (const auto& handle : computers) {
        SplineRoad& road = *handle;
        for (int j = 0; j < road.PointCount(); ++j) {
            engine::GameObject& spawn =
                world.Clone(*spawnPoint, road.GetPoint(j), engine::math::kIdentity, &parent);
            // The clone gets its own road here, which RoadOf later reads to put a car on the right
            // spline.
            spawn.GetComponent<SplineHolder>()->spline = &road;
        }
    }
}

void InspectorTools::OnStart() { VehicleSpawn(); }

void InspectorTools::OnFrame() {
    timer += engine::Time::DeltaTime();
    if (timer >= frequency) {
        VehicleReorder();
        // Restarts from zero, so the overshoot is dropped: with a frequency of 5, a run at 5.02 s
        // puts the next at least 5 s later.
        timer = 0;
    }
}

void InspectorTools::VehicleSpawn() {
    std::vector<engine::Collider*> hits =
        engine::Physics::OverlapSphere(PlayerPosition(), radius, spawnLayer.bits);
    // At most one car per spawn point: with maxVehicles 20 and 12 hits, 12 cars are made.
    int n = std::min(maxVehicles, static_cast<int>(hits.size()));
    if (n < 1) return;
    engine::World& world = GetGameObject().GetWorld();
    for (int i = 0; i < n; ++i) {
        // at() throws when no templates are set, rather than reading past the list.
        const engine::GameObject& original = *Vehicles.at(
            static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(Vehicles.size()))));
        engine::Transform& at = hits[static_cast<std::size_t>(i)]->GetTransform();
        engine::GameObject& car = world.Clone(original, at.Position(), at.Rotation(), VehiclesParent.Get());
        SplineRoad& road = RoadOf(*hits[static_cast<std::size_t>(i)]);
        double percent = road.Project(car.GetTransform().Position(), 0, 1);
        auto* follower = car.GetComponent<SplineFollower>();
        follower->SetSpline(&road);
        StartTask(delayPercent(follower, static_cast<float>(percent)));
    }
}

void InspectorTools::VehicleReorder() {
    std::vector<engine::Collider*> hits =
        engine::Physics::OverlapSphere(PlayerPosition(), radius, spawnLayer.bits);
    // The index i addresses both the hits and the cars, so it must stay below both counts: 20
    // allowed, 12 hits and 8 children give 8.
    int n = std::min({maxVehicles, static_cast<int>(hits.size()), VehiclesParent->ChildCount()});
    if (n < 1) return;
    for (int i = 0; i < n; ++i) {
        engine::Transform& car = VehiclesParent->GetChild(i);
        float d = glm::length(car.Position() - PlayerPosition());
        // Cars still inside the radius stay put, and the hit with their index goes unused in this
        // run.
        if (d < radius) continue;
        // Child i goes to hit i, whatever stands there.
        engine::Collider& spawn = *hits[static_cast<std::size_t>(i)];
        // The move comes before the projection, which reads the car's new position.
        car.SetPosition(spawn.GetTransform().Position());
        SplineRoad& road = RoadOf(spawn);
        double percent = road.Project(car.Position(), 0, 1);
        auto* follower = car.GetGameObject().GetComponent<SplineFollower>();
        follower->GetGameObject().GetComponent<engine::Rigidbody>()->SetKinematic(true);
        follower->SetSpline(&road);
        StartTask(delayPercent(follower, static_cast<float>(percent)));
    }
}

// Takes a handle, not a pointer, because the car may be destroyed during the wait; it is then
// skipped.
engine::Task InspectorTools::delayPercent(engine::Handle<SplineFollower> follower, float percent) {
    co_await engine::WaitSeconds{0.25f};
    if (SplineFollower* f = follower.Get()) f->SetPercent(static_cast<double>(percent));
}

// Makes 30 random tries, then one around the player. With a range of 10, a try starts up to 10 m
// away and may snap another 10 m, hence up to 20 m. The last fallback, the player's position, need
// not lie on the mesh.
engine::Vec3 InspectorTools::GetRandomNavMeshPoint(float range) {
    engine::Vec3 player = PlayerPosition();
    engine::NavigationWorld& nav = engine::Navigation::Of(GetGameObject().GetWorld());
    for (int i = 0; i < 30; ++i)
        if (auto p = nav.SamplePosition(player + engine::Random::InsideUnitSphere() * range, range))
            return *p;
    if (auto p = nav.SamplePosition(player, range)) return *p;
    return player;
}

void InspectorTools::PedestriansReorder() {
    for (const auto& handle : pedestrians) {
        engine::Transform& pedestrian = *handle;
        float d = glm::length(PlayerPosition() - pedestrian.Position());
        engine::GameObject& g = pedestrian.GetGameObject();
        // Fleeing pedestrians are left alone, since a warp would cut their run short.
        if (d >= 50 && !g.GetComponent<NPC>()->flee) {
            g.GetComponent<engine::NavMeshAgent>()->Warp(GetRandomNavMeshPoint(49));
            g.GetComponent<Ragdoller>()->DisableRagdoll();
        }
    }
}

void RegisterInspectorTools() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddComponent<SplineHolder, engine::Behaviour>("SplineHolder").Field("spline", &SplineHolder::spline);
    r.AddComponent<InspectorTools, engine::Behaviour>("InspectorTools")
        .Field("computers", &InspectorTools::computers)
        .Field("spawnPoint", &InspectorTools::spawnPoint)
        .Field("spawnParent", &InspectorTools::spawnParent)
        .Field("VehiclesParent", &InspectorTools::VehiclesParent)
        .Field("Vehicles", &InspectorTools::Vehicles)
        .Field("maxVehicles", &InspectorTools::maxVehicles)
        .Field("frequency", &InspectorTools::frequency)
        .Field("radius", &InspectorTools::radius)
        .Field("spawnLayer", &InspectorTools::spawnLayer)
        .Field("pedestrians", &InspectorTools::pedestrians)
        .Method("PedestriansReorder", &InspectorTools::PedestriansReorder);
}

} // namespace game
