/*
 * Moves the walker relative to the camera, applies its gravity, feeds the animator and casts the
 * look ray, in that order each frame. The sprint keys are read last, so a change of speed shows in
 * the next frame's movement. The ray's result drives the interaction button, the outline and the
 * click sound, with lastHit and once carrying its state from frame to frame. Speed is shared:
 * Sprint sets it, and both the walking and the gravity step use it.
 */
#include "game/character/CharacterMover.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/gameplay/GameManager.h"
#include "game/shared/Lists.h"
#include "game/shared/iInteraction.h"
#include "packages/outline/Outline.h"

namespace game {

namespace math = engine::math;
using engine::Vec3;

namespace {
// Switches the highlight on the object of a hit transform (when it carries one).
void SetOutline(engine::Transform& t, bool on) {
    if (auto* outline = t.GetGameObject().GetComponent<packages::outline::Outline>()) outline->SetEnabled(on);
}
} // namespace

void CharacterMover::OnStart() {
    int index = engine::Prefs::Current().GetInt("SelectedChar", 0);
    if (index < 0 || index >= static_cast<int>(PlayerSkins.size())) {
        // A store from another build, or edited: the walker keeps a skin and stays playable.
        engine::Log::Warning("Stored value 'SelectedChar' (" + std::to_string(index) +
                             ") is not one of the " + std::to_string(PlayerSkins.size()) +
                             " skins; using the default 0");
        index = 0;
    }
    ElementOf(PlayerSkins, index, "PlayerSkins")->SetActive(true);
    Speed = WalkSpeed;
}

void CharacterMover::OnFrame() {
    const float dt = engine::Time::DeltaTime();
    float h = engine::Input::GetAxisRaw("Horizontal");
    float v = engine::Input::GetAxisRaw("Vertical");
    // Normalizing gives diagonal input the same length as straight input, and so the same
    // "Velocity" in the animator.
    Vec3 d = math::Normalized(Vec3(h, 0, v));
    float m = glm::length(d);
    if (m >= 0.1f) {
        // Yaw 0 faces +z, so input to the right (1, 0) gives 90 degrees; with the camera at yaw 30
        // the target is 120.
        float targetYaw = std::atan2(d.x, d.z) * math::kRad2Deg + Cam->EulerAngles().y;
        float current = GetTransform().EulerAngles().y;
        // Takes the shorter way round: from 350 to 10 the difference of -340 wraps to 20, and from
        // 10 to 350 it is 340, which becomes -20.
        float delta = math::Repeat(targetYaw - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        float yaw = math::SmoothDamp(current, current + delta, turnSmoothVelocity, TurnSmoothTime, dt);
        GetTransform().SetRotation(math::Euler(0, yaw, 0));
        // The move follows the wanted direction at once, not the smoothed facing.
        float rad = targetYaw * math::kDeg2Rad;
        Vec3 move = math::Normalized(Vec3(std::sin(rad), 0, std::cos(rad))) * Speed * dt;
        Controller->Move(move);
    }
    // Runs without input too, so a walker standing still keeps falling or stays pressed to the
    // ground.
    MakeGravity();
    anim->SetFloat("Velocity", m);
    CastRayFromCenter();
    if (engine::Input::KeyboardWentDown("LeftShift")) Sprint(true);
    if (engine::Input::KeyboardWentUp("LeftShift")) Sprint(false);
}

// The factor is multiplied by Speed, so at Speed 4 a grounded walker is pushed down at 4 m/s, and
// after half a second in the air the factor is -2.5 and the fall 10 m/s. Landing sets it back to
// -1.
void CharacterMover::MakeGravity() {
    const float dt = engine::Time::DeltaTime();
    if (Controller->IsGrounded())
        gravity = -1.0f;
    else
        gravity = gravity - 3.0f * dt;
    Controller->Move(Vec3(0, gravity * Speed * dt, 0));
}

void CharacterMover::CastRayFromCenter() {
    engine::Button& button = *GameManager::Instance->interactionButton;
    auto hit = engine::Physics::Raycast(Cam->Position(), math::Normalized(Cam->Forward()), RayDistance,
                                        rayLayer.bits, engine::QueryTriggers::UseGlobal);
    if (!hit || !hit->transform) {
        // With nothing in view the button is hidden, the last outline goes off and the click sound
        // is armed again.
        button.GetGameObject().SetActive(false);
        if (lastHit) {
            SetOutline(*lastHit, false);
            lastHit = nullptr;
        }
        once = false;
        return;
    }
    // When the ray passes straight from one object to another, the old highlight must go off here,
    // as the branch above did not run.
    if (lastHit && lastHit != hit->transform) SetOutline(*lastHit, false);
    // The listener is bound anew on every frame with a hit; without this removal they would pile
    // up and one tap would interact many times.
    button.onClick.RemoveAllListeners();
    // The listener keeps this frame's hit; at the tap, the usable component is looked up on the
    // hit collider's own object. A collider gone since, or an object that is not usable, does
    // nothing.
    engine::Handle<engine::Collider> collider = hit->collider;
    button.onClick.AddListener([collider] {
        engine::Collider* c = collider.Get();
        if (!c) return;
        if (auto* usable = c->GetGameObject().GetComponent<iInteraction>()) usable->Interact();
    });
    button.GetGameObject().SetActive(true);
    lastHit = hit->transform;
    SetOutline(*lastHit, true);
    // Plays once per stretch of hits: going from one object directly to the next stays silent,
    // while a frame without a hit in between lets it sound again.
    if (!once) {
        clickSound->Play();
        once = true;
    }
}

// Flag, animation, speed and icon colour change together here; CharacterEffects calls this too, so
// a pose change can override the key or button.
void CharacterMover::Sprint(bool b) {
    inSprint = b;
    anim->SetBool("Run", b);
    Speed = b ? SprintSpeed : WalkSpeed;
    sprintImg->color = b ? sprintColor : walkColor;
}

void CharacterMover::SwitchSprint() { Sprint(!inSprint); }

// The run-time fields, such as gravity and lastHit, are left out of the registration and start
// from their defaults.
void RegisterCharacterMover() {
    engine::TypeRegistry::Instance()
        .AddComponent<CharacterMover, engine::Behaviour>("CharacterMover")
        .Field("Controller", &CharacterMover::Controller)
        .Field("anim", &CharacterMover::anim)
        .Field("WalkSpeed", &CharacterMover::WalkSpeed)
        .Field("SprintSpeed", &CharacterMover::SprintSpeed)
        .Field("TurnSmoothTime", &CharacterMover::TurnSmoothTime)
        .Field("Cam", &CharacterMover::Cam)
        .Field("PlayerSkins", &CharacterMover::PlayerSkins)
        .Field("RayDistance", &CharacterMover::RayDistance)
        .Field("rayLayer", &CharacterMover::rayLayer)
        .Field("clickSound", &CharacterMover::clickSound)
        .Field("sprintColor", &CharacterMover::sprintColor)
        .Field("walkColor", &CharacterMover::walkColor)
        .Field("sprintImg", &CharacterMover::sprintImg)
        .Method("Sprint", &CharacterMover::Sprint)
        .Method("SwitchSprint", &CharacterMover::SwitchSprint);
}

} // namespace game
