#pragma once
// A level-step gate: lets a step go on only when the player has enough cash.

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace game {

class NeededCashTrigger : public engine::Behaviour {
public:
    float neededCash = 0;
    engine::EventList avialableEvent;

    /// Fires avialableEvent when the cash is at least neededCash, else hints "Not enough cash!".
    void CheckCash();
};

void RegisterNeededCashTrigger();

} // namespace game
