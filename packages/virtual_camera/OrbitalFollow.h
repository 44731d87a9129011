#pragma once
// An orbital-follow camera rig: places its own object on a sphere around a follow target, from
// a horizontal axis (the turn about the vertical, degrees) and a vertical axis (the angle above
// the horizon, degrees), looking at the target. It moves its object after each frame's
// animation, so whatever turned the axes during the frame shows in that frame.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace packages::virtual_camera {

/// One axis of the rig: its value and the range the value lives in.
struct OrbitAxis {
    /// Degrees.
    float value = 0;
    float minimum = -180;
    float maximum = 180;
    /// Wrap the value around the range (a full turn) instead of stopping at its ends.
    bool wrap = false;
};

class OrbitalFollow : public engine::Behaviour {
public:
    /// What the camera orbits and looks at; none leaves the camera where it is.
    engine::Handle<engine::Transform> followTarget;
    /// The orbit's centre above the target's position (world, m).
    engine::Vec3 targetOffset{0, 1.5f, 0};
    /// Distance from the centre (m, 0 or more).
    float radius = 4;
    /// Yaw of the camera around the centre: 0 puts it on the centre's -z side looking along +z.
    OrbitAxis horizontalAxis{0, -180, 180, true};
    /// Pitch: positive values put the camera above the centre, looking down.
    OrbitAxis verticalAxis{15, -10, 60, false};

    /// The rotation the two axes give (the camera's own, looking at the centre).
    engine::Quat Orientation() const;
    /// Keeps both axes in their ranges (wrapping or stopping) and places the camera now.
    void Place();

protected:
    void OnCreate() override;
    void OnLateFrame() override;
};

void RegisterVirtualCameraOrbitTypes();

} // namespace packages::virtual_camera
