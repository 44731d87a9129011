#pragma once
// The traffic manager: a fixed pool of traffic cars placed at the spawn points near the active
// player at the start and moved back near the player when they are far, random walkable points
// around the player for the pedestrians, and the pedestrians' recycling. SplineHolder marks a
// spawn point with the road it lies on.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/math/Math.h"
#include "packages/splines/SplineRoad.h"

namespace packages::splines {
class SplineFollower;
} // namespace packages::splines

namespace game {

/// A spawn point: the road it lies on.
class SplineHolder : public engine::Behaviour {
public:
    engine::Handle<packages::splines::SplineRoad> spline;
};

class InspectorTools : public engine::Behaviour {
public:
    // ---- designer data ----

    /// The roads whose control points CreateSpawns turns into spawn points.
    std::vector<engine::Handle<packages::splines::SplineRoad>> computers;
    /// The spawn-point template: a collider on a layer of spawnLayer and a SplineHolder.
    engine::Handle<engine::GameObject> spawnPoint;
    /// Parent of all spawn points.
    engine::Handle<engine::Transform> spawnParent;
    /// Parent of the traffic cars; its children, in order, are the cars that recycling moves.
    engine::Handle<engine::Transform> VehiclesParent;
    /// Traffic car templates, each with a spline follower and a rigid body on its root.
    std::vector<engine::Handle<engine::GameObject>> Vehicles;
    /// Most cars placed at the start, and most cars examined by one recycling run.
    int maxVehicles = 0;
    /// Seconds between recycling runs.
    float frequency = 0;
    /// Spawn search radius around the active player, and the distance at which a car is far (m).
    float radius = 0;
    /// Layers of the spawn points' colliders.
    engine::LayerMask spawnLayer{0};
    /// The scene's pedestrians (each with NPC, a navigation agent and Ragdoller).
    std::vector<engine::Handle<engine::Transform>> pedestrians;

    // ---- run time ----

    /// Seconds since the last recycling run.
    float timer = 0;

    /// Authoring command "Create Vehicle Spawn Points": empties spawnParent at once and fills it
    /// with one spawn point at every control point of every road of `computers`.
    void CreateSpawns();
    /// A walkable point near the active player (up to twice `range` m away), or the player's own
    /// position when the mesh is out of reach.
    engine::Vec3 GetRandomNavMeshPoint(float range);
    /// Warps pedestrians 50 m or more from the player that are not fleeing to a point near the
    /// player and ends their ragdoll. Nothing in the game calls it; a scene may.
    void PedestriansReorder();

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void VehicleSpawn();
    void VehicleReorder();
    engine::Task delayPercent(engine::Handle<packages::splines::SplineFollower> follower, float percent);
};

void RegisterInspectorTools();

} // namespace game
