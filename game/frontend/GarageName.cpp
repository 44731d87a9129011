/*
 * Reads the stored name once at the start, then chooses every frame what the plate shows: the
 * typed text, or the stored name while the field is empty.
 */
#include "game/frontend/GarageName.h"

#include "engine/core/TypeRegistry.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"

namespace game {

void GarageName::OnStart() { currentName = engine::Prefs::Current().GetString("GarageName", "FOR SALE"); }

void GarageName::OnFrame() {
    // All three references are followed every frame, so the scene has to set each of them.
    engine::InputField& field = *inputArea;
    engine::WorldText& plate = *NamePlate;
    engine::Button& save = *saveButton;
    // Blanks count as a name: only an empty field falls back to the stored one.
    if (!field.text.empty()) {
        plate.text = field.text;
        save.interactable = true;
    } else {
        plate.text = currentName;
        save.interactable = false;
    }
}

// Stores the field as it stands; what holds back an empty name is the save button, which OnFrame
// disables while the field is empty.
void GarageName::SaveGarageName() { engine::Prefs::Current().SetString("GarageName", inputArea->text); }

void RegisterGarageName() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddComponent<GarageName, engine::Behaviour>("GarageName")
        .Field("NamePlate", &GarageName::NamePlate)
        .Field("inputArea", &GarageName::inputArea)
        .Field("saveButton", &GarageName::saveButton)
        .Method("SaveGarageName", &GarageName::SaveGarageName);
}

} // namespace game
