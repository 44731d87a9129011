#pragma once
// The garage's name plate: previews the typed name live and stores it on save; the hub shows
// the stored name on the garage sign when the game scene starts.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Button;
class InputField;
class WorldText;
} // namespace engine

namespace game {

class GarageName : public engine::Behaviour {
public:
    // ---- designer data, in the game's declaration order ----
    engine::Handle<engine::WorldText> NamePlate;
    /// Where the player types the name.
    engine::Handle<engine::InputField> inputArea;
    /// Stores the typed name.
    engine::Handle<engine::Button> saveButton;

    /// Stores the field's text as typed in "GarageName".
    void SaveGarageName();

    /// The stored name read at the start.
    const std::string& CurrentName() const { return currentName; }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    std::string currentName;
};

void RegisterGarageName();

} // namespace game
