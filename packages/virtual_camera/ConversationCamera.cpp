/*
 * Holds a camera at a fixed offset from a target and aims it at a point above that target. The
 * late frame step sets both anew without smoothing, so a change of target is a direct cut.
 */
#include "packages/virtual_camera/ConversationCamera.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace packages::virtual_camera {

namespace math = engine::math;

// Null is allowed and leaves the camera where it is.
void ConversationCamera::SetTrackingTarget(engine::Transform* target) { trackingTarget = target; }

// Needs a target; OnLateFrame checks for one before calling.
engine::Vec3 ConversationCamera::DesiredPosition() const {
    const engine::Transform& t = *trackingTarget;
    // The offset is in the target's local space, so the camera swings round as the target turns.
    return t.TransformPoint(offset);
}

void ConversationCamera::OnLateFrame() {
    if (!trackingTarget) return;
    // A framing shot, not a chase: it stands still relative to the speaker.
    engine::Vec3 eye = DesiredPosition();
    engine::Vec3 look = trackingTarget->Position() + math::kUp * lookHeight;
    GetTransform().SetPosition(eye);
    if (glm::length(look - eye) > 1e-4f) GetTransform().SetRotation(math::LookRotation(look - eye));
}

void RegisterConversationCameraTypes() {
    engine::TypeRegistry::Instance()
        .AddComponent<ConversationCamera, engine::Behaviour>("ConversationCamera")
        .Field("trackingTarget", &ConversationCamera::trackingTarget)
        .Field("offset", &ConversationCamera::offset)
        .Field("lookHeight", &ConversationCamera::lookHeight)
        .Method("SetTrackingTarget", &ConversationCamera::SetTrackingTarget);
}

} // namespace packages::virtual_camera
