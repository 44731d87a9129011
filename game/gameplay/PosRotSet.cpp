/*
 * Moves an object to a target pose and leaves a short task behind to switch its character
 * controller back on.
 */
#include "game/gameplay/PosRotSet.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/CharacterController.h"

namespace game {

void PosRotSet::setposrot(engine::Handle<engine::Transform> target) {
    // ExitVehicle calls this on a walker that is switched off, so the object is activated before
    // the task is started on it.
    GetGameObject().SetActive(true);
    if (characterController) {
        characterController->SetEnabled(false);
        StartTask(waitEnable());
    }
    GetTransform().SetPosition(target->Position() + offset);
    GetTransform().SetRotation(target->Rotation());
}

engine::Task PosRotSet::waitEnable() {
    co_await engine::WaitSeconds{0.2f};
    // Tested again, as the controller may have gone during the wait.
    if (characterController) characterController->SetEnabled(true);
}

void RegisterPosRotSet() {
    engine::TypeRegistry::Instance()
        .AddComponent<PosRotSet, engine::Behaviour>("PosRotSet")
        .Field("characterController", &PosRotSet::characterController)
        .Field("offset", &PosRotSet::offset)
        .Method("setposrot", &PosRotSet::setposrot);
}

} // namespace game
