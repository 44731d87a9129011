// The one-button and two-choice talk screens: the opening, the timed reveal, the buttons bound
// to the talk on screen, and the listeners the scene places.

#include <gtest/gtest.h>

#include "tests/game/dialogue/TalkScene.h"

using namespace engine;
using game::ChoiceTrigger;
using game::DialogueTrigger;
using talktest::TalkScene;

namespace {

class Talks : public ::testing::Test {
protected:
    // The trigger gets no continue listener here; tests add their own to `onContinue` before
    // opening the talk, and may give several triggers the same speaker.
    DialogueTrigger& Trigger(const std::string& name, const std::string& l1, const std::string& l2,
                             Transform& focus) {
        auto& t = world.CreateObject(name).AddComponent<DialogueTrigger>();
        t.dManager = s.talk;
        t.dialogue1 = l1;
        t.dialogue2 = l2;
        t.focusPoint = &focus;
        return t;
    }
    World world;
    TalkScene s{world};
};

// Both labels are filled at the opening, although the second box is still hidden. With steps of
// 0.25, three steps reach 0.75 with no second line, the fourth reaches 1.0 and shows it, and four
// more bring the buttons at 2.0.
TEST_F(Talks, ATalkShowsItsFirstLineAtOnceTheSecondAfterOneSecondAndTheButtonsAfterTwo) {
    Transform& seller = s.Speaker("Seller", {4, 0, 9});
    DialogueTrigger& t = Trigger("Hello", "Hi there!", "Need a hand?", seller);
    t.TriggerDialogue();
    EXPECT_TRUE(s.talkScreen->ActiveSelf());
    EXPECT_TRUE(s.talk1.box->ActiveSelf());
    EXPECT_FALSE(s.talk2.box->ActiveSelf());
    EXPECT_FALSE(s.talkButtons->ActiveSelf());
    EXPECT_FALSE(s.playerControls->ActiveSelf());
    EXPECT_FALSE(s.carControls->ActiveSelf()) << "both control sets hide, whatever the player was doing";
    EXPECT_EQ(s.talk1.label->text, "Hi there!");
    EXPECT_EQ(s.talk2.label->text, "Need a hand?");
    EXPECT_TRUE(s.camera->GetGameObject().ActiveSelf());
    EXPECT_EQ(s.camera->trackingTarget.Get(), &seller);
    s.Run(0.75);
    EXPECT_FALSE(s.talk2.box->ActiveSelf()) << "at 0.75 s";
    s.Run(0.25);
    EXPECT_TRUE(s.talk2.box->ActiveSelf()) << "at 1.0 s";
    EXPECT_FALSE(s.talkButtons->ActiveSelf()) << "at 1.0 s";
    s.Run(1.0);
    EXPECT_TRUE(s.talkButtons->ActiveSelf()) << "at 2.0 s";
    // The longer wait would expose a late step that closes the screen, restores the controls or
    // switches the camera off.
    s.Run(3.0);
    EXPECT_TRUE(s.talkScreen->ActiveSelf()) << "the screen never closes itself";
    EXPECT_FALSE(s.playerControls->ActiveSelf()) << "nor gives the controls back";
    EXPECT_TRUE(s.camera->GetGameObject().ActiveSelf());
}

// A new opening doesn't cancel the reveal already running, so two run side by side. A opens at 0
// and reveals at 1.0 and 2.0; B opens at 0.5 and its own reveal falls at 1.5 and 2.5. B's second
// line thus shows when B is just half a second old, already with B's text, because the labels were
// rewritten at the opening.
TEST_F(Talks, ASecondTalkHalfASecondLaterKeepsTheFirstRevealAndContinueServesOnlyTheSecond) {
    testkit::Probe& probe = s.Probe("Probe");
    Transform& a = s.Speaker("A", {0, 0, 5});
    Transform& b = s.Speaker("B", {3, 0, 5});
    DialogueTrigger& first = Trigger("First", "A1", "A2", a);
    DialogueTrigger& second = Trigger("Second", "B1", "B2", b);
    first.onContinue.AddSceneListener(probe, "Add", Argument::Int(1));
    second.onContinue.AddSceneListener(probe, "Add", Argument::Int(2));
    first.TriggerDialogue();
    s.Run(0.5);
    second.TriggerDialogue();
    EXPECT_FALSE(s.talk2.box->ActiveSelf()) << "the opening hides the second line again";
    EXPECT_EQ(s.camera->trackingTarget.Get(), &b);
    s.Run(0.5); // 1.0 s after A
    EXPECT_TRUE(s.talk2.box->ActiveSelf()) << "A's reveal shows the second line at its own time";
    EXPECT_EQ(s.talk2.label->text, "B2");
    s.Run(1.0); // 2.0 s after A
    EXPECT_TRUE(s.talkButtons->ActiveSelf()) << "A's reveal shows the buttons at 2.0 s";
    s.Run(0.5); // B's own reveal runs to its end too
    EXPECT_TRUE(s.talkButtons->ActiveSelf());
    EXPECT_TRUE(s.continueButton->Click());
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Add 2"})) << "B's onContinue, once; never A's";
}

// An opening replaces the listener added at run time but leaves the one placed by the scene, which
// runs first. If the old listener stayed, the second click would also log "Add 1" and the runtime
// count would be 2.
TEST_F(Talks, TheScenesOwnContinueListenerRunsAtEveryTalkBeforeTheTriggersList) {
    testkit::Probe& probe = s.Probe("Probe");
    s.continueButton->onClick.AddSceneListener(probe, "Name", Argument::String("close"));
    Transform& a = s.Speaker("A", {0, 0, 5});
    DialogueTrigger& first = Trigger("First", "1", "2", a);
    DialogueTrigger& second = Trigger("Second", "3", "4", a);
    first.onContinue.AddSceneListener(probe, "Add", Argument::Int(1));
    second.onContinue.AddSceneListener(probe, "Add", Argument::Int(2));
    first.TriggerDialogue();
    s.continueButton->onClick.Invoke();
    second.TriggerDialogue();
    s.continueButton->onClick.Invoke();
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Name close", "Add 1", "Name close", "Add 2"}));
    EXPECT_EQ(s.continueButton->onClick.RuntimeListenerCount(), 1u)
        << "each opening replaces its own listener";
    EXPECT_EQ(s.continueButton->onClick.SceneListenerCount(), 1u);
}

// The first talk's list opens the second while the button's event is still calling its listeners,
// so the listener being run is replaced during its own call. The call must finish without running
// the new listener; otherwise "Ping" would be logged at the first click, before the player has
// seen the second talk.
TEST_F(Talks, TheContinueListenerOfATalkMayOpenTheNextTalkOnTheSameButton) {
    Transform& a = s.Speaker("A", {0, 0, 5});
    DialogueTrigger& first = Trigger("First", "1", "2", a);
    DialogueTrigger& second = Trigger("Second", "3", "4", a);
    testkit::Probe& probe = s.Probe("Probe");
    first.onContinue.AddSceneListener(second, "TriggerDialogue");
    second.onContinue.AddSceneListener(probe, "Ping");
    first.TriggerDialogue();
    s.continueButton->onClick.Invoke();
    EXPECT_EQ(s.talk1.label->text, "3");
    EXPECT_TRUE(probe.calls.empty()) << "the re-bound button takes effect at the next click";
    s.continueButton->onClick.Invoke();
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Ping"}));
}

// The `Trigger` declared here hides the one in `Talks`, despite its different parameters, so a
// plain call in these tests makes a ChoiceTrigger. Each trigger also gets its own speaker, named
// after it.
class Choices : public Talks {
protected:
    ChoiceTrigger& Trigger(const std::string& name) {
        auto& t = world.CreateObject(name).AddComponent<ChoiceTrigger>();
        t.choiceSystem = s.choice;
        t.dialogueText1 = "Will you help me?";
        t.dialogueText2 = "It will not take long.";
        t.choice1 = "Yes";
        t.choice2 = "No";
        t.FocusPoint = &s.Speaker(name + "Speaker", {1, 0, 6});
        return t;
    }
};

TEST_F(Choices, AChoiceShowsItsCaptionsAndEachAnswerFiresItsOwnList) {
    testkit::Probe& probe = s.Probe("Probe");
    ChoiceTrigger& t = Trigger("Ask");
    t.Choice1Event.AddSceneListener(probe, "Add", Argument::Int(1));
    t.Choice2Event.AddSceneListener(probe, "Add", Argument::Int(2));
    t.TriggerChoice();
    EXPECT_EQ(s.caption1->text, "Yes");
    EXPECT_EQ(s.caption2->text, "No");
    EXPECT_EQ(s.choiceLine1.label->text, "Will you help me?");
    EXPECT_FALSE(s.carControls->ActiveSelf());
    EXPECT_FALSE(s.choiceButtons->ActiveSelf());
    // The buttons stay hidden for the first two seconds, and the clicks below are expected to
    // succeed.
    s.Run(2.0);
    EXPECT_TRUE(s.choiceButtons->ActiveSelf());
    // The second answer is clicked first, so the order of the log shows which button fired which
    // list. Both clicks work in one opening because an answer doesn't close the screen by itself.
    EXPECT_TRUE(s.choice2->Click());
    EXPECT_TRUE(s.choice1->Click());
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Add 2", "Add 1"}));
}

// The second answer's list is empty and firing it must do nothing. The first answer does have a
// listener, so a button wired to the wrong list would show up as "Add 1".
TEST_F(Choices, AnAnswerWithoutAListRunsOnlyTheButtonsSceneListeners) {
    testkit::Probe& probe = s.Probe("Probe");
    s.choice2->onClick.AddSceneListener(probe, "Name", Argument::String("close"));
    ChoiceTrigger& t = Trigger("Ask");
    t.Choice1Event.AddSceneListener(probe, "Add", Argument::Int(1));
    t.TriggerChoice();
    s.choice2->onClick.Invoke();
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Name close"}));
}

// The button here belongs to no talk screen and calls the trigger's method by name. The trigger
// has to fire its own list without the choice system: no screen opens, and the system's `trigger`
// is still null afterwards.
TEST_F(Choices, AnAnswerBoundInTheSceneFiresWithoutAnyScreenOpen) {
    testkit::Probe& probe = s.Probe("Probe");
    ChoiceTrigger& t = Trigger("Ask");
    t.Choice1Event.AddSceneListener(probe, "Ping");
    auto& button = world.CreateObject("Elsewhere").AddComponent<Button>();
    button.onClick.AddSceneListener(t, "Choice1Picked");
    button.Click();
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Ping"}));
    EXPECT_FALSE(s.choiceScreen->ActiveSelf());
    EXPECT_EQ(s.choice->trigger.Get(), nullptr);
}

} // namespace
