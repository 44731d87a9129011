/*
 * Puts the separate registration functions behind one call, engine first, then packages, then the
 * game's own groups; the asset and scene fuzz targets make that call once, before they load
 * anything.
 */
#include "game/GameTypes.h"

#include "engine/runtime/EngineTypes.h"
#include "game/character/CharacterTypes.h"
#include "game/dialogue/DialogueTypes.h"
#include "game/frontend/FrontendTypes.h"
#include "game/gameplay/GameplayTypes.h"
#include "game/gameplay/LevelStepTypes.h"
#include "game/services/ServicesTypes.h"
#include "game/traffic/TrafficTypes.h"
#include "game/vehicles/VehicleTypes.h"
#include "packages/Packages.h"

namespace game {

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    packages::RegisterPackageTypes();
    RegisterServicesTypes();
    RegisterGameplayTypes();
    RegisterCharacterTypes();
    RegisterVehicleTypes();
    RegisterLevelStepTypes();
    RegisterFrontendTypes();
    RegisterDialogueTypes();
    RegisterTrafficTypes();
}

} // namespace game
