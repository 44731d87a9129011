#include "game/gameplay/LevelStepTypes.h"

#include "game/gameplay/Door.h"
#include "game/gameplay/GarageDoor.h"

namespace game {

void RegisterLevelStepTypes() {
    RegisterDoor();
    RegisterGarageDoor();
}

} // namespace game
