#pragma once
// TaskCounter fires when its last sub-task is done; TaskTrigger parks the car that brings its
// tag into the zone and shows a hint to colliders with its negative tag.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace game {

class TaskCounter : public engine::Behaviour {
public:
    /// Sub-tasks still to be done; only goes down.
    int totalTasks = 0;
    /// Fired by every TaskDone that leaves the count at 0 or less.
    engine::EventList onTaskDone;

    void TaskDone();
};

class TaskTrigger : public engine::Behaviour {
public:
    /// Tag of the car that completes the task.
    std::string TagName;
    /// Tag of the colliders that get the hint.
    std::string NegativeTag;
    /// The hint shown on CashManager's TriggerInfo label.
    std::string HintText;
    engine::EventList onTagEnter;
    /// Where the car is parked.
    engine::Handle<engine::Transform> parkPoint;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
