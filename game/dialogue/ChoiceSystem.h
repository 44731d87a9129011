#pragma once
// The two-choice talk screen and the trigger of one such talk: two lines revealed as on the
// one-button screen, and two answer buttons that fire the current trigger's answer lists.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

namespace engine {
class Button;
class GameObject;
class Label;
class Transform;
} // namespace engine

namespace packages::virtual_camera {
class ConversationCamera;
}

namespace game {

class ChoiceTrigger;

class ChoiceSystem : public engine::Behaviour {
public:
    /// Root of the screen; shown when a talk opens.
    engine::Handle<engine::GameObject> ChoiceScreen;
    /// Parent of the two answer buttons; hidden at opening, shown at the end of the reveal.
    engine::Handle<engine::GameObject> DialogueButtons;
    engine::Handle<engine::GameObject> PlayerControls;
    engine::Handle<engine::GameObject> CarControls;
    /// The two lines, each inside its line box (its parent object).
    engine::Handle<engine::Label> dialogue1;
    engine::Handle<engine::Label> dialogue2;
    engine::Handle<packages::virtual_camera::ConversationCamera> talkingCamera;
    engine::Handle<engine::Button> Choice1;
    engine::Handle<engine::Button> Choice2;
    /// The captions on the two answer buttons.
    engine::Handle<engine::Label> choice1text;
    engine::Handle<engine::Label> choice2text;

    /// The talk on screen (run time).
    engine::Handle<ChoiceTrigger> trigger;

    /// Opens a two-choice talk: two lines, two captions, the speaker to frame and its trigger.
    void UpdateDialogues(std::string dialogueText, std::string dialogueText2, std::string c1text,
                         std::string c2text, engine::Transform* offerMaker, ChoiceTrigger* currentTrigger);

private:
    void ButtonPlacements();
    engine::Task waitnextdialogue();
};

class ChoiceTrigger : public engine::Behaviour {
public:
    engine::Handle<ChoiceSystem> choiceSystem;
    engine::EventList Choice1Event;
    engine::EventList Choice2Event;
    std::string dialogueText1;
    std::string dialogueText2;
    std::string choice1;
    std::string choice2;
    engine::Handle<engine::Transform> FocusPoint;

    void TriggerChoice();
    /// Fire the answer's list (a list the scene leaves empty does nothing).
    void Choice1Picked();
    void Choice2Picked();
};

} // namespace game
