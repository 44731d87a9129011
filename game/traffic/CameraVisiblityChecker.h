#pragma once
// Tells whether an object's collider lies in a camera's view; checkVisible logs it each frame
// for its own object. The first checker of a scene registers; later ones stay unregistered.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Camera;
}

namespace game {

class CameraVisiblityChecker : public engine::Behaviour {
public:
    static inline engine::Handle<CameraVisiblityChecker> Instance;

    /// The camera whose view is tested.
    engine::Handle<engine::Camera> mainCamera;

    /// Whether the bounds of the first collider on `Go`'s own object are inside or cross the view.
    bool VisibleInCamera(engine::GameObject& Go);
    void ChangeMainCamera(engine::Handle<engine::Camera> cam) { mainCamera = cam; }

protected:
    void OnCreate() override;
};

/// Debug probe: logs "Visible" or "Not Visible" every frame for its own object.
class checkVisible : public engine::Behaviour {
protected:
    void OnFrame() override;
};

void RegisterCameraVisiblityChecker();

} // namespace game
