/*
 * Compares the player's total cash with a set price and either fires an event list or sends a
 * message; nothing is deducted here.
 */
#include "game/gameplay/level_steps/NeededCashTrigger.h"

#include "engine/core/TypeRegistry.h"
#include "game/gameplay/CashManager.h"
#include "game/gameplay/GameManager.h"

namespace game {

void NeededCashTrigger::CheckCash() {
    // Exactly enough passes: with neededCash 500, a total of 500 fires the event and 499 sends the
    // message.
    if (CashManager::Instance->totalCash >= neededCash)
        avialableEvent.Invoke();
    else
        GameManager::Instance->SendSecretaryMessage("Not enough cash!");
}

void RegisterNeededCashTrigger() {
    engine::TypeRegistry::Instance()
        .AddComponent<NeededCashTrigger, engine::Behaviour>("NeededCashTrigger")
        .Field("neededCash", &NeededCashTrigger::neededCash)
        .Field("avialableEvent", &NeededCashTrigger::avialableEvent)
        .Method("CheckCash", &NeededCashTrigger::CheckCash);
}

} // namespace game
