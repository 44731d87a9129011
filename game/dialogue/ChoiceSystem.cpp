/*
 * Opens a two-answer talk and routes the picked answer back to the trigger that opened it. The
 * trigger passes its texts and itself to ChoiceSystem, which lays out the screen with the shared
 * talk helpers, binds both buttons and starts the timed reveal. A click then goes through the
 * stored handle to Choice1Picked or Choice2Picked, which fires the matching list.
 */
#include "game/dialogue/ChoiceSystem.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "game/dialogue/DialogueManager.h"
#include "packages/virtual_camera/ConversationCamera.h"

namespace game {

void ChoiceSystem::UpdateDialogues(std::string dialogueText, std::string dialogueText2, std::string c1text,
                                   std::string c2text, engine::Transform* offerMaker,
                                   ChoiceTrigger* currentTrigger) {
    trigger = currentTrigger;
    talk::Show(PlayerControls, false);
    talk::Show(CarControls, false);
    talk::Show(DialogueButtons, false);
    talk::WriteLines(*dialogue1, *dialogue2, dialogueText, dialogueText2);
    choice1text->text = c1text;
    choice2text->text = c2text;
    talk::Present(*talkingCamera, offerMaker, ChoiceScreen, *dialogue1);
    ButtonPlacements();
    StartTask(waitnextdialogue());
}

void ChoiceSystem::ButtonPlacements() {
    engine::Handle<ChoiceSystem> self(this);
    // The helper may take self by reference because it runs only within this method; the listener
    // outlives it and so copies self and the member pointer.
    auto bind = [&self](engine::Button& button, void (ChoiceTrigger::*picked)()) {
        button.onClick.RemoveAllListeners();
        button.onClick.AddListener([self, picked] {
            ChoiceSystem* screen = self.Get();
            if (!screen) return;
            // The trigger is read at click time, so the answer goes to the talk now on screen.
            if (ChoiceTrigger* t = screen->trigger.Get()) (t->*picked)();
        });
    };
    bind(*Choice1, &ChoiceTrigger::Choice1Picked);
    bind(*Choice2, &ChoiceTrigger::Choice2Picked);
}

engine::Task ChoiceSystem::waitnextdialogue() { return talk::Reveal(dialogue2, DialogueButtons); }

void ChoiceTrigger::TriggerChoice() {
    choiceSystem->UpdateDialogues(dialogueText1, dialogueText2, choice1, choice2, FocusPoint.Get(), this);
}

void ChoiceTrigger::Choice1Picked() { Choice1Event.Invoke(); }

void ChoiceTrigger::Choice2Picked() { Choice2Event.Invoke(); }

} // namespace game
