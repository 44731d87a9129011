/*
 * Lets a box be picked up by passing its own object to the hub, and registers that action by name.
 */
#include "game/gameplay/DeliverBox.h"

#include "engine/core/TypeRegistry.h"
#include "game/gameplay/GameManager.h"

namespace game {

void DeliverBox::Interact() { GameManager::Instance->HoldBoxInHand(&GetGameObject()); }

void RegisterDeliverBox() {
    engine::TypeRegistry::Instance()
        .AddComponent<DeliverBox, engine::Behaviour>("DeliverBox")
        .Method("Interact", &DeliverBox::Interact);
}

} // namespace game
