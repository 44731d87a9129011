/*
 * Each late step brings both axes into range, turns them into a rotation and backs the camera away
 * from the orbit's centre along its own view direction. OnCreate puts reversed ranges and a
 * negative radius right first, because the later steps count on ordered limits. The registration
 * at the end ties the field names in scene data to the members, with the axis record added before
 * the component that uses it.
 */
#include "packages/virtual_camera/OrbitalFollow.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace packages::virtual_camera {

namespace {

void Keep(OrbitAxis& axis) {
    if (!axis.wrap) {
        axis.value = std::clamp(axis.value, axis.minimum, axis.maximum);
        return;
    }
    // A wrapping value is moved to count from the minimum, repeated over the span and moved back:
    // 190 in -180..180 becomes 370, then 10, then -170.
    const float span = axis.maximum - axis.minimum;
    // A range without length has nothing to repeat over, so its single value is taken.
    if (span <= 0) {
        axis.value = axis.minimum;
        return;
    }
    axis.value = axis.minimum + engine::math::Repeat(axis.value - axis.minimum, span);
}

/// A range given the wrong way round is turned round, with a warning naming the field.
void CheckRange(OrbitAxis& axis, const engine::GameObject& where, const char* field) {
    if (axis.minimum <= axis.maximum) return;
    engine::Log::Warning(where.Path() + ", OrbitalFollow: field '" + field +
                         "': minimum above maximum; the two are swapped");
    // std::clamp requires its lower bound not to exceed the upper one.
    std::swap(axis.minimum, axis.maximum);
}

} // namespace

void OrbitalFollow::OnCreate() {
    CheckRange(horizontalAxis, GetGameObject(), "horizontalAxis");
    CheckRange(verticalAxis, GetGameObject(), "verticalAxis");
    if (radius < 0) {
        engine::Log::Warning(GetGameObject().Path() +
                             ", OrbitalFollow: field 'radius' is below 0; 0 is used");
        radius = 0;
    }
}

engine::Quat OrbitalFollow::Orientation() const {
    return engine::math::Euler(verticalAxis.value, horizontalAxis.value, 0);
}

void OrbitalFollow::Place() {
    // The axes are kept in range even when there is no target to follow.
    Keep(horizontalAxis);
    Keep(verticalAxis);
    engine::Transform* target = followTarget.Get();
    if (!target) return;
    const engine::Quat q = Orientation();
    const engine::Vec3 centre = target->Position() + targetOffset;
    // With both axes at 0, radius 4 and the centre at (0, 1.5, 0), the camera stands at (0, 1.5,
    // -4).
    GetTransform().SetPositionAndRotation(centre - q * engine::Vec3{0, 0, radius}, q);
}

void OrbitalFollow::OnLateFrame() { Place(); }

void RegisterVirtualCameraOrbitTypes() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddRecord<OrbitAxis>("OrbitAxis")
        .Field("value", &OrbitAxis::value)
        .Field("minimum", &OrbitAxis::minimum)
        .Field("maximum", &OrbitAxis::maximum)
        .Field("wrap", &OrbitAxis::wrap);
    r.AddComponent<OrbitalFollow, engine::Behaviour>("OrbitalFollow")
        .Field("followTarget", &OrbitalFollow::followTarget)
        .Field("targetOffset", &OrbitalFollow::targetOffset)
        .Field("radius", &OrbitalFollow::radius)
        .Field("horizontalAxis", &OrbitalFollow::horizontalAxis)
        .Field("verticalAxis", &OrbitalFollow::verticalAxis);
}

} // namespace packages::virtual_camera
