#pragma once
// Zones that wait: StayTrigger fills a gauge while a collider with its tag stays inside;
// StayTriggerTasks waits until every expected tagged collider is inside for 2 seconds.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {
class Image;
}

namespace game {

class StayTrigger : public engine::Behaviour {
public:
    // ---- designer data ----
    std::string tagName;
    /// Stay time needed (s, above 0).
    float waitTime = 0;
    engine::EventList onWaitComplete;
    /// Holder of the gauge, shown while it fills.
    engine::Handle<engine::GameObject> fillImageParent;
    /// The gauge: its fill shows currentWait / waitTime.
    engine::Handle<engine::Image> fillImage;

    // ---- run time ----
    /// Stay time gathered so far (s); back to 0 only when a tagged collider leaves.
    float currentWait = 0;

protected:
    /// Once per physics step per staying collider: every tagged report adds the step time, and
    /// once full every further report fires again.
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

class StayTriggerTasks : public engine::Behaviour {
public:
    // ---- designer data ----
    std::string tagname;
    /// Tagged colliders still missing from the zone.
    int totalItems = 0;
    /// Fired every frame once nothing has been missing for 2 seconds in all.
    engine::EventList onComplete;

    // ---- run time ----
    /// Seconds gathered while nothing was missing; never reset.
    float time = 0;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnFrame() override;
};

} // namespace game
