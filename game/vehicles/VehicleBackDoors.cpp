/*
 * Turns two held keys into a pair of opposite animator flags; with neither key down nothing is
 * written, so the last choice stands.
 */
#include "game/vehicles/VehicleBackDoors.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"

namespace game {

void VehicleBackDoors::OnCreate() { _anim = GetGameObject().GetComponent<engine::Animator>(); }

void VehicleBackDoors::OnFrame() {
    if (!_anim) return;
    if (engine::Input::GetKey("O")) {
        _anim->SetBool("Open", true);
        _anim->SetBool("Close", false);
    }
    // Comes after the O test so that its writes are the last ones when both keys are held.
    if (engine::Input::GetKey("C")) {
        _anim->SetBool("Open", false);
        _anim->SetBool("Close", true);
    }
}

void RegisterVehicleBackDoors() {
    engine::TypeRegistry::Instance().AddComponent<VehicleBackDoors, engine::Behaviour>("VehicleBackDoors");
}

} // namespace game
