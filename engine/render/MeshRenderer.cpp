/*
 * Swaps in new mesh lists, raising the version so that uploaded copies are rebuilt, and multiplies
 * material colour by tint channel by channel.
 */
#include "engine/render/MeshRenderer.h"

namespace engine {

void MeshRenderer::SetMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles) {
    vertices = std::move(newVertices);
    triangles = std::move(newTriangles);
    ++version_;
}

Color MeshRenderer::DrawColor() const {
    Color base = material ? material->color : Color::White();
    return {base.r * color.r, base.g * color.g, base.b * color.b, base.a * color.a};
}

} // namespace engine
