#pragma once
// The walking character: camera-relative movement with its own gravity, walking and running,
// the skin chosen in the menu, and the look ray that binds the HUD interaction button to the
// usable object the camera rests on.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace engine {
class Animator;
class AudioSource;
class CharacterController;
class Image;
} // namespace engine

namespace game {

class CharacterMover : public engine::Behaviour {
public:
    // ---- designer data ----
    engine::Handle<engine::CharacterController> Controller;
    engine::Handle<engine::Animator> anim;
    /// Movement speeds (m/s).
    float WalkSpeed = 0;
    float SprintSpeed = 0;
    /// Smoothing time of the turn toward the movement direction (s).
    float TurnSmoothTime = 0;
    /// The camera: its yaw orients the movement, its position and forward carry the look ray.
    engine::Handle<engine::Transform> Cam;
    /// One skin per selectable character, all inactive in the scene.
    std::vector<engine::Handle<engine::GameObject>> PlayerSkins;
    /// Length of the look ray (m).
    float RayDistance = 0;
    engine::LayerMask rayLayer;
    engine::Handle<engine::AudioSource> clickSound;
    engine::Color sprintColor;
    engine::Color walkColor;
    engine::Handle<engine::Image> sprintImg;

    // ---- run time ----
    float Speed = 0;
    float turnSmoothVelocity = 0;
    /// Vertical speed factor: -1 while grounded, falling by 3 per second while airborne.
    float gravity = 0;
    /// The click sound has played since the ray last found nothing.
    bool once = false;
    engine::Handle<engine::Transform> lastHit;
    bool inSprint = false;

    /// Running on (true) or off.
    void Sprint(bool b);
    void SwitchSprint();

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void MakeGravity();
    void CastRayFromCenter();
};

void RegisterCharacterMover();

} // namespace game
