#pragma once
// Level-step relays of scene-wired events: a button handed an event list, animation-event
// receivers, and a fade whose end fires an event list once.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

namespace engine {
class Button;
}

namespace game {

/// Hands `eventstoPass` to a button; the same list is a delivery zone's completion event.
class EventPasser : public engine::Behaviour {
public:
    engine::Handle<engine::Button> interactButton;
    engine::EventList eventstoPass;

    /// Replaces the button's run-time listeners with one that fires `eventstoPass`.
    void PassEvents();
};

/// Receiver of animation events.
class animationBasics : public engine::Behaviour {
public:
    engine::EventList animationEndEvent;

    /// Deactivates its own object.
    void turnOff();
    /// Fires `animationEndEvent`, then drops its run-time listeners (the scene's stay).
    void callEvent();
};

/// Hands `duringFade` to the fade animation's end, for its next firing only.
class FadeEvent : public engine::Behaviour {
public:
    engine::Handle<animationBasics> Fade;
    engine::EventList duringFade;

    void PassEvents();
};

} // namespace game
