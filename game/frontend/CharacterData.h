#pragma once
// One selectable character: name, description and two stat bars with their values.

#include <string>

#include "engine/core/Handle.h"

namespace engine {
class Image;
}

namespace game {

struct CharacterData {
    std::string characterName;
    /// Several lines.
    std::string characterDescription;
    /// Stat bars; either may be left empty.
    engine::Handle<engine::Image> slider1;
    engine::Handle<engine::Image> slider2;
    /// The bars' values; shown clamped to 0..1.
    float slider1Value = 0;
    float slider2Value = 0;

    engine::Handle<engine::Image> Slider1() const { return slider1; }
    engine::Handle<engine::Image> Slider2() const { return slider2; }
    float Slider1Value() const { return slider1Value; }
    float Slider2Value() const { return slider2Value; }
    /// Sets each present bar's fill at once to its value clamped to 0..1.
    void ApplyFill() const;
};

void RegisterCharacterData();

} // namespace game
