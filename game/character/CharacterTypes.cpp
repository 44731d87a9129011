/*
 * Passes a single registration call on to the mover's and the effects' own registration functions.
 */
#include "game/character/CharacterTypes.h"

#include "game/character/ActiveCharacter.h"
#include "game/character/CharacterMover.h"

namespace game {

void RegisterCharacterTypes() {
    RegisterCharacterMover();
    RegisterCharacterEffects();
}

} // namespace game
