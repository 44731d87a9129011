/*
 * Calls the registration functions of the level-step group in turn; RegisterGameManagerWeather
 * among them extends the GameManager type, which is registered elsewhere.
 */
#include "game/gameplay/LevelStepTypes.h"

#include "game/character/CameraHandler.h"
#include "game/gameplay/Door.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GarageDoor.h"
#include "game/gameplay/SkyboxTransition.h"
#include "game/gameplay/level_steps/ActionTrigger.h"

namespace game {

void RegisterLevelStepTypes() {
    RegisterDoor();
    RegisterGarageDoor();
    RegisterLevelStepTriggers();
    RegisterSkyboxTransition();
    RegisterGameManagerWeather();
    RegisterCameraHandler();
}

} // namespace game
