#pragma once
// The navigation mesh of a World: built from the scene's walkable static geometry, sampled for
// the nearest walkable point, and walked by the agents of one crowd. Navigation is the facade
// over the current world's mesh; NavMeshSurface (placed in a scene) holds the build settings.
//
// The mesh is built on first use after a scene's surface is created (or, in a scene without
// one, on first use with the default settings), from every enabled, solid collider without a
// rigid body on the surface's layers. Agents move once per frame, after the frame's tasks.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

namespace engine {

class World;
class NavMeshAgent;

namespace nav_detail {
class Mesh;
} // namespace nav_detail

/// How the mesh is made; the defaults suit people about 1.8 m tall.
struct NavMeshBuildSettings {
    float cellSize = 0.3f;                 ///< horizontal voxel size (m), 0.05..5
    float cellHeight = 0.2f;               ///< vertical voxel size (m), 0.02..5
    float agentRadius = 0.4f;              ///< clearance kept from walls (m)
    float agentHeight = 1.8f;              ///< headroom needed (m)
    float agentMaxClimb = 0.4f;            ///< highest step walked up (m)
    float agentMaxSlope = 45.0f;           ///< steepest walkable slope (degrees)
    std::uint32_t layerMask = 0xffffffffu; ///< layers whose static colliders count
};

/// Build settings placed in a scene: creating one (a scene load) makes the world build its
/// mesh again on first use.
class NavMeshSurface : public Behaviour {
public:
    NavMeshBuildSettings settings;

protected:
    void OnCreate() override;
};

/// The navigation mesh and crowd of one World.
class NavigationWorld {
public:
    NavigationWorld();
    ~NavigationWorld();
    NavigationWorld(const NavigationWorld&) = delete;
    NavigationWorld& operator=(const NavigationWorld&) = delete;

    /// Builds the mesh now from the world's static colliders; false (and a warning naming the
    /// reason) when nothing walkable is found or the area is too large for the cell size.
    bool Build(World& world, const NavMeshBuildSettings& settings);
    /// Builds at the next use with these settings.
    void RequestBuild(const NavMeshBuildSettings& settings);
    /// Whether a usable mesh exists (building it first if one is due).
    bool HasMesh();
    /// Walkable polygons of the current mesh.
    int PolygonCount() const;

    /// The nearest mesh point within `maxDistance` (m, straight-line) of `position`, over all
    /// areas; nothing when there is none or no mesh.
    std::optional<Vec3> SamplePosition(const Vec3& position, float maxDistance);

    /// Internal: the mesh and crowd (engine/nav sources only).
    nav_detail::Mesh& Internal() { return *mesh_; }
    /// Internal: moves every agent by one frame (s of scaled time).
    void Update(float deltaTime);

private:
    friend class Navigation;
    void EnsureBuilt();

    World* world_ = nullptr;
    std::unique_ptr<nav_detail::Mesh> mesh_;
    NavMeshBuildSettings settings_;
    bool buildDue_ = true;
};

class Navigation {
public:
    /// Makes the world's navigation and hooks its agents into the frame; returns the existing
    /// one when already installed. Components install it on first use too.
    static NavigationWorld& Install(World& world);
    static NavigationWorld& Of(World& world) { return Install(world); }
    static NavigationWorld& Current();

    /// See NavigationWorld::SamplePosition; on the current world.
    static std::optional<Vec3> SamplePosition(const Vec3& position, float maxDistance) {
        return Current().SamplePosition(position, maxDistance);
    }
};

/// Registers NavMeshSurface and NavMeshAgent for scene files.
void RegisterNavigationTypes();

} // namespace engine
