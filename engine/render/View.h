#pragma once
// What the window needs to look through a camera: the active camera, view and projection
// matrices for the engine's left-handed axes (+x right, +y up, +z forward), and projection of
// world points onto the screen.

#include <optional>

#include "engine/math/Math.h"

namespace engine {

class Camera;
class Transform;
class World;

/// The enabled camera on an active object with the highest depth (the first of equals in
/// creation order), or nullptr.
Camera* FindActiveCamera(const World& world);

/// World to camera space: the inverse of the transform's position and rotation (scale ignored).
Mat4 ViewMatrix(const Transform& eye);
/// Camera space to clip space (OpenGL's -1..1 depth), looking along +z.
Mat4 ProjectionMatrix(float fieldOfViewDegrees, float aspect, float nearClip, float farClip);
/// An orthographic projection looking along +z that shows `halfWidth` metres either side.
Mat4 OrthographicMatrix(float halfWidth, float aspect, float nearClip, float farClip);

/// A point on the screen: pixels from the top-left corner, and its distance along the view (m).
struct ScreenPoint {
    Vec2 pixel;
    float depth;
};
/// Where a world point shows on a screen of `screenSize` pixels through `viewProjection`;
/// nothing when it lies behind the eye.
std::optional<ScreenPoint> WorldToScreen(const Mat4& viewProjection, const Vec3& world,
                                         const Vec2& screenSize);

} // namespace engine
