#pragma once
// Turns the orbit camera around the walker from the look axes, and runs the swipe step of the
// tutorial: once armed, swiping for swipeDuration seconds in all shows the movement joystick
// and, 3 seconds later, advances the story.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace packages::virtual_camera {
class OrbitalFollow;
}

namespace game {

class CameraHandler : public engine::Behaviour {
public:
    // ---- fields, in the game's declaration order ----
    /// The rig whose axes are turned.
    engine::Handle<packages::virtual_camera::OrbitalFollow> orbitalFollow;
    /// Horizontal axis change per unit of "Mouse X" per second (degrees).
    float horizontalSpeed = 100;
    /// Vertical axis change per unit of "Mouse Y" per second (degrees).
    float verticalSpeed = 0;
    /// The swipe step is armed (run time).
    bool checkSwipe = false;
    /// Swiping still needed to complete the step (s); counts down, never restored.
    float swipeDuration = 0;

    /// Arms (true) or disarms (false) the swipe step; the remaining time is kept.
    void CheckSwipeStatus(bool b);

protected:
    void OnFrame() override;

private:
    /// Advances the story 3 seconds after the step completed.
    engine::Task TutorialComplete();
};

void RegisterCameraHandler();

} // namespace game
