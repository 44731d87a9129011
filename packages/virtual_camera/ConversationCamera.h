#pragma once
// The conversation camera: it frames a tracking target (the one who speaks) from in front and a
// little to the side. It is switched on and off with its object; while on, the camera on its
// object (given a depth above the game's other cameras in the scene) takes over the view.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

namespace engine {
class Transform;
}

namespace packages::virtual_camera {

class ConversationCamera : public engine::Behaviour {
public:
    /// What is framed; none leaves the camera where it is.
    engine::Handle<engine::Transform> trackingTarget;
    /// Where the camera stands, in the target's own axes (m): in front of it, raised, aside.
    engine::Vec3 offset{0.6f, 1.7f, 2.2f};
    /// Height of the point looked at, above the target's origin (m).
    float lookHeight = 1.5f;

    /// Sets the target; the camera moves to it at its next late step.
    void SetTrackingTarget(engine::Transform* target);
    /// Where the camera stands for the current target (world, m).
    engine::Vec3 DesiredPosition() const;

protected:
    void OnLateFrame() override;
};

void RegisterConversationCameraTypes();

} // namespace packages::virtual_camera
