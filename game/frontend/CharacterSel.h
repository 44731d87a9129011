#pragma once
// The character-select screen of the main menu: a frame marks the picked character's slot, its
// name and description show, and a continue or an unlock button is offered by its lock state.
// When the screen starts, every character's two stat bars fill from empty, one after another.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/frontend/CharacterData.h"

namespace engine {
class Label;
}

namespace game {

class CharacterSel : public engine::Behaviour {
public:
    // ---- designer data, in the game's declaration order ----
    /// The selectable characters; the index is the character ID, 0 is always available.
    std::vector<CharacterData> characters;
    /// Each character's slot on the screen, by ID.
    std::vector<engine::Handle<engine::Transform>> AllCharsT;
    /// Marks the selected slot.
    engine::Handle<engine::Transform> selectedFrame;
    engine::Handle<engine::Label> nameplate;
    engine::Handle<engine::Label> description;
    /// Time one character's bars take to fill (s).
    float fillDuration = 0.5f;
    /// Delay between the starts of consecutive characters' fills (s).
    float staggerDelay = 0.05f;
    /// Shown while the selected character is unlocked.
    engine::Handle<engine::GameObject> continueButton;
    /// Shown while the selected character is locked.
    engine::Handle<engine::GameObject> unlockButton;

    /// Selects a character: frame, texts and the button of its lock state.
    void SelectChar(int ID);
    /// Stores the selection in "SelectedChar".
    void SelectPlayer();
    /// Stores "UnlockedChar_" + the selected ID = 1 and offers continue.
    void UnlockSelectedCharacter();

    /// The selected character's ID.
    int SelectedID() const { return selectedID; }
    /// Whether character `ID` counts as unlocked (0 always; others when their key holds exactly 1).
    static bool IsUnlocked(int ID);

protected:
    void OnStart() override;

private:
    engine::Task InitializeSliders();
    engine::Task AnimateCharacterFill(int index);

    int selectedID = 0;
};

void RegisterCharacterSel();

} // namespace game
