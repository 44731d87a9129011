/*
 * Provides the steps that the talk screens share, in namespace talk, and the one-button screen
 * built from them. A screen hides controls and buttons, writes the lines while their boxes are
 * hidden, presents the camera, the screen and the first line, and leaves the rest to Reveal. The
 * trigger stored at opening decides whose list the Continue button fires.
 */
#include "game/dialogue/DialogueManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Widgets.h"
#include "packages/virtual_camera/ConversationCamera.h"

namespace game {

namespace talk {

engine::GameObject& LineBox(engine::Label& label) {
    // Switching the parent takes along everything else inside the box, not just the text.
    engine::Transform* parent = label.GetTransform().Parent();
    return parent ? parent->GetGameObject() : label.GetGameObject();
}

void Show(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* g = object.Get()) g->SetActive(shown);
}

void WriteLines(engine::Label& line1, engine::Label& line2, const std::string& text1,
                const std::string& text2) {
    // The boxes may still be visible from an earlier talk; hiding them first keeps the new second
    // line from showing before its turn.
    LineBox(line1).SetActive(false);
    LineBox(line2).SetActive(false);
    line1.text = text1;
    line2.text = text2;
}

void Present(packages::virtual_camera::ConversationCamera& camera, engine::Transform* focus,
             const engine::Handle<engine::GameObject>& screen, engine::Label& line1) {
    // The target is set before the camera goes on, so it does not start out framing the previous
    // speaker.
    camera.SetTrackingTarget(focus);
    camera.GetGameObject().SetActive(true);
    Show(screen, true);
    LineBox(line1).SetActive(true);
}

// The handles are taken by value because the task outlives the call that starts it; a label or
// button group gone by then is skipped.
engine::Task Reveal(engine::Handle<engine::Label> line2, engine::Handle<engine::GameObject> buttons) {
    co_await engine::WaitSeconds{1.0f};
    if (engine::Label* l = line2.Get()) LineBox(*l).SetActive(true);
    co_await engine::WaitSeconds{1.0f};
    Show(buttons, true);
}

} // namespace talk

void DialogueManager::UpdateDialogues(std::string dialogueText, std::string dialogueText2,
                                      engine::Transform* offerMaker, DialogueTrigger* dtrigger) {
    trigger = dtrigger;
    talk::Show(PlayerControls, false);
    talk::Show(CarControls, false);
    // The previous talk's reveal left the buttons shown, so they are hidden again until this one
    // ends.
    talk::Show(DialogueButtons, false);
    talk::WriteLines(*dialogue1, *dialogue2, dialogueText, dialogueText2);
    talk::Present(*talkingCamera, offerMaker, DialogueScreen, *dialogue1);
    PassButtonEvent();
    StartTask(waitnextdialogue());
}

void DialogueManager::PassButtonEvent() {
    engine::Button& button = *ContinueBtn;
    // Otherwise each opening would add a listener and one click would fire onContinue several
    // times.
    button.onClick.RemoveAllListeners();
    // Read at click time, so the button always serves the talk now on screen.
    button.onClick.AddListener([self = engine::Handle<DialogueManager>(this)] {
        DialogueManager* screen = self.Get();
        if (!screen) return;
        if (DialogueTrigger* t = screen->trigger.Get()) t->onContinue.Invoke();
    });
}

engine::Task DialogueManager::waitnextdialogue() { return talk::Reveal(dialogue2, DialogueButtons); }

void DialogueTrigger::TriggerDialogue() {
    dManager->UpdateDialogues(dialogue1, dialogue2, focusPoint.Get(), this);
}

} // namespace game
