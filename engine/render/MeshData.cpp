/*
 * Builds triangle lists for each renderer shape. BuildMesh picks a builder by shape, and the
 * builder lays out vertices around the origin; the result is then moved to the renderer's centre.
 * The primitive builders add vertices first and then join them through AddTriangle, which reads
 * their stored positions and normals to settle the winding. Triangles given by the renderer skip
 * that step and keep their own order. Vertices are repeated wherever two faces need different
 * normals.
 */
#include "engine/render/MeshData.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Positions and normals grow together, so one index serves both. The returned index is what the
// triangle helpers expect.
std::uint32_t AddVertex(MeshData& m, const Vec3& p, const Vec3& n) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    return static_cast<std::uint32_t>(m.positions.size() - 1);
}

// Adds a triangle turned so that its face normal agrees with its vertices' normals, which is
// what makes it clockwise seen from outside.
void AddTriangle(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // All three vertices must already be in the mesh, with outward normals, since the turn is
    // decided from them.
    const auto& p = m.positions;
    Vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
    Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
    // Swapping two corners reverses the face normal. A triangle with no area gives a dot product
    // of 0 and is added as it stands.
    if (glm::dot(face, n) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// The corners must run around the outline, in either direction, because the quad is split along
// the diagonal from a to c.
void AddQuad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    AddTriangle(m, a, b, c);
    AddTriangle(m, a, c, d);
}

// Rings of a sphere of radius 1 from the top pole (ring 0) to the bottom pole; `lift` moves
// the upper half up and the lower half down (a capsule), `scale` stretches each axis.
void AddRoundRings(MeshData& m, const Vec3& scale, float lift) {
    std::uint32_t first = static_cast<std::uint32_t>(m.positions.size());
    // Counts the bands between rows, not the rows. A sphere has 13 rows and 12 bands; a capsule
    // has 14 rows and 13 bands, the extra one being its straight side between the two equator
    // rows.
    int rings = kSphereRings + (lift > 0 ? 1 : 0); // a capsule repeats the equator
    int row = 0;
    for (int i = 0; i <= kSphereRings; ++i) {
        int copies = (lift > 0 && i == kSphereRings / 2) ? 2 : 1;
        for (int k = 0; k < copies; ++k, ++row) {
            float theta = kPi * static_cast<float>(i) / kSphereRings;
            // Poles get exact values because sin(kPi) in floats is not quite 0. All the vertices
            // of a pole row must coincide exactly for the comparisons below to drop the empty
            // triangles.
            bool pole = i == 0 || i == kSphereRings;
            float y = pole ? (i == 0 ? 1.0f : -1.0f) : std::cos(theta);
            float r = pole ? 0.0f : std::sin(theta);
            // The first equator copy goes up with the top half and the second goes down with the
            // bottom half.
            bool upper = i < kSphereRings / 2 || (i == kSphereRings / 2 && k == 0);
            float offset = lift > 0 ? (upper ? lift : -lift) : 0.0f;
            // The last column repeats the first at a full turn, so a row holds 25 vertices for 24
            // segments and no index has to wrap round.
            for (int j = 0; j <= kRoundSegments; ++j) {
                float phi = 2 * kPi * static_cast<float>(j) / kRoundSegments;
                Vec3 unit{r * std::sin(phi), y, r * std::cos(phi)};
                Vec3 p = unit * scale + Vec3{0, offset, 0};
                // Dividing by the scale, not multiplying, keeps normals perpendicular to a
                // stretched surface. With scale (2, 1, 1) the direction (0.71, 0.71, 0) becomes
                // (0.35, 0.71, 0) before normalizing, leaning towards the flatter side.
                Vec3 n = math::Normalized(unit / scale);
                if (n == Vec3{0, 0, 0}) n = unit;
                AddVertex(m, p, n);
            }
        }
    }
    const std::uint32_t stride = kRoundSegments + 1;
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < kRoundSegments; ++j) {
            std::uint32_t a = first + i * stride + j;
            std::uint32_t b = a + 1;
            std::uint32_t c = a + stride + 1;
            std::uint32_t d = a + stride;
            const auto& p = m.positions;
            // Skip the degenerate halves of the quads that touch a pole.
            if (p[a] != p[b]) AddTriangle(m, a, b, c);
            if (p[c] != p[d]) AddTriangle(m, a, c, d);
        }
    }
}

} // namespace

// Each of the six faces has four vertices of its own, 24 in all, so edges stay sharp.
MeshData BuildBox(const Vec3& size) {
    MeshData m;
    Vec3 h = size * 0.5f;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            Vec3 n = axes[axis] * sign;
            // The two other axes follow in cyclic order and span the face. For size (2, 4, 6) the
            // +x face has its middle at (1, 0, 0) and its first corner at (1, -2, -3).
            Vec3 u = axes[(axis + 1) % 3];
            Vec3 v = axes[(axis + 2) % 3];
            Vec3 c = n * h;
            Vec3 du = u * h, dv = v * h;
            std::uint32_t a = AddVertex(m, c - du - dv, n);
            std::uint32_t b = AddVertex(m, c + du - dv, n);
            std::uint32_t e = AddVertex(m, c + du + dv, n);
            std::uint32_t d = AddVertex(m, c - du + dv, n);
            AddQuad(m, a, b, e, d);
        }
    }
    return m;
}

MeshData BuildSphere(const Vec3& size) {
    MeshData m;
    AddRoundRings(m, size * 0.5f, 0);
    return m;
}

