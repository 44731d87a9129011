#pragma once
// A visible shape on a scene object: a primitive (box, sphere, capsule, cylinder, plane) or a
// static mesh from vertex and triangle lists, drawn with a material. Pure data: the window
// draws it.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"

namespace engine {

class MeshRenderer : public Behaviour {
public:
    enum class Shape { Box, Sphere, Capsule, Cylinder, Plane, Mesh };

    Shape shape = Shape::Box;
    /// Centre of the shape in local space (m).
    Vec3 center{0, 0, 0};
    /// Extent in local space before the object's scale (m): box edges; sphere diameters;
    /// capsule and cylinder: x and z the diameters, y the full height (caps included); plane:
    /// x by z (y unused). Unused by meshes.
    Vec3 size{1, 1, 1};
    /// The material; none draws white.
    AssetRef<Material> material;
    /// Multiplies the material's colour (a per-object tint).
    Color color = Color::White();
    /// For Shape::Mesh: vertices in local space (m) and three indices per triangle, each
    /// triangle clockwise seen from its front.
    std::vector<Vec3> vertices;
    std::vector<int> triangles;

    /// Counts changes of shape, centre, size or mesh made through SetMesh / MarkChanged, so
    /// that the window rebuilds what it uploaded.
    std::uint64_t Version() const { return version_; }
    void SetMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles);
    /// Call after changing shape, center, size or the mesh lists directly.
    void MarkChanged() { ++version_; }

    /// The colour it is drawn with: material colour times the tint.
    Color DrawColor() const;

private:
    std::uint64_t version_ = 0;
};

} // namespace engine
