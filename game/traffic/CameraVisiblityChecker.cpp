/*
 * Tests a collider's bounding box against the view of one shared camera, reached through a static
 * handle, and offers a probe component that logs the answer each frame. The probe needs a
 * registered checker with its camera set.
 */
#include "game/traffic/CameraVisiblityChecker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"

namespace game {

// A later checker is neither registered nor destroyed.
void CameraVisiblityChecker::OnCreate() {
    if (!Instance) Instance = this;
}

// The box is axis-aligned and encloses the shape, so an empty corner of it in view already counts
// as visible.
bool CameraVisiblityChecker::VisibleInCamera(engine::GameObject& Go) {
    auto* collider = Go.GetComponent<engine::Collider>();
    if (!collider) throw engine::MissingReferenceError("'" + Go.Path() + "' has no collider to test");
    engine::Aabb box = collider->Bounds();
    return engine::Frustum::OfCamera(*mainCamera).SeesBox(box.Min(), box.Max());
}

void checkVisible::OnFrame() {
    bool seen = CameraVisiblityChecker::Instance->VisibleInCamera(GetGameObject());
    engine::Log::Info(seen ? "Visible" : "Not Visible");
}

void RegisterCameraVisiblityChecker() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddComponent<CameraVisiblityChecker, engine::Behaviour>("CameraVisiblityChecker")
        .Field("mainCamera", &CameraVisiblityChecker::mainCamera)
        .Method("ChangeMainCamera", &CameraVisiblityChecker::ChangeMainCamera);
    r.AddComponent<checkVisible, engine::Behaviour>("checkVisible");
}

} // namespace game
