/*
 * Builds the talk, choice and haggling screens in code and wires them as a loaded scene would be.
 * The constructor makes the hub first, since its canvas is the parent of the screens and its cash
 * owner is reused, then a shared camera, then each system with its screen. Objects are created and
 * wired inside one load scope, and a single frame runs after it closes. Tests then open a screen
 * through a trigger, move time with Run and read the results through the stored pointers, which do
 * not own what they point to.
 */
#include "tests/game/dialogue/TalkScene.h"

#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace talktest {

namespace {

// The label is a child of the box, so hiding the box hides the text while the label can still be
// written. The names repeat from screen to screen under different parents, so use the returned
// pointers rather than a search by name.
Line MakeLine(World& w, const std::string& name, Transform& screen) {
    Line l;
    l.box = &w.CreateObject(name + "Box", &screen);
    l.label = &w.CreateObject(name, &l.box->GetTransform()).AddComponent<Label>();
    return l;
}

Button& MakeButton(World& w, const std::string& name, Transform& parent) {
    return w.CreateObject(name, &parent).AddComponent<Button>();
}

} // namespace

TalkScene::TalkScene(World& w) : world(w) {
    // The probe types are registered before anything is built, because scene listeners address a
    // probe's methods by name.
    testkit::RegisterProbeTypes();
    // This has to come before the hub is made, so that its cash owner doesn't pick up a balance
    // left by an earlier test.
    Prefs::SetCurrent(nullptr);
    {
        // The inner block ends the load before Run is called, so the first frame finds the
        // references between systems, screens and camera already set.
        World::LoadScope scope(w);
        hubtest::Options o;
        o.levels = 0;
        o.demos = 0;
        o.demoPackSeconds = 0;
        o.hubEnabled = false; // only the canvas and the cash owner are used here
        hub = std::make_unique<hubtest::HubScene>(w, scope, o);
        GameObject& canvas = *hub->canvas;
        playerControls = &w.CreateObject("PlayerControls", &canvas.GetTransform());
        carControls = &w.CreateObject("CarControls", &canvas.GetTransform());
        auto& camObject = w.CreateObject("TalkCamera");
        camObject.AddComponent<Camera>().depth = 5;
        camera = &camObject.AddComponent<packages::virtual_camera::ConversationCamera>();
        // The camera starts switched off, so a test that finds it active knows that an opened
        // screen turned it on. The three systems share it, and its tracking target shows who spoke
        // last.
        camObject.SetActive(false);

        cash = hub->cash;

        // The systems live on an object of their own, outside the screens, so switching a screen
        // off does not switch off the system that runs it.
        auto& screens = w.CreateObject("Screens");
        talk = &screens.AddComponent<game::DialogueManager>();
        talkScreen = &w.CreateObject("Talk", &canvas.GetTransform());
        talk1 = MakeLine(w, "Line1", talkScreen->GetTransform());
        talk2 = MakeLine(w, "Line2", talkScreen->GetTransform());
        talkButtons = &w.CreateObject("Buttons", &talkScreen->GetTransform());
        continueButton = &MakeButton(w, "Continue", talkButtons->GetTransform());
        talk->DialogueScreen = talkScreen;
        talk->DialogueButtons = talkButtons;
        talk->PlayerControls = playerControls;
        talk->CarControls = carControls;
        talk->dialogue1 = talk1.label;
        talk->dialogue2 = talk2.label;
        talk->talkingCamera = camera;
        talk->ContinueBtn = continueButton;
        // Only the screen itself is switched off; the boxes and buttons below it keep their own
        // active flags. A talk therefore has to hide its second line and buttons itself when it
        // opens, which the tests check through ActiveSelf.
        talkScreen->SetActive(false);

        choice = &screens.AddComponent<game::ChoiceSystem>();
        choiceScreen = &w.CreateObject("Choice", &canvas.GetTransform());
        choiceLine1 = MakeLine(w, "Line1", choiceScreen->GetTransform());
        choiceLine2 = MakeLine(w, "Line2", choiceScreen->GetTransform());
        choiceButtons = &w.CreateObject("Buttons", &choiceScreen->GetTransform());
        choice1 = &MakeButton(w, "Choice1", choiceButtons->GetTransform());
        choice2 = &MakeButton(w, "Choice2", choiceButtons->GetTransform());
        caption1 = &w.CreateObject("Caption", &choice1->GetTransform()).AddComponent<Label>();
        caption2 = &w.CreateObject("Caption", &choice2->GetTransform()).AddComponent<Label>();
        choice->ChoiceScreen = choiceScreen;
        choice->DialogueButtons = choiceButtons;
        choice->PlayerControls = playerControls;
        choice->CarControls = carControls;
        choice->dialogue1 = choiceLine1.label;
        choice->dialogue2 = choiceLine2.label;
        choice->talkingCamera = camera;
        choice->Choice1 = choice1;
        choice->Choice2 = choice2;
        choice->choice1text = caption1;
        choice->choice2text = caption2;
        choiceScreen->SetActive(false);

        bargain = &screens.AddComponent<game::BargainSystem>();
        bargainScreen = &w.CreateObject("Haggle", &canvas.GetTransform());
        bargainLine1 = MakeLine(w, "Line1", bargainScreen->GetTransform());
        bargainLine2 = MakeLine(w, "Line2", bargainScreen->GetTransform());
        bargainButtons = &w.CreateObject("Buttons", &bargainScreen->GetTransform());
        buyButton = &MakeButton(w, "Buy", bargainButtons->GetTransform());
        // The panel is a sibling of the buttons, not a child, so a refused offer can close it
        // while the buttons stay.
        bargainPanel = &w.CreateObject("BargainPanel", &bargainScreen->GetTransform());
        offer = &w.CreateObject("Offer", &bargainPanel->GetTransform()).AddComponent<InputField>();
        // Unlike the other two systems, this one is given no car controls, and a haggling test
        // relies on them staying active.
        bargain->TalkingScreen = bargainScreen;
        bargain->DialogueButtons = bargainButtons;
        bargain->PlayerControls = playerControls;
        bargain->BargainPanel = bargainPanel;
        bargain->dialogue1 = bargainLine1.label;
        bargain->dialogue2 = bargainLine2.label;
        bargain->talkingCamera = camera;
        bargain->buyButton = buyButton;
        bargain->offerInput = offer;
        bargainScreen->SetActive(false);
    }
    Run(0.25);
}

void TalkScene::Run(double seconds, double dt) {
    // The tolerance stops rounding in the sum from adding a step. A length that is no multiple of
    // `dt` is rounded up: 0.3 at the default 0.25 runs two steps.
    for (double t = 0; t < seconds - 1e-9; t += dt)
        world.Step(dt);
}

Transform& TalkScene::Speaker(const std::string& name, const Vec3& at) {
    Transform& t = world.CreateObject(name).GetTransform();
    t.SetPosition(at);
    t.SetRotation(math::Euler(Vec3(0, 180, 0)));
    return t;
}

testkit::Probe& TalkScene::Probe(const std::string& name) {
    return world.CreateObject(name).AddComponent<testkit::Probe>();
}

} // namespace talktest
