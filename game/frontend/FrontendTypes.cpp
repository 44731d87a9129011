#include "game/frontend/FrontendTypes.h"

#include "game/frontend/CharacterSel.h"
#include "game/frontend/MainMenuManager.h"
#include "game/frontend/NetDateTime.h"

namespace game {

void RegisterFrontendTypes() {
    RegisterMainMenuManager();
    RegisterNetDateTime();
    RegisterCharacterSel();
}

} // namespace game
