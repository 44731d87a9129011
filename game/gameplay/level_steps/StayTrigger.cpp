/*
 * Runs two timers fed by tagged colliders. StayTrigger adds up time from stay reports, while
 * StayTriggerTasks counts arrivals and departures and adds up time each frame.
 */
#include "game/gameplay/level_steps/StayTrigger.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Widgets.h"
#include "game/gameplay/level_steps/ActionTrigger.h"

namespace game {

namespace {
/// Seconds with nothing missing before StayTriggerTasks completes.
constexpr float kAllInsideTime = 2.0f;
} // namespace

void StayTrigger::OnTriggerStay(engine::Collider& other) {
    if (!HasTag(other, tagName)) return;
    // Two tagged colliders inside add the step twice, so a waitTime of 3 is reached in about 1.5
    // seconds.
    currentWait += engine::Time::DeltaTime(); // the physics step inside a report
    fillImageParent->SetActive(true);
    fillImage->SetFillAmount(currentWait / waitTime);
    if (currentWait >= waitTime) {
        onWaitComplete.Invoke();
        fillImageParent->SetActive(false);
    }
}

void StayTrigger::OnTriggerExit(engine::Collider& other) {
    if (!HasTag(other, tagName)) return;
    currentWait = 0;
    fillImageParent->SetActive(false);
}

void StayTriggerTasks::OnTriggerEnter(engine::Collider& other) {
    // The count may go below 0 when extra colliders enter; OnFrame treats that as nothing missing.
    if (HasTag(other, tagname)) totalItems -= 1;
}

void StayTriggerTasks::OnTriggerExit(engine::Collider& other) {
    if (HasTag(other, tagname)) totalItems += 1;
}

void StayTriggerTasks::OnFrame() {
    // An item leaving pauses the timer without clearing it.
    if (totalItems > 0) return;
    time += engine::Time::DeltaTime();
    if (time >= kAllInsideTime) onComplete.Invoke();
}

} // namespace game
