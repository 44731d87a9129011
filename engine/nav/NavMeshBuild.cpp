// Building the mesh: the world's static solid colliders become triangles, Recast turns them
// into walkable polygons, Detour makes the mesh, its query and a fresh crowd.

#include <algorithm>
#include <cmath>
#include <memory>

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/detail/NavMesh.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"

namespace engine::nav_detail {

namespace {

// Largest grid side (cells): beyond it the build would take seconds and a single tile's
// polygon references run out.
constexpr int kMaxGridSide = 2048;
// Must not exceed Detour's DT_VERTS_PER_POLYGON, which is also 6, or dtCreateNavMeshData refuses
// the mesh.
constexpr int kVertsPerPoly = 6;

// One overload per Recast type, so that each early return in Build frees its intermediate results
// with the matching function.
struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using Owned = std::unique_ptr<T, RecastDeleter>;

// `toWorld` maps a local point to the world.
void AddBox(Geometry& g, const auto& toWorld, const Vec3& center, const Vec3& size, bool solid) {
    // Triangle indices count from the start of the whole vertex list, so the box's own corner
    // numbers are shifted by the vertices already there.
    const int base = static_cast<int>(g.vertices.size() / 3);
    Vec3 h = size * 0.5f;
    Vec3 corners[8];
    // The bits of i choose the side on x, y and z: corner 5 (bits 1 and 4) lies at +x, -y, +z. The
    // face table relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        Vec3 local = center + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        corners[i] = toWorld(local);
        g.vertices.insert(g.vertices.end(), {corners[i].x, corners[i].y, corners[i].z});
    }
    // Faces wound so that Recast sees their normals pointing out of the box.
    static const int faces[12][3] = {{0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4},
                                     {2, 6, 7}, {2, 7, 3}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
    for (const auto& f : faces)
        g.triangles.insert(g.triangles.end(), {base + f[0], base + f[1], base + f[2]});
    if (!solid) return;
    // The footprint: convex hull of the corners seen from above (monotone chain).
    std::vector<Vec2> pts;
    float bottom = corners[0].y, top = corners[0].y;
    for (const Vec3& c : corners) {
        pts.push_back({c.x, c.z});
        bottom = std::min(bottom, c.y);
        top = std::max(top, c.y);
    }
    // The chain needs the points ordered by x, then by z (held in the y of a Vec2).
    std::sort(pts.begin(), pts.end(),
              [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Room enough: the lower pass leaves at most 8 points and the upper pass adds at most 7.
    std::vector<Vec2> hull(16);
    int k = 0;
    for (const Vec2& p : pts) {
        // Dropping on zero as well removes collinear and duplicate points. An upright box has its
        // corners in coinciding pairs, so 8 points shrink to a hull of 4.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // The way back builds the other side of the hull. The last sorted point is already in, hence
    // size - 2, and `lower` keeps this pass from popping points of the finished side.
    for (int i = static_cast<int>(pts.size()) - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    // Build blocks the volume from one cell height below `bottom` to two below `top`, which leaves
    // the top face walkable. A box from 0 to 1 m with 0.25 m cells is blocked from -0.25 to 0.5.
    Geometry::Solid s{{}, bottom, top};
    // The closing point repeats the first and is left out. The y stays 0 because Recast tests the
    // footprint in x and z and takes the heights separately.
    for (int i = 0; i + 1 < k; ++i)
        s.footprint.insert(s.footprint.end(), {hull[i].x, 0.0f, hull[i].y});
    // Nine floats are three points; a box without area when seen from above has no footprint to
    // block.
    if (s.footprint.size() >= 9) g.solids.push_back(std::move(s));
}

} // namespace

// Gathers world-space triangles from active objects whose layer bit is set: a mask of binary 101
// takes layers 0 and 2. Boxes and round shapes also add a solid, while mesh colliders add
// triangles only.
Geometry CollectGeometry(World& world, std::uint32_t layerMask) {
    Geometry g;
    for (GameObject* o : world.Objects()) {
        if (!o->ActiveInHierarchy() || !((layerMask >> o->Layer()) & 1u)) continue;
        for (Collider* c : o->GetComponents<Collider>()) {
            // Triggers do not block anyone, and a collider attached to a rigidbody can move away
            // from the place where it would be baked in.
            if (!c->IsEnabled() || c->IsTrigger() || c->AttachedRigidbody()) continue;
            // Characters are colliders too, but they walk on the mesh and must not leave holes in
            // it.
            if (dynamic_cast<CharacterController*>(c)) continue;
            const Transform& t = o->GetTransform();
            if (auto* box = dynamic_cast<BoxCollider*>(c)) {
                AddBox(
                    g, [&t](const Vec3& p) { return t.TransformPoint(p); }, box->Center(), box->Size(), true);
            } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
                const int base = static_cast<int>(g.vertices.size() / 3);
                for (const Vec3& v : mesh->Vertices()) {
                    Vec3 w = t.TransformPoint(v);
                    g.vertices.insert(g.vertices.end(), {w.x, w.y, w.z});
                }
                // Either winding: each triangle is turned to face up, so that slopes decide.
                const auto& tris = mesh->Triangles();
                auto vert = [&](int i) {
                    const float* v = &g.vertices[static_cast<std::size_t>(base + i) * 3];
                    return Vec3{v[0], v[1], v[2]};
                };
                const int count = static_cast<int>(mesh->Vertices().size());
                for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
                    // A bad index would reach another collider's vertices or run past the list, so
                    // the triangle is skipped.
                    if (std::max({tris[i], tris[i + 1], tris[i + 2]}) >= count ||
                        std::min({tris[i], tris[i + 1], tris[i + 2]}) < 0)
                        continue;
                    Vec3 a = vert(tris[i]), b = vert(tris[i + 1]), c2 = vert(tris[i + 2]);
                    // For a (0,0,0), b (1,0,0), c (0,0,1) the cross product has y = -1, so the
                    // last two indices are swapped and the normal points up.
                    bool up = glm::cross(b - a, c2 - a).y >= 0;
                    g.triangles.insert(g.triangles.end(), {base + tris[i], base + tris[up ? i + 1 : i + 2],
                                                           base + tris[up ? i + 2 : i + 1]});
                }
            } else {
                // Round shapes stand as their bounding boxes.
                Aabb b = c->Bounds();
                // Bounds are already in world space, so the points pass through unchanged.
                AddBox(
                    g, [](const Vec3& p) { return p; }, b.center, b.Size(), true);
            }
        }
    }
    return g;
}

Mesh::~Mesh() { Clear(); }

// The crowd and the query refer to the mesh, so they are freed before it. The new serial makes
// every slot index held by an agent stale, which is how agents notice that their crowd is gone.
void Mesh::Clear() {
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    crowd_ = nullptr;
    query_ = nullptr;
    mesh_ = nullptr;
    polygons_ = 0;
    slots.clear();
    ++serial_;
}

// Clears the old mesh first, so a failed build leaves no mesh at all and `error` says why. The
// members are filled only near the end; until then the results live in local owners.
bool Mesh::Build(const Geometry& geometry, const NavMeshBuildSettings& s, std::string& error) {
    Clear();
    const int nv = static_cast<int>(geometry.vertices.size() / 3);
    const int nt = static_cast<int>(geometry.triangles.size() / 3);
    if (nt == 0) {
        error = "no static collider to walk on";
        return false;
    }
    const float cs = std::clamp(s.cellSize, 0.05f, 5.0f);
    const float ch = std::clamp(s.cellHeight, 0.02f, 5.0f);
    // Height and radius round up and climb rounds down, so the grid never promises more room than
    // the agent has. With 0.25 m cells, a height of 1.8 becomes 8 cells, a climb of 0.4 becomes 1
    // and a radius of 0.4 becomes 2.
    const int walkableHeight = static_cast<int>(std::ceil(std::max(s.agentHeight, ch) / ch));
    const int walkableClimb = static_cast<int>(std::floor(std::max(s.agentMaxClimb, 0.0f) / ch));
    const int walkableRadius = static_cast<int>(std::ceil(std::max(s.agentRadius, 0.0f) / cs));
    const float slope = std::clamp(s.agentMaxSlope, 0.0f, 89.0f);

    float bmin[3], bmax[3];
    rcCalcBounds(geometry.vertices.data(), nv, bmin, bmax);
    int width = 0, height = 0;
    rcCalcGridSize(bmin, bmax, cs, &width, &height);
    // Checked before the height field is allocated. At 0.25 m per cell the limit is 512 m a side.
    if (width > kMaxGridSide || height > kMaxGridSide) {
        error = "the walkable area (" + std::to_string(width) + " x " + std::to_string(height) +
                " cells) is too large for a cell size of " + std::to_string(cs) + " m";
        return false;
    }

    rcContext ctx(false);
    Owned<rcHeightfield> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, width, height, bmin, bmax, cs, ch)) {
        error = "out of memory for the height field";
        return false;
    }
    // Zero is Recast's unwalkable area; the next call marks only triangles that are flat enough.
    // Steep ones are still rasterized, so walls stand as obstacles.
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, slope, geometry.vertices.data(), nv, geometry.triangles.data(), nt,
                            areas.data());
    rcRasterizeTriangles(&ctx, geometry.vertices.data(), nv, geometry.triangles.data(), areas.data(), nt, *hf,
                         walkableClimb);
    // The order matters: this filter makes low obstacles such as kerbs walkable, and the next two
    // then take away spans beside a drop or with too little headroom, including ones just added.
    rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *hf);

    Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *hf, *chf)) {
        error = "out of memory for the compact height field";
        return false;
    }
    // Detour plans for a point, so the walkable area is drawn in by the agent's radius to keep its
    // body clear of walls.
    rcErodeWalkableArea(&ctx, walkableRadius, *chf);
    // Inside a solid box only its top can be walked on: its bottom face would otherwise leave
    // the ground under it looking open.
    for (const Geometry::Solid& solid : geometry.solids)
        rcMarkConvexPolyArea(&ctx, solid.footprint.data(), static_cast<int>(solid.footprint.size() / 3),
                             solid.bottom - ch, solid.top - 2 * ch, RC_NULL_AREA, *chf);
    // The regions grow from the distance field, so that comes first. Isolated regions under 8
    // cells are dropped and those under 20 are merged where possible: 0.5 and 1.25 square metres
    // at 0.25 m cells.
    if (!rcBuildDistanceField(&ctx, *chf) || !rcBuildRegions(&ctx, *chf, 0, 8, 20)) {
        error = "could not partition the walkable area";
        return false;
    }
    Owned<rcContourSet> contours(rcAllocContourSet());
    // Outlines may stray 1.3 cells from the true border, and border edges are split at about 12 m,
    // which is 48 cells of 0.25 m.
    if (!contours || !rcBuildContours(&ctx, *chf, 1.3f, static_cast<int>(12 / cs), *contours)) {
        error = "could not trace the walkable area's outlines";
        return false;
    }
    Owned<rcPolyMesh> poly(rcAllocPolyMesh());
    if (!poly || !rcBuildPolyMesh(&ctx, *contours, kVertsPerPoly, *poly)) {
        error = "could not make polygons";
        return false;
    }
    Owned<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    // Samples the surface every six cells and adds height detail where a polygon would be off by
    // more than one cell height.
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cs * 6, ch, *detail)) {
        error = "could not make the detail mesh";
        return false;
    }
    if (poly->npolys == 0) {
        error = "nothing walkable was found";
        return false;
    }
    // Polygons store vertex indices in 16 bits, and 0xffff is reserved to mean no vertex.
    if (poly->nverts >= 0xffff) {
        error = "too many mesh vertices for one tile";
        return false;
    }
    // Recast leaves the flags to the caller, and Detour's standard filter passes no polygon whose
    // flags are zero.
    for (int i = 0; i < poly->npolys; ++i)
        poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    // Zeroed fields mean no off-mesh connections and a single tile at position 0, 0.
    dtNavMeshCreateParams params{};
    params.verts = poly->verts;
    params.vertCount = poly->nverts;
    params.polys = poly->polys;
    params.polyAreas = poly->areas;
    params.polyFlags = poly->flags;
    params.polyCount = poly->npolys;
    params.nvp = poly->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // These three are in metres, unlike the cell counts given to Recast above.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, poly->bmin);
    rcVcopy(params.bmax, poly->bmax);
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "could not pack the mesh";
        return false;
    }
    mesh_ = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh owns the buffer once init succeeds, and Clear then frees
    // both. If init fails, the buffer still belongs to this function.
    if (!mesh_ || dtStatusFailed(mesh_->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        Clear();
        error = "could not load the mesh";
        return false;
    }
    query_ = dtAllocNavMeshQuery();
    crowd_ = dtAllocCrowd();
    // The crowd accepts agents up to twice the built radius, and its search box, which Join and
    // SetDestination scale, grows with that figure: a radius of 0.4 gives 0.8.
    if (!query_ || dtStatusFailed(query_->init(mesh_, 4096)) || !crowd_ ||
        !crowd_->init(kMaxAgents, std::max(s.agentRadius, 0.1f) * 2, mesh_)) {
        Clear();
        error = "could not set up the mesh queries";
        return false;
    }
    polygons_ = poly->npolys;
    // One entry per possible crowd index, so that an index returned by addAgent can be used here
    // directly.
    slots.assign(kMaxAgents, {});
    return true;
}

// `extents` are half sizes: 2 on y around a point at height 5 searches from 3 to 7. On failure
// `point` is left unchanged.
bool Mesh::Nearest(const Vec3& p, const Vec3& extents, dtPolyRef& ref, Vec3& point) const {
    if (!query_) return false;
    float centre[3] = {p.x, p.y, p.z}, half[3] = {extents.x, extents.y, extents.z}, out[3];
    ref = 0;
    // Detour reports success even when the box holds no polygon, and only a zero `ref` tells that
    // apart.
    if (dtStatusFailed(query_->findNearestPoly(centre, half, &filter_, &ref, out)) || ref == 0) return false;
    point = {out[0], out[1], out[2]};
    return true;
}

} // namespace engine::nav_detail
