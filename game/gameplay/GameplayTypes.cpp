/*
 * Gathers the gameplay core's registrations into one call, each type's own file supplying the
 * function that describes it to the registry.
 */
#include "game/gameplay/GameplayTypes.h"

#include "game/gameplay/CashManager.h"
#include "game/gameplay/DeliverBox.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/LevelManager.h"
#include "game/gameplay/OrderGenerator.h"
#include "game/gameplay/PC.h"
#include "game/gameplay/PosRotSet.h"
#include "game/gameplay/level_steps/LevelStepUtilities.h"
#include "game/gameplay/level_steps/NeededCashTrigger.h"

namespace game {

void RegisterGameplayTypes() {
    RegisterOrders();
    RegisterGameManager();
    // Extends GameManager instead of adding a type, so it follows RegisterGameManager.
    RegisterGameManagerCar();
    RegisterCashManager();
    RegisterNeededCashTrigger();
    RegisterLevelManager();
    RegisterPosRotSet();
    RegisterPC();
    RegisterLevelStepUtilities();
    RegisterDeliverBox();
}

} // namespace game
