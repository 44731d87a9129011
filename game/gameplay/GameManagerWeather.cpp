// GameManager: the scene-bound verbs of day, night and rain.

#include "engine/core/TypeRegistry.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/SkyboxTransition.h"

namespace game {

// A repeated request is harmless, since SkyboxTransition ignores a call for the sky last asked
// for.
void GameManager::MakeDay() { weatherHandler->MakeDay(); }

void GameManager::MakeNight() { weatherHandler->MakeNight(); }

void GameManager::MakeRain(bool b) { rainEffect->SetActive(b); }

// Adds to GameManager under the key "weather", apart from the "car" group; RegisterLevelStepTypes
// calls it, not RegisterGameplayTypes.
void RegisterGameManagerWeather() {
    engine::TypeRegistry::Instance()
        .Extend<GameManager>("weather")
        .Field("weatherHandler", &GameManager::weatherHandler)
        .Field("rainEffect", &GameManager::rainEffect)
        .Method("MakeDay", &GameManager::MakeDay)
        .Method("MakeNight", &GameManager::MakeNight)
        .Method("MakeRain", &GameManager::MakeRain);
}

} // namespace game
