// Primitive shapes and static meshes: counts, extents, winding and normals.

#include <memory>

#include <gtest/gtest.h>

#include "engine/render/MeshData.h"

namespace {

using engine::MeshData;
using engine::MeshRenderer;
using engine::Vec3;

// Builds meshes from MeshRenderer settings and checks the arrays that come out: positions, one
// normal for each position, and indices read three at a time. Renderer prepares the input,
// BoundsOf measures the result, and the rows of kShapes drive the tests that apply to all
// primitives, so a new shape needs a row there to be covered. Meshes given as explicit vertices
// and triangles have their own tests, including input that must be refused.
struct Bounds {
    Vec3 lo, hi;
};

Bounds BoundsOf(const MeshData& m) {
    // Starts inside out so that the first vertex sets both corners. A mesh without vertices keeps
    // lo at 1e9 and hi at -1e9, which fails any extent check.
    Bounds b{Vec3(1e9f), Vec3(-1e9f)};
    for (const auto& p : m.positions) {
        b.lo = glm::min(b.lo, p);
        b.hi = glm::max(b.hi, p);
    }
    return b;
}

std::unique_ptr<MeshRenderer> Renderer(MeshRenderer::Shape shape, Vec3 size, Vec3 center = {0, 0, 0}) {
    auto r = std::make_unique<MeshRenderer>();
    r->shape = shape;
    r->size = size;
    r->center = center;
    return r;
}

struct ShapeCase {
    const char* name;
    MeshRenderer::Shape shape;
    Vec3 size;
    std::size_t vertices;
    // For the capsule, 13 bands of 24 quads make 624 triangles, and 48 collapsed halves leave 576.
    // The cylinder has 48 on its side and 24 on each cap, together 96.
    std::size_t triangles;
    // Half the size on each axis, except that a plane has no height: size {10, 1, 4} gives {5, 0,
    // 2}.
    Vec3 halfExtent; // bounds are ±this around the centre
};

// Counts: a box has 4 corners per face; a sphere 13 rings of 25 (the seam repeats) and 12 × 24 quads
// less the 24 + 24 halves that collapse at the poles; a capsule repeats the equator ring (14 × 25)
// for a 13th band; a cylinder has 2 × 25 side vertices and a centre plus 25 rim vertices per cap.
const ShapeCase kShapes[] = {
    {"box", MeshRenderer::Shape::Box, {2, 4, 6}, 24, 12, {1, 2, 3}},
    {"sphere", MeshRenderer::Shape::Sphere, {2, 2, 2}, 325, 528, {1, 1, 1}},
    {"capsule", MeshRenderer::Shape::Capsule, {1, 3, 1}, 350, 576, {0.5f, 1.5f, 0.5f}},
    {"cylinder", MeshRenderer::Shape::Cylinder, {2, 2, 2}, 102, 96, {1, 1, 1}},
    {"plane", MeshRenderer::Shape::Plane, {10, 1, 4}, 4, 2, {5, 0, 2}},
};

TEST(MeshData, EachPrimitiveHasItsCountsAndFillsItsSize) {
    for (const auto& c : kShapes) {
        SCOPED_TRACE(c.name);
        // The temporary renderer lives until the end of this statement, which is enough because
        // the mesh is returned by value.
        MeshData m = engine::BuildMesh(*Renderer(c.shape, c.size));
        EXPECT_EQ(m.positions.size(), c.vertices);
        EXPECT_EQ(m.normals.size(), c.vertices);
        EXPECT_EQ(m.TriangleCount(), c.triangles);
        Bounds b = BoundsOf(m);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(b.lo[axis], -c.halfExtent[axis], 1e-5f) << "axis " << axis;
            EXPECT_NEAR(b.hi[axis], c.halfExtent[axis], 1e-5f) << "axis " << axis;
        }
    }
}

