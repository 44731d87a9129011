/*
 * Opens the orders panel through GameManager at each use and hides the marker; the first use,
 * remembered by the "PC_Accessed" key, also sends the player a hint to accept the order.
 */
#include "game/gameplay/PC.h"

#include "engine/core/TypeRegistry.h"
#include "engine/prefs/Prefs.h"
#include "game/gameplay/GameManager.h"

namespace game {

void PC::Interact() {
    GameManager::Instance->ShowPCPanel();
    Hud->SetActive(false);
    if (!engine::Prefs::Current().HasKey("PC_Accessed")) {
        GameManager::Instance->SendSecretaryMessage("Accept the delivery order");
        engine::Prefs::Current().SetInt("PC_Accessed", 1);
    }
}

void RegisterPC() {
    engine::TypeRegistry::Instance()
        .AddComponent<PC, engine::Behaviour>("PC")
        .Field("Hud", &PC::Hud)
        .Method("Interact", &PC::Interact);
}

} // namespace game
