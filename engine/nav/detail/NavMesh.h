#pragma once
// Internal to engine/nav: the Detour mesh, its query and the crowd. Included only by the
// module's own sources (the library's headers are private to the engine_nav target).

#include <cstdint>
#include <string>
#include <vector>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/nav/Navigation.h"

namespace engine {
class NavMeshAgent;
}

namespace engine::nav_detail {

/// Most agents one crowd holds.
inline constexpr int kMaxAgents = 1024;
/// Walkable polygons carry this flag: the default query filter rejects flag 0.
inline constexpr unsigned short kWalkFlag = 1;

/// Triangles in world space, three indices each.
struct Geometry {
    std::vector<float> vertices;
    std::vector<int> triangles;
    /// Solid boxes whose insides are not walkable: their footprint (x, z pairs) and height range.
    struct Solid {
        std::vector<float> footprint; // x, y, z triples (y unused), convex, counter-clockwise
        float bottom, top;
    };
    std::vector<Solid> solids;
};

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    /// Replaces the mesh (and the crowd); false with `error` set when it cannot be built.
    bool Build(const Geometry& geometry, const NavMeshBuildSettings& settings, std::string& error);
    void Clear();
    bool Ready() const { return query_ != nullptr; }

    dtNavMesh* NavMesh() const { return mesh_; }
    dtNavMeshQuery* Query() const { return query_; }
    dtCrowd* Crowd() const { return crowd_; }
    const dtQueryFilter& Filter() const { return filter_; }
    /// Changes with every build, so agents notice that their crowd slot is gone.
    std::uint32_t Serial() const { return serial_; }
    int Polygons() const { return polygons_; }

    /// Nearest polygon and point within a box of half size `extents` around `p`.
    bool Nearest(const Vec3& p, const Vec3& extents, dtPolyRef& ref, Vec3& point) const;

    /// Agents that are enabled (joined to the crowd or waiting to join).
    std::vector<Handle<NavMeshAgent>> members;
    /// The agent in each crowd slot.
    std::vector<Handle<NavMeshAgent>> slots;

private:
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    dtQueryFilter filter_;
    std::uint32_t serial_ = 0;
    int polygons_ = 0;
};

/// The world's static colliders on the layers of `layerMask`, as triangles and solid boxes.
Geometry CollectGeometry(World& world, std::uint32_t layerMask);

} // namespace engine::nav_detail
