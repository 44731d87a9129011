/*
 * Turns a view-projection matrix into six inward-facing planes, then rejects a sphere or box as
 * soon as one plane has it wholly outside.
 */
#include "engine/render/Frustum.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/View.h"

namespace engine {

Frustum::Frustum(const Mat4& m) {
    // GLM stores columns, so transposing makes t[i] row i. Clip space keeps -w <= x <= w, hence
    // row 3 plus or minus row 0 gives left and right.
    Mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    // Dividing w along with xyz turns the plane value into metres, which SeesSphere needs to
    // compare it with a radius.
    for (auto& p : planes)
        p /= glm::length(Vec3(p));
}

Frustum Frustum::OfCamera(const Camera& camera) {
    Mat4 projection = ProjectionMatrix(camera.fieldOfView, camera.aspect, camera.nearClip, camera.farClip);
    return Frustum(projection * ViewMatrix(camera.GetTransform()));
}

bool Frustum::SeesSphere(const Vec3& c, float r) const {
    for (const auto& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

bool Frustum::SeesBox(const Vec3& min, const Vec3& max) const {
    for (const auto& p : planes) {
        // The corner furthest along the plane's normal: if even it is outside, all are.
        Vec3 far{p.x >= 0 ? max.x : min.x, p.y >= 0 ? max.y : min.y, p.z >= 0 ? max.z : min.z};
        if (glm::dot(Vec3(p), far) + p.w < 0) return false;
    }
    return true;
}

} // namespace engine
