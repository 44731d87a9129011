// Event lists (order, snapshots, run-time removal) and clones (field copies, reference remap).

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "tests/testkit/Probe.h"
#include "tests/testkit/Recorder.h"

using namespace engine;
using testkit::Probe;

namespace {

class EventsAndClones : public ::testing::Test {
protected:
    // Runs for each test, so registering the types must bear repetition. It comes before the scene
    // listeners below, which name Probe's methods by string.
    void SetUp() override { testkit::RegisterProbeTypes(); }
    World w;
};

TEST_F(EventsAndClones, SceneListenersRunFirstThenRunTimeOnesInTheOrderAdded) {
    auto& target = w.CreateObject("T").AddComponent<Probe>();
    EventList list;
    std::vector<std::string> order;
    // The two kinds are added by turns. Scene listeners write to target.calls and run-time ones to
    // order, so each journal shows the order within its own kind.
    list.AddListener([&] { order.push_back("run-time 1"); });
    // The method is given by name and the argument is stored with the listener, so Invoke needs no
    // values: this one is journalled as "Add 1".
    ASSERT_TRUE(list.AddSceneListener(target, "Add", Argument::Int(1)));
    list.AddListener([&] { order.push_back("run-time 2"); });
    ASSERT_TRUE(list.AddSceneListener(target, "Name", Argument::String("second")));
    list.Invoke();
    EXPECT_EQ(target.calls, (std::vector<std::string>{"Add 1", "Name second"}));
    EXPECT_EQ(order, (std::vector<std::string>{"run-time 1", "run-time 2"}));
}

TEST_F(EventsAndClones, RemovingListenersRemovesOnlyTheRunTimeOnes) {
    auto& target = w.CreateObject("T").AddComponent<Probe>();
    EventList list;
    int runs = 0;
    list.AddSceneListener(target, "Ping");
    list.AddListener([&] { ++runs; });
    list.RemoveAllListeners();
    list.Invoke();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(target.calls.size(), 1u);
}

TEST_F(EventsAndClones, ChangesMadeDuringAnInvocationTakeEffectAtTheNextOne) {
    EventList list;
    std::vector<std::string> order;
    // Removes itself and the next listener while the list is running. The first Invoke still
    // finishes with both old ones, and the replacement waits for the second Invoke, where it is
    // the only one left.
    list.AddListener([&] {
        order.push_back("rebind");
        list.RemoveAllListeners();
        list.AddListener([&] { order.push_back("new"); });
    });
    list.AddListener([&] { order.push_back("old second"); });
    list.Invoke();
    list.Invoke();
    EXPECT_EQ(order, (std::vector<std::string>{"rebind", "old second", "new"}));
}

TEST_F(EventsAndClones, AListenerWhoseTargetIsDestroyedIsSkipped) {
    auto& gone = w.CreateObject("Gone");
    auto& probe = gone.AddComponent<Probe>();
    EventList list;
    list.AddSceneListener(probe, "Ping");
    int runs = 0;
    list.AddListener([&] { ++runs; });
    w.Destroy(gone);
    // The destruction is carried out at the end of this frame, so by Invoke the listener's target
    // is gone. The listener after it must still run.
    w.Step(1.0 / 60);
    list.Invoke();
    EXPECT_EQ(runs, 1);
}

TEST_F(EventsAndClones, ARealClickRespectsInteractableAndActiveButAClickFromCodeDoesNot) {
    auto& object = w.CreateObject("Button");
    auto& button = object.AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    struct Case {
        const char* name;
        bool interactable, active;
        int afterRealClick;
    };
    const Case cases[] = {{"an interactable active button clicks", true, true, 1},
                          {"a button that is not interactable ignores the player", false, true, 0},
                          {"an inactive button ignores the player", true, false, 0}};
    for (const auto& c : cases) {
        clicks = 0;
        button.interactable = c.interactable;
        object.SetActive(c.active);
        // Click stands for the player and checks both flags; onClick.Invoke below runs the
        // listeners whatever the flags say, hence one more click in every case.
        button.Click();
        EXPECT_EQ(clicks, c.afterRealClick) << c.name;
        button.onClick.Invoke();
        EXPECT_EQ(clicks, c.afterRealClick + 1) << c.name << " (from code)";
    }
}

TEST_F(EventsAndClones, AClonePointsIntoItselfAndKeepsOutsideReferences) {
    auto& outside = w.CreateObject("Outside");
    GameObject* tmpl = nullptr;
    {
        // Enabling waits for the end of the scope, so the card is inactive and fully wired before
        // any part of it could run.
        World::LoadScope scope(w);
        tmpl = &w.CreateObject("Card");
        tmpl->SetActive(false);
        auto& card = tmpl->AddComponent<Probe>();
        card.title = "Deliver: Food";
        card.number = 3;
        card.flavour = testkit::Flavour::Bitter;
        auto& accept = w.CreateObject("Accept", &tmpl->GetTransform());
        auto& button = accept.AddComponent<Button>();
        button.onClick.AddSceneListener(card, "Ping");
        // The references mix both kinds: object and the second record point out of the card, while
        // point, peer and the first record point into it. peer is the card itself.
        card.object = &outside;
        card.point = &accept.GetTransform();
        card.peer = &card;
        card.records = {{1, &accept}, {2, &outside}};
        // Would fail the test at the click below if the clone had taken it along.
        button.onClick.AddListener([] { FAIL() << "run-time listeners are not copied"; });
    }
    testkit::Recorder::Take();
    GameObject& copy = w.Clone(*tmpl, &outside.GetTransform());
    copy.SetActive(true);
    auto* card = copy.GetComponent<Probe>();
    // Looked up under the copy and not in the world, where the template's own Accept has the same
    // name.
    GameObject* accept =
        copy.GetTransform().Find("Accept") ? &copy.GetTransform().Find("Accept")->GetGameObject() : nullptr;
    // Stops here if either is missing, as the lines below read through both pointers.
    ASSERT_TRUE(card && accept);
    EXPECT_EQ(card->title, "Deliver: Food");
    EXPECT_EQ(card->number, 3);
    EXPECT_EQ(card->flavour, testkit::Flavour::Bitter);
    EXPECT_EQ(card->object.Get(), &outside) << "a reference out of the subtree stays";
    EXPECT_EQ(card->point.Get(), &accept->GetTransform()) << "a reference into the subtree moves to the copy";
    EXPECT_EQ(card->peer.Get(), card);
    EXPECT_EQ(card->records[0].where.Get(), accept);
    EXPECT_EQ(card->records[1].where.Get(), &outside);
    auto* button = accept->GetComponent<Button>();
    EXPECT_EQ(button->onClick.RuntimeListenerCount(), 0u);
    // The copy was activated above, so a real click goes through. The scene listener was made for
    // the template's card, and the check that its calls are empty shows that the listener moved.
    button->Click();
    EXPECT_EQ(card->calls, (std::vector<std::string>{"Ping"})) << "the copy's button calls the copy's card";
    EXPECT_TRUE(tmpl->GetComponent<Probe>()->calls.empty());
    EXPECT_EQ(copy.GetTransform().Parent(), &outside.GetTransform());
}

TEST_F(EventsAndClones, AnActiveCloneIsCreatedInsideTheCallAndStartedLater) {
    auto& tmpl = w.CreateObject("Template");
    tmpl.SetActive(false);
    tmpl.AddComponent<testkit::Recorder>("copy");
    // Empties the shared journal, so what the template recorded while it was set up is not taken
    // for the clone's.
    testkit::Recorder::Take();
    GameObject& copy = w.Clone(tmpl, Vec3(1, 2, 3), math::Euler(0, 90, 0));
    EXPECT_TRUE(testkit::Recorder::Take().empty()) << "a clone of an inactive template is inactive";
    copy.SetActive(true);
    // No step has run yet: Create and Enable come from within SetActive itself.
    EXPECT_EQ(testkit::Recorder::Take(), (std::vector<std::string>{"copy:Create", "copy:Enable"}));
    EXPECT_EQ(copy.GetTransform().Position(), Vec3(1, 2, 3));
    w.Step(1.0 / 60);
    // Only the first entry is compared, because the same step goes on to run the frame hooks.
    EXPECT_EQ(testkit::Recorder::Take().front(), "copy:Start");
}

} // namespace
