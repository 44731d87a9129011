/*
 * Chooses the camera to look through and builds the matrices whose product, projection times view,
 * WorldToScreen takes.
 */
#include "engine/render/View.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace engine {

Camera* FindActiveCamera(const World& world) {
    Camera* best = nullptr;
    for (Camera* c : world.EnabledBehaviours<Camera>())
        if (!best || c->depth > best->depth || (c->depth == best->depth && World::CreatedBefore(*c, *best)))
            best = c;
    return best;
}

Mat4 ViewMatrix(const Transform& eye) {
    Mat4 world = glm::translate(Mat4(1.0f), eye.Position()) * glm::mat4_cast(eye.Rotation());
    return glm::inverse(world);
}

Mat4 ProjectionMatrix(float fieldOfViewDegrees, float aspect, float nearClip, float farClip) {
    return glm::perspectiveLH_NO(glm::radians(fieldOfViewDegrees), aspect, nearClip, farClip);
}

Mat4 OrthographicMatrix(float halfWidth, float aspect, float nearClip, float farClip) {
    // For example, halfWidth 10 at aspect 2 gives halfHeight 5.
    float halfHeight = halfWidth / aspect;
    return glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, nearClip, farClip);
}

std::optional<ScreenPoint> WorldToScreen(const Mat4& viewProjection, const Vec3& world,
                                         const Vec2& screenSize) {
    Vec4 clip = viewProjection * Vec4(world, 1.0f);
    // Under the perspective matrix w is the distance along the view; the small threshold also
    // keeps the division below away from zero.
    if (clip.w <= 1e-6f) return std::nullopt;
    Vec2 ndc{clip.x / clip.w, clip.y / clip.w};
    // Pixel rows count downwards, so y is flipped: ndc.y 1 gives row 0 and -1 gives screenSize.y.
    return ScreenPoint{{(ndc.x * 0.5f + 0.5f) * screenSize.x, (0.5f - ndc.y * 0.5f) * screenSize.y}, clip.w};
}

} // namespace engine
