/*
 * Rewires run-time listeners so that a button click or the end of a fade invokes an event list
 * held here. The listeners capture handles, so one that outlives its component does nothing.
 */
#include "game/gameplay/level_steps/EventPasser.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"

namespace game {

void EventPasser::PassEvents() {
    engine::Button& button = *interactButton;
    button.onClick.RemoveAllListeners();
    button.onClick.AddListener([self = engine::Handle<EventPasser>(this)] {
        if (EventPasser* passer = self.Get()) passer->eventstoPass.Invoke();
    });
}

void animationBasics::turnOff() { GetGameObject().SetActive(false); }

void animationBasics::callEvent() {
    animationEndEvent.Invoke();
    animationEndEvent.RemoveAllListeners();
}

void FadeEvent::PassEvents() {
    engine::EventList& end = Fade->animationEndEvent;
    // Clearing first keeps repeated calls from stacking: two calls before the fade ends still
    // invoke duringFade once.
    end.RemoveAllListeners();
    end.AddListener([self = engine::Handle<FadeEvent>(this)] {
        if (FadeEvent* fade = self.Get()) fade->duringFade.Invoke();
    });
}

} // namespace game
