#pragma once
// Triangle lists for the primitive shapes and for static meshes: positions, normals and
// indices in the shape's local space, triangles clockwise seen from outside (the engine is
// left-handed, so cross(b - a, c - a) points outward).

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

struct MeshData {
    std::vector<Vec3> positions; ///< (m)
    std::vector<Vec3> normals;   ///< unit, one per position
    std::vector<std::uint32_t> indices;

    std::size_t TriangleCount() const { return indices.size() / 3; }
};

/// Segments around the round shapes (sphere, capsule, cylinder) and rings from pole to pole.
inline constexpr int kRoundSegments = 24;
inline constexpr int kSphereRings = 12;

/// The mesh a renderer draws, in its object's local space (centre and size applied). A mesh
/// with an index out of range, or a count not a multiple of three, gives an empty mesh.
MeshData BuildMesh(const MeshRenderer& renderer);

/// Unit shapes around the origin scaled to `size` (see MeshRenderer::size).
MeshData BuildBox(const Vec3& size);
MeshData BuildSphere(const Vec3& size);
MeshData BuildCapsule(const Vec3& size);
MeshData BuildCylinder(const Vec3& size);
MeshData BuildPlane(const Vec3& size);
/// Flat-shaded triangles of a vertex list (each triangle gets its own face normal).
MeshData BuildFromTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& triangles);

} // namespace engine
