#pragma once
// A zone that fires one event list when a collider with its tag enters and another when one
// leaves, unless detection is switched off.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace game {

class ActionTrigger : public engine::Behaviour {
public:
    // ---- designer data ----
    std::string triggerTag;
    engine::EventList onEnterEvent;
    engine::EventList onExitEvent;
    /// While true, entries and exits are ignored.
    bool dontDetect = false;

    void setDetectionOn();
    void setDetectionOff();

protected:
    // Overridable, enter then exit.
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

/// Fires `onDelay` `delay` seconds of game time after each call; calls never cancel each other.
class DelayTrigger : public engine::Behaviour {
public:
    /// Wait between a call and the event (s).
    float delay = 0;
    engine::EventList onDelay;

    void CallDelayEvent();

private:
    engine::Task DelayEvent(float seconds);
};

/// Fires `onEnableEvent` `onEnableDelay` seconds after each enabling, `onDisableEvent` at once
/// at each disabling (deactivation, destruction and scene unload included).
class stateTrigger : public engine::Behaviour {
public:
    /// Wait after each enabling (s).
    float onEnableDelay = 0;
    engine::EventList onEnableEvent;
    engine::EventList onDisableEvent;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Task EnableEvent(float seconds);
};

/// Exact, case-sensitive tag test of the object holding a collider.
bool HasTag(const engine::Collider& collider, const std::string& tag);

/// Registers ActionTrigger, DelayTrigger, stateTrigger, StayTrigger, StayTriggerTasks,
/// TaskCounter and TaskTrigger for scene files.
void RegisterLevelStepTriggers();

} // namespace game
