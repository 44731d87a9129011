/*
 * Puts a character's two stat values on its bars at once, without animation, and describes the
 * record to the type registry so that its fields can be read by name.
 */
#include "game/frontend/CharacterData.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace game {

void CharacterData::ApplyFill() const {
    // A value of 1.4 fills the bar to 1 while the stored value stays 1.4; an empty handle is
    // skipped.
    if (engine::Image* bar = slider1.Get()) bar->SetFillAmount(std::clamp(slider1Value, 0.0f, 1.0f));
    if (engine::Image* bar = slider2.Get()) bar->SetFillAmount(std::clamp(slider2Value, 0.0f, 1.0f));
}

void RegisterCharacterData() {
    engine::TypeRegistry::Instance()
        .AddRecord<CharacterData>("CharacterData")
        .Field("characterName", &CharacterData::characterName)
        .Field("characterDescription", &CharacterData::characterDescription)
        .Field("slider1", &CharacterData::slider1)
        .Field("slider2", &CharacterData::slider2)
        .Field("slider1Value", &CharacterData::slider1Value)
        .Field("slider2Value", &CharacterData::slider2Value);
}

} // namespace game
