/*
 * Each frame adds the look axes to the orbit camera's two axes, then, while the swipe step is
 * armed, counts down the time spent swiping. When that time runs out it shows the joystick and
 * starts a task that waits before moving to the next level.
 */
#include "game/character/CameraHandler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "game/gameplay/GameManager.h"
#include "packages/virtual_camera/OrbitalFollow.h"

namespace game {

namespace {
/// Look input at or below this (smoothed, either axis) is not a swipe.
constexpr float kSwipeThreshold = 0.1f;
/// From the end of the swipe step to the next level (s).
constexpr float kTutorialDelay = 3.0f;
} // namespace

void CameraHandler::CheckSwipeStatus(bool b) { checkSwipe = b; }

void CameraHandler::OnFrame() {
    const float my = engine::Input::GetAxis("Mouse Y");
    const float mx = engine::Input::GetAxis("Mouse X");
    const float dt = engine::Time::DeltaTime();
    packages::virtual_camera::OrbitalFollow& orbit = *orbitalFollow;
    // Scaling by frame time makes the turn independent of frame rate: an axis of 0.5 over 0.02 s
    // at speed 100 adds 1 degree.
    orbit.horizontalAxis.value += mx * dt * horizontalSpeed;
    orbit.verticalAxis.value += my * dt * verticalSpeed;
    orbit.verticalAxis.value =
        std::clamp(orbit.verticalAxis.value, orbit.verticalAxis.minimum, orbit.verticalAxis.maximum);
    // One axis above the threshold is enough, and frames without a swipe leave the countdown where
    // it was, so separate swipes add up.
    if (!checkSwipe || (std::abs(mx) <= kSwipeThreshold && std::abs(my) <= kSwipeThreshold)) return;
    swipeDuration -= dt;
    if (swipeDuration > 0) return;
    // Disarming here keeps the message and the task from starting again on the next frame.
    checkSwipe = false;
    GameManager& hub = *GameManager::Instance;
    hub.SendSecretaryMessage("Use joystick to move around");
    hub.joystick->SetActive(true);
    StartTask(TutorialComplete());
}

engine::Task CameraHandler::TutorialComplete() {
    co_await engine::WaitSeconds{kTutorialDelay};
    // The manager is looked up again after the wait, since it may have gone in the meantime; then
    // nothing happens.
    if (GameManager* hub = GameManager::Instance.Get()) hub->NextLevel();
}

void RegisterCameraHandler() {
    engine::TypeRegistry::Instance()
        .AddComponent<CameraHandler, engine::Behaviour>("CameraHandler")
        .Field("orbitalFollow", &CameraHandler::orbitalFollow)
        .Field("horizontalSpeed", &CameraHandler::horizontalSpeed)
        .Field("verticalSpeed", &CameraHandler::verticalSpeed)
        .Field("swipeDuration", &CameraHandler::swipeDuration)
        .Method("CheckSwipeStatus", &CameraHandler::CheckSwipeStatus);
}

} // namespace game
