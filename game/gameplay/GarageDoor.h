#pragma once
// The garage door: using it swings it open by a timed turn about its local x axis, with its
// sound; it then leaves the usable layer and loses its highlight. The first opening ever is
// stored ("GarageOpenComplete") and advances the story; on later starts the door opens itself.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/shared/iInteraction.h"

namespace engine {
class AudioSource;
}

namespace game {

class GarageDoor : public engine::Behaviour, public iInteraction {
public:
    // ---- designer data ----
    /// Local x Euler angle of the open door (degrees).
    float Openangle = 180;
    /// Length of the opening turn (s).
    float duration = 1;
    /// Played at every opening.
    engine::Handle<engine::AudioSource> garageAudio;
    /// The door's HUD object, hidden after every opening (optional).
    engine::Handle<engine::GameObject> HUD;

    // ---- run time ----
    /// The running opening turn, empty when none runs.
    engine::TaskHandle rotateCoroutine;

    /// Opens the door (a second use while open turns it back; see RotateToAngleCoroutine).
    void Interact() override;

protected:
    void OnStart() override;

private:
    /// Turns from the current local rotation to the one whose x angle is Openangle, y and z read
    /// back from the current angles, over `duration` seconds of game time.
    engine::Task RotateToAngleCoroutine();
};

void RegisterGarageDoor();

} // namespace game
