#pragma once
// The one-button talk screen and the trigger of one such talk. Opening a talk hides the
// player's controls, shows the first line, points the talking camera at the speaker and binds
// the Continue button; the second line follows after 1 s and the buttons after 2 s. The screen
// never closes itself: the listeners that the scene places do that.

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

class DialogueTrigger;

class DialogueManager : public engine::Behaviour {
public:
    /// Root of the screen; shown when a talk opens.
    engine::Handle<engine::GameObject> DialogueScreen;
    /// Parent of the screen's buttons; hidden at opening, shown at the end of the reveal.
    engine::Handle<engine::GameObject> DialogueButtons;
    /// The walking and the driving on-screen controls; both hidden at opening.
    engine::Handle<engine::GameObject> PlayerControls;
    engine::Handle<engine::GameObject> CarControls;
    /// The two lines; each label's parent object is its line box.
    engine::Handle<engine::Label> dialogue1;
    engine::Handle<engine::Label> dialogue2;
    engine::Handle<packages::virtual_camera::ConversationCamera> talkingCamera;
    engine::Handle<engine::Button> ContinueBtn;

    /// The talk on screen (run time).
    engine::Handle<DialogueTrigger> trigger;

    /// Opens a one-button talk with its two lines, the speaker to frame and its trigger.
    void UpdateDialogues(std::string dialogueText, std::string dialogueText2, engine::Transform* offerMaker,
                         DialogueTrigger* dtrigger);

private:
    void PassButtonEvent();
    engine::Task waitnextdialogue();
};

class DialogueTrigger : public engine::Behaviour {
public:
    engine::Handle<DialogueManager> dManager;
    std::string dialogue1;
    std::string dialogue2;
    /// What the talking camera frames during the talk.
    engine::Handle<engine::Transform> focusPoint;
    /// Fired by the Continue button while this talk is on screen.
    engine::EventList onContinue;

    void TriggerDialogue();
};

namespace talk {
/// The line box of a label: its parent object (the label's own object when it has none).
engine::GameObject& LineBox(engine::Label& label);
/// Shows or hides an object when the handle is set.
void Show(const engine::Handle<engine::GameObject>& object, bool shown);
/// Hides both line boxes, then writes the two lines.
void WriteLines(engine::Label& line1, engine::Label& line2, const std::string& text1,
                const std::string& text2);
/// Points the camera at the focus and switches it on, shows the screen, then the first line box.
void Present(packages::virtual_camera::ConversationCamera& camera, engine::Transform* focus,
             const engine::Handle<engine::GameObject>& screen, engine::Label& line1);
/// The reveal: 1 s later the second line box, 1 s after that the buttons.
engine::Task Reveal(engine::Handle<engine::Label> line2, engine::Handle<engine::GameObject> buttons);
} // namespace talk

} // namespace game
