/*
 * Turns trigger contacts, enabling and disabling, and timed waits into events that scene data can
 * wire to other objects. ActionTrigger reacts at once to colliders with a given tag, while
 * DelayTrigger and stateTrigger start a task that waits before it fires. The registration at the
 * end also covers the stay and task triggers, whose classes come from the other two trigger
 * headers.
 */
#include "game/gameplay/level_steps/ActionTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Widgets.h"
#include "game/gameplay/level_steps/StayTrigger.h"
#include "game/gameplay/level_steps/TaskTrigger.h"

namespace game {

// Compares the tag of the collider's own object, exactly and with case; a tag on a parent object
// does not count.
bool HasTag(const engine::Collider& collider, const std::string& tag) {
    return collider.GetGameObject().tag == tag;
}

void ActionTrigger::setDetectionOn() { dontDetect = false; }
// The flag is inverted: true means that contacts are ignored.
void ActionTrigger::setDetectionOff() { dontDetect = true; }

// Detection is checked at the moment of contact, and a contact that comes while it is off is not
// stored. Turning detection on with an object already inside therefore does not fire this event
// afterwards.
void ActionTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!dontDetect && HasTag(other, triggerTag)) onEnterEvent.Invoke();
}

void ActionTrigger::OnTriggerExit(engine::Collider& other) {
    if (!dontDetect && HasTag(other, triggerTag)) onExitEvent.Invoke();
}

// Each call starts a wait of its own, so two calls lead to two events. The delay is passed by
// value, so changing the field later does not alter a wait in progress.
void DelayTrigger::CallDelayEvent() { StartTask(DelayEvent(delay)); }

engine::Task DelayTrigger::DelayEvent(float seconds) {
    co_await engine::WaitSeconds{seconds};
    onDelay.Invoke();
}

void stateTrigger::OnEnable() { StartTask(EnableEvent(onEnableDelay)); }

// Fires at once; onEnableDelay applies only to the enable event.
void stateTrigger::OnDisable() { onDisableEvent.Invoke(); }

engine::Task stateTrigger::EnableEvent(float seconds) {
    co_await engine::WaitSeconds{seconds};
    onEnableEvent.Invoke();
}

// The strings are the names used by scene files, and their spelling differs between types:
// "triggerTag", "tagName", "tagname" and "TagName". Making them uniform would break scenes that
// use the present names.
void RegisterLevelStepTriggers() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddComponent<ActionTrigger, engine::Behaviour>("ActionTrigger")
        .Field("triggerTag", &ActionTrigger::triggerTag)
        .Field("onEnterEvent", &ActionTrigger::onEnterEvent)
        .Field("onExitEvent", &ActionTrigger::onExitEvent)
        .Field("dontDetect", &ActionTrigger::dontDetect)
        .Method("setDetectionOn", &ActionTrigger::setDetectionOn)
        .Method("setDetectionOff", &ActionTrigger::setDetectionOff);
    r.AddComponent<DelayTrigger, engine::Behaviour>("DelayTrigger")
        .Field("delay", &DelayTrigger::delay)
        .Field("onDelay", &DelayTrigger::onDelay)
        .Method("CallDelayEvent", &DelayTrigger::CallDelayEvent);
    r.AddComponent<stateTrigger, engine::Behaviour>("stateTrigger")
        .Field("onEnableDelay", &stateTrigger::onEnableDelay)
        .Field("onEnableEvent", &stateTrigger::onEnableEvent)
        .Field("onDisableEvent", &stateTrigger::onDisableEvent);
    r.AddComponent<StayTrigger, engine::Behaviour>("StayTrigger")
        .Field("tagName", &StayTrigger::tagName)
        .Field("waitTime", &StayTrigger::waitTime)
        .Field("onWaitComplete", &StayTrigger::onWaitComplete)
        .Field("fillImageParent", &StayTrigger::fillImageParent)
        .Field("fillImage", &StayTrigger::fillImage);
    r.AddComponent<StayTriggerTasks, engine::Behaviour>("StayTriggerTasks")
        .Field("tagname", &StayTriggerTasks::tagname)
        .Field("totalItems", &StayTriggerTasks::totalItems)
        .Field("onComplete", &StayTriggerTasks::onComplete);
    r.AddComponent<TaskCounter, engine::Behaviour>("TaskCounter")
        .Field("totalTasks", &TaskCounter::totalTasks)
        .Field("onTaskDone", &TaskCounter::onTaskDone)
        .Method("TaskDone", &TaskCounter::TaskDone);
    r.AddComponent<TaskTrigger, engine::Behaviour>("TaskTrigger")
        .Field("TagName", &TaskTrigger::TagName)
        .Field("NegativeTag", &TaskTrigger::NegativeTag)
        .Field("HintText", &TaskTrigger::HintText)
        .Field("onTagEnter", &TaskTrigger::onTagEnter)
        .Field("parkPoint", &TaskTrigger::parkPoint);
}

} // namespace game
