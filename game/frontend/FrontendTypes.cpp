/*
 * Gathers the registration of the front end's components in one call; CharacterData has no line of
 * its own because RegisterCharacterSel registers it.
 */
#include "game/frontend/FrontendTypes.h"

#include "game/frontend/CharacterSel.h"
#include "game/frontend/GarageName.h"
#include "game/frontend/MainMenuManager.h"
#include "game/frontend/NetDateTime.h"
#include "game/frontend/Splash.h"
#include "game/frontend/StoreUpgrades.h"

namespace game {

void RegisterFrontendTypes() {
    RegisterMainMenuManager();
    RegisterNetDateTime();
    RegisterCharacterSel();
    RegisterStoreUpgrades();
    RegisterGarageName();
    RegisterSplash();
}

} // namespace game
