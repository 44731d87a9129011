/*
 * Counts down sub-tasks, and reacts to colliders entering a zone by showing a hint or parking a
 * car. The two tag tests are independent, so one collider can pass both.
 */
#include "game/gameplay/level_steps/TaskTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Widgets.h"
#include "game/gameplay/CashManager.h"
#include "game/gameplay/level_steps/ActionTrigger.h"
#include "game/vehicles/Drivable.h"

namespace game {

void TaskCounter::TaskDone() {
    totalTasks -= 1;
    if (totalTasks <= 0) onTaskDone.Invoke();
}

void TaskTrigger::OnTriggerEnter(engine::Collider& other) {
    if (HasTag(other, NegativeTag)) {
        engine::Label& info = *CashManager::Instance->TriggerInfo;
        // The label's parent is what gets activated, so a label without one cannot be shown.
        engine::Transform* holder = info.GetTransform().Parent();
        if (!holder)
            throw engine::MissingReferenceError(info.GetGameObject().Path() + " has no parent to show");
        info.text = HintText;
        holder->GetGameObject().SetActive(true);
    }
    if (HasTag(other, TagName)) {
        auto* car = other.GetGameObject().GetComponent<Drivable>();
        // Both references are checked before onTagEnter fires, so no listener runs for a car that
        // cannot be parked.
        if (!car)
            throw engine::MissingReferenceError(other.GetGameObject().Path() + " has no Drivable to park");
        if (!parkPoint) throw engine::MissingReferenceError(GetGameObject().Path() + " has no parkPoint");
        onTagEnter.Invoke();
        car->ParkCar(parkPoint);
    }
}

} // namespace game
