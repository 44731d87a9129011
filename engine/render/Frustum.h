#pragma once
// The six planes of a view frustum and the tests of spheres and boxes against them. A shape
// counts as seen unless it lies wholly outside one plane (so a shape near a corner may count
// as seen though it is not; never the other way round).

#include "engine/math/Math.h"

namespace engine {

class Camera;

struct Frustum {
    /// Left, right, bottom, top, near, far; inside where dot(xyz, p) + w >= 0, xyz unit length.
    Vec4 planes[6];

    /// The planes of a view-projection matrix (OpenGL clip space).
    explicit Frustum(const Mat4& viewProjection);
    /// The planes of a camera as it is placed now (its field of view, aspect and clip distances).
    static Frustum OfCamera(const Camera& camera);

    /// A sphere (centre, radius in m) inside or crossing the frustum.
    bool SeesSphere(const Vec3& centre, float radius) const;
    /// A world axis-aligned box (lowest and highest corner, m) inside or crossing the frustum.
    bool SeesBox(const Vec3& min, const Vec3& max) const;
};

} // namespace engine