// The cross-section is a circle as wide as the larger of x and z, and the height is at least that
// width. Size (1, 2, 1) gives radius 0.5 and lift 0.5, putting the poles at y = 1 and -1.
MeshData BuildCapsule(const Vec3& size) {
    MeshData m;
    float r = 0.5f * std::max(size.x, size.z);
    float height = std::max(size.y, 2 * r);
    // The small minimum keeps lift above 0 even when no straight side remains, so AddRoundRings
    // still builds the capsule layout.
    AddRoundRings(m, Vec3{r, r, r}, std::max(height * 0.5f - r, 1e-4f));
    return m;
}

MeshData BuildCylinder(const Vec3& size) {
    MeshData m;
    float rx = size.x * 0.5f, rz = size.z * 0.5f, hy = size.y * 0.5f;
    // Side: a ring at the top and one at the bottom with outward normals.
    std::uint32_t side = static_cast<std::uint32_t>(m.positions.size());
    for (int j = 0; j <= kRoundSegments; ++j) {
        float phi = 2 * kPi * static_cast<float>(j) / kRoundSegments;
        Vec3 unit{std::sin(phi), 0, std::cos(phi)};
        // The normal follows the ellipse when rx and rz differ. The minimum avoids a division by
        // zero for a flat cylinder.
        Vec3 n = math::Normalized(Vec3{unit.x / std::max(rx, 1e-6f), 0, unit.z / std::max(rz, 1e-6f)});
        AddVertex(m, Vec3{unit.x * rx, hy, unit.z * rz}, n);
        AddVertex(m, Vec3{unit.x * rx, -hy, unit.z * rz}, n);
    }
    for (int j = 0; j < kRoundSegments; ++j) {
        // Top and bottom vertices alternate, so each column takes two indices. With side 0 and j =
        // 2, the quad uses tops 4 and 6 and bottoms 5 and 7.
        std::uint32_t t0 = side + 2 * j, b0 = t0 + 1, t1 = t0 + 2, b1 = t0 + 3;
        AddQuad(m, t0, t1, b1, b0);
    }
    // Caps: a fan around a centre vertex each.
    for (float sign : {1.0f, -1.0f}) {
        // Caps repeat the rim positions because their normals point along y, while those of the
        // side point outward.
        Vec3 n{0, sign, 0};
        std::uint32_t centre = AddVertex(m, Vec3{0, sign * hy, 0}, n);
        std::uint32_t rim = static_cast<std::uint32_t>(m.positions.size());
        for (int j = 0; j <= kRoundSegments; ++j) {
            float phi = 2 * kPi * static_cast<float>(j) / kRoundSegments;
            AddVertex(m, Vec3{std::sin(phi) * rx, sign * hy, std::cos(phi) * rz}, n);
        }
        for (int j = 0; j < kRoundSegments; ++j)
            AddTriangle(m, centre, rim + j, rim + j + 1);
    }
    return m;
}

// Two triangles facing up, with no underside; size.y is ignored.
MeshData BuildPlane(const Vec3& size) {
    MeshData m;
    float hx = size.x * 0.5f, hz = size.z * 0.5f;
    Vec3 up{0, 1, 0};
    std::uint32_t a = AddVertex(m, {-hx, 0, -hz}, up);
    std::uint32_t b = AddVertex(m, {-hx, 0, hz}, up);
    std::uint32_t c = AddVertex(m, {hx, 0, hz}, up);
    std::uint32_t d = AddVertex(m, {hx, 0, -hz}, up);
    AddQuad(m, a, b, c, d);
    return m;
}

MeshData BuildFromTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& triangles) {
    MeshData m;
    // Both checks finish before the first vertex is added, so bad input yields a wholly empty mesh
    // and never a partial one.
    if (triangles.size() % 3 != 0) return m;
    for (int i : triangles)
        if (i < 0 || static_cast<std::size_t>(i) >= vertices.size()) return m;
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        const Vec3& a = vertices[triangles[t]];
        const Vec3& b = vertices[triangles[t + 1]];
        const Vec3& c = vertices[triangles[t + 2]];
        // The normal comes from the given corner order, so reversing a triangle also reverses its
        // shading. One without area gets the up direction instead.
        Vec3 n = math::Normalized(glm::cross(b - a, c - a));
        if (n == Vec3{0, 0, 0}) n = math::kUp;
        // The file's winding is kept as given.
        std::uint32_t ia = AddVertex(m, a, n);
        std::uint32_t ib = AddVertex(m, b, n);
        std::uint32_t ic = AddVertex(m, c, n);
        m.indices.insert(m.indices.end(), {ia, ib, ic});
    }
    return m;
}

MeshData BuildMesh(const MeshRenderer& renderer) {
    MeshData m;
    switch (renderer.shape) {
    case MeshRenderer::Shape::Box:
        m = BuildBox(renderer.size);
        break;
    case MeshRenderer::Shape::Sphere:
        m = BuildSphere(renderer.size);
        break;
    case MeshRenderer::Shape::Capsule:
        m = BuildCapsule(renderer.size);
        break;
    case MeshRenderer::Shape::Cylinder:
        m = BuildCylinder(renderer.size);
        break;
    case MeshRenderer::Shape::Plane:
        m = BuildPlane(renderer.size);
        break;
    case MeshRenderer::Shape::Mesh:
        m = BuildFromTriangles(renderer.vertices, renderer.triangles);
        break;
    }
    // Moving the positions leaves normals and indices valid, so only the positions change. An
    // empty mesh passes through untouched.
    for (auto& p : m.positions)
        p += renderer.center;
    return m;
}

} // namespace engine
