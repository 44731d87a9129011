#include "game/GameTypes.h"

#include "engine/io/EngineTypes.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/timeline/Timeline.h"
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
    engine::RegisterPhysicsTypes();
    engine::RegisterTimelineTypes();
    engine::RegisterNavigationTypes();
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