TEST(MeshData, EveryTriangleIsClockwiseSeenFromOutsideWithUnitNormals) {
    for (const auto& c : kShapes) {
        SCOPED_TRACE(c.name);
        MeshData m = engine::BuildMesh(*Renderer(c.shape, c.size));
        for (const auto& n : m.normals)
            ASSERT_NEAR(glm::length(n), 1.0f, 1e-5f);
        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            const Vec3& a = m.positions[m.indices[t]];
            const Vec3& b = m.positions[m.indices[t + 1]];
            const Vec3& d = m.positions[m.indices[t + 2]];
            Vec3 face = glm::cross(b - a, d - a);
            // The other shapes are convex and centred on the origin, so a triangle's midpoint
            // already points outward. A plane contains the origin, which would make that dot
            // product 0, so it uses straight up instead.
            Vec3 outward = c.shape == MeshRenderer::Shape::Plane ? Vec3{0, 1, 0} : (a + b + d) / 3.0f;
            // Being strictly greater than zero also rejects triangles without area, whose cross
            // product is zero, such as collapsed ones left in at a pole.
            ASSERT_GT(glm::dot(face, outward), 0.0f) << "triangle " << t / 3;
        }
    }
}

TEST(MeshData, SphereVerticesLieOnTheSphereAndNormalsPointAway) {
    MeshData m = engine::BuildSphere({2, 2, 2});
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        EXPECT_NEAR(glm::length(m.positions[i]), 1.0f, 1e-5f);
        // With radius 1 the position is itself a unit vector, so a dot product of 1 means that the
        // normal points the same way.
        EXPECT_NEAR(glm::dot(m.normals[i], m.positions[i]), 1.0f, 1e-5f);
    }
}

TEST(MeshData, TheCentreMovesTheShape) {
    MeshData m = engine::BuildMesh(*Renderer(MeshRenderer::Shape::Box, {1, 1, 1}, {1, 2, 3}));
    Bounds b = BoundsOf(m);
    // Exact comparison works because halves have exact float values: centre {1, 2, 3} minus 0.5 is
    // {0.5, 1.5, 2.5}.
    EXPECT_EQ(b.lo, (Vec3{0.5f, 1.5f, 2.5f}));
    EXPECT_EQ(b.hi, (Vec3{1.5f, 2.5f, 3.5f}));
}

TEST(MeshData, AStaticMeshKeepsItsWindingWithFaceNormals) {
    // Two triangles of a unit square on the ground, clockwise seen from above:
    // cross((0,0,1), (1,0,1)) = (0, 1, 0), so both face up.
    auto r = Renderer(MeshRenderer::Shape::Mesh, {1, 1, 1});
    r->SetMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {0, 1, 2, 0, 2, 3});
    MeshData m = engine::BuildMesh(*r);
    ASSERT_EQ(m.TriangleCount(), 2u);
    ASSERT_EQ(m.positions.size(), 6u) << "flat shading gives each triangle its own corners";
    for (const auto& n : m.normals)
        EXPECT_EQ(n, (Vec3{0, 1, 0}));
    // Corners follow the index list: position 4 is the second corner of the second triangle (0, 2,
    // 3), hence vertex 2.
    EXPECT_EQ(m.positions[4], (Vec3{1, 0, 1}));
}

TEST(MeshData, ABrokenStaticMeshIsEmpty) {
    struct Case {
        const char* name;
        std::vector<int> triangles;
    };
    const Case cases[] = {
        {"an index past the vertices", {0, 1, 3}},
        {"a negative index", {0, -1, 2}},
        {"a count that is not a multiple of three", {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three vertices allow the indices 0 to 2, so 3 is the first one out of range.
        MeshData m = engine::BuildFromTriangles({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, c.triangles);
        EXPECT_TRUE(m.positions.empty());
        EXPECT_TRUE(m.indices.empty());
    }
}

TEST(MeshData, ChangesThroughSetMeshAndMarkChangedCount) {
    MeshRenderer r;
    EXPECT_EQ(r.Version(), 0u);
    r.SetMesh({{0, 0, 0}}, {});
    r.MarkChanged();
    // One step for SetMesh, even though it brought no triangles, and one for MarkChanged.
    EXPECT_EQ(r.Version(), 2u);
}

} // namespace
