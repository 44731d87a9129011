#include "game/GameTypes.h"

#include "engine/io/EngineTypes.h"
#include "packages/Packages.h"

namespace game {

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    packages::RegisterPackageTypes();
}

} // namespace game
