#include "game/gameplay/LevelManager.h"

#include "engine/core/TypeRegistry.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/PosRotSet.h"

namespace game {

void LevelManager::OnStart() {
    // Only the level that is on when the scene starts places the player and fires its start.
    if (gameManager->started) return;
    Player->setposrot(pos);
    gameManager->started = true;
    startEvent.Invoke();
}

void RegisterLevelManager() {
    engine::TypeRegistry::Instance()
        .AddComponent<LevelManager, engine::Behaviour>("LevelManager")
        .Field("gameManager", &LevelManager::gameManager)
        .Field("Player", &LevelManager::Player)
        .Field("pos", &LevelManager::pos)
        .Field("startEvent", &LevelManager::startEvent);
}

} // namespace game
