/*
 * Restores the stored selection when the screen starts and, alongside it, runs the bar fills as
 * tasks that don't depend on the selection. SelectChar is the one place that changes selectedID,
 * and it updates the frame, the texts and the buttons with it. SelectPlayer and
 * UnlockSelectedCharacter then act on that ID. Picking a character stores nothing by itself: the
 * choice reaches the preferences only through SelectPlayer.
 */
#include "game/frontend/CharacterSel.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"

namespace game {

using engine::Prefs;

namespace {

// An ID indexes both lists, so it must lie inside the shorter one: with 6 characters and 5 slots,
// ID 5 is refused.
bool ValidId(int ID, const CharacterSel& s) {
    return ID >= 0 && ID < static_cast<int>(s.characters.size()) && ID < static_cast<int>(s.AllCharsT.size());
}

void SetFill(const engine::Handle<engine::Image>& bar, float fill) {
    if (engine::Image* image = bar.Get()) image->SetFillAmount(fill);
}

} // namespace

void CharacterSel::OnStart() {
    StartTask(InitializeSliders());
    int stored = Prefs::Current().GetInt("SelectedChar", 0);
    // Without this fallback SelectChar would refuse the stored ID and leave the screen with no
    // selection shown. The preference itself keeps its old value until SelectPlayer runs. With an
    // empty list, 0 is refused as well.
    if (!ValidId(stored, *this)) {
        engine::Log::Warning("CharacterSel '" + GetGameObject().Path() + "': the stored \"SelectedChar\" " +
                             std::to_string(stored) + " is not a character; selecting 0");
        stored = 0;
    }
    SelectChar(stored);
}

bool CharacterSel::IsUnlocked(int ID) {
    // ID 0 needs no key. The other keys are built from the position in the list, so reordering the
    // characters would hand existing unlocks to different ones.
    return ID == 0 || Prefs::Current().GetInt("UnlockedChar_" + std::to_string(ID), 0) == 1;
}

void CharacterSel::SelectChar(int ID) {
    // Checked first: a refused selection changes nothing.
    if (!ValidId(ID, *this)) {
        engine::Log::Error("CharacterSel '" + GetGameObject().Path() + "': SelectChar(" + std::to_string(ID) +
                           ") is not a character of 'characters' and 'AllCharsT'");
        return;
    }
    const auto index = static_cast<std::size_t>(ID);
    // Every reference is resolved before anything changes (an unset one throws here).
    engine::Transform& slot = *AllCharsT[index];
    engine::Transform& frame = *selectedFrame;
    engine::Label& name = *nameplate;
    engine::Label& text = *description;
    engine::GameObject& unlock = *unlockButton;
    engine::GameObject& proceed = *continueButton;
    selectedID = ID;
    // The frame becomes a child of the slot first, because the local position set below counts
    // from the parent: zero then means the slot's own origin.
    frame.SetParent(&slot, true);
    frame.SetSiblingIndex(1);
    frame.SetLocalPosition({0, 0, 0});
    name.text = characters[index].characterName;
    text.text = characters[index].characterDescription;
    // Exactly one of the two buttons is left active.
    if (IsUnlocked(ID)) {
        unlock.SetActive(false);
        proceed.SetActive(true);
    } else {
        unlock.SetActive(true);
        proceed.SetActive(false);
    }
}

// OnStart reads this key back the next time the screen starts.
void CharacterSel::SelectPlayer() { Prefs::Current().SetInt("SelectedChar", selectedID); }

void CharacterSel::UnlockSelectedCharacter() {
    Prefs::Current().SetInt("UnlockedChar_" + std::to_string(selectedID), 1);
    // The buttons are switched here directly, since SelectChar doesn't run again after an unlock.
    unlockButton->SetActive(false);
    continueButton->SetActive(true);
}

engine::Task CharacterSel::InitializeSliders() {
    if (characters.empty()) co_return;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        // Each character's bars are emptied when its own turn comes, just before its fill starts.
        SetFill(characters[i].slider1, 0);
        SetFill(characters[i].slider2, 0);
        // The fill is started but not awaited, so fills overlap: with the default 0.05 s stagger
        // and 0.5 s duration, the third character starts about 0.1 s after the first, while that
        // one is still filling.
        StartTask(AnimateCharacterFill(static_cast<int>(i)));
        co_await engine::WaitSeconds{staggerDelay};
    }
}

engine::Task CharacterSel::AnimateCharacterFill(int index) {
    if (index < 0 || index >= static_cast<int>(characters.size())) co_return;
    const CharacterData& c = characters[static_cast<std::size_t>(index)];
    // Handles and targets are copied before the first wait, so later frames don't reach into the
    // characters list again.
    const engine::Handle<engine::Image> bar1 = c.slider1, bar2 = c.slider2;
    const float target1 = std::clamp(c.slider1Value, 0.0f, 1.0f);
    const float target2 = std::clamp(c.slider2Value, 0.0f, 1.0f);
    // With no bar to move or no time to move it in, the targets are set at once and no frame is
    // spent.
    if ((!bar1 && !bar2) || fillDuration <= 0) {
        SetFill(bar1, target1);
        SetFill(bar2, target2);
        co_return;
    }
    float elapsed = 0;
    while (elapsed < fillDuration) {
        elapsed += engine::Time::DeltaTime();
        // The share of the time passed scales both targets, so the two bars finish together: after
        // 0.25 s of 0.5 s, k is 0.5 and a target of 0.8 shows 0.4. The clamp stops a long last
        // frame from overshooting.
        const float k = std::clamp(elapsed / fillDuration, 0.0f, 1.0f);
        SetFill(bar1, k * target1);
        SetFill(bar2, k * target2);
        co_await engine::NextFrame{};
    }
    SetFill(bar1, target1);
    SetFill(bar2, target2);
}

void RegisterCharacterSel() {
    // Registers the record held by the characters list too, so a caller needs only this one
    // function.
    RegisterCharacterData();
    auto& r = engine::TypeRegistry::Instance();
    r.AddComponent<CharacterSel, engine::Behaviour>("CharacterSel")
        .Field("characters", &CharacterSel::characters)
        .Field("AllCharsT", &CharacterSel::AllCharsT)
        .Field("selectedFrame", &CharacterSel::selectedFrame)
        .Field("nameplate", &CharacterSel::nameplate)
        .Field("description", &CharacterSel::description)
        .Field("fillDuration", &CharacterSel::fillDuration)
        .Field("staggerDelay", &CharacterSel::staggerDelay)
        .Field("continueButton", &CharacterSel::continueButton)
        .Field("unlockButton", &CharacterSel::unlockButton)
        .Method("SelectChar", &CharacterSel::SelectChar)
        .Method("SelectPlayer", &CharacterSel::SelectPlayer)
        .Method("UnlockSelectedCharacter", &CharacterSel::UnlockSelectedCharacter);
}

} // namespace game
