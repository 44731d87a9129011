// The level-step utilities: event relays, animation-event receivers, turners, the minimap holder
// and its identifiers, and the "replace boxes with points" command.

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/gameplay/level_steps/ConsistentData.h"
#include "game/gameplay/level_steps/EventPasser.h"
#include "game/gameplay/level_steps/LookAt.h"
#include "game/gameplay/level_steps/PointMaker.h"
#include "packages/minimap/Minimap.h"
#include "tests/testkit/Game.h"
#include "tests/testkit/Probe.h"
#include "tests/testkit/game/HubScene.h"

using namespace engine;
using game::animationBasics;
using game::EventPasser;
using game::FadeEvent;

namespace {

// Exercises small scene helpers one at a time: listeners handed on to buttons and fades, objects
// that turn, minimap registration, and boxes swapped for empty points. Tests build a few objects
// in the fixture's world, trigger a helper directly or by stepping frames, and read the result
// from probes, rotations or the object tree. Probes log their calls by name, so one that fires
// twice can be told from one that fires once. The box replacement runs in worlds of its own,
// because it removes objects and is tried with both ways of removal.
constexpr double kFrame = 1.0 / 60;

struct Utilities : ::testing::Test {
    void Frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i)
            world.Step(dt);
    }
    /// A probe whose Ping records each call of a scene listener.
    testkit::Probe& Probe(const char* name) {
        return world.CreateObject(name).AddComponent<testkit::Probe>();
    }
    // Counts only the entries named Ping, so other calls that a probe may have logged do not
    // disturb the result.
    static int Pings(const testkit::Probe& p) {
        return static_cast<int>(std::count(p.calls.begin(), p.calls.end(), "Ping"));
    }
    // Compares by the angle between the rotations and not by Euler values, since 270 and -90
    // degrees of yaw are the same facing.
    static void ExpectNear(const Quat& a, const Quat& b, const char* what) {
        EXPECT_LT(math::Angle(a, b), 0.05f) << what;
    }
    // The probe types are registered together with the game's, as the tests add both kinds of
    // component to one world. Must stay above world, which refers into it.
    testkit::Game running{[] {
        testkit::RegisterProbeTypes();
        game::RegisterGameTypes();
    }};
    World& world = running.GetWorld();
};

// ---- EventPasser, animationBasics, FadeEvent ----

TEST_F(Utilities, PassingEventsTwiceLeavesOneRuntimeListenerBesideTheScenesOwn) {
    auto& button = world.CreateObject("Interact").AddComponent<Button>();
    testkit::Probe& sceneTarget = Probe("SceneTarget");
    testkit::Probe& passedTarget = Probe("PassedTarget");
    button.onClick.AddSceneListener(sceneTarget, "Ping");
    auto& passer = world.CreateObject("Passer").AddComponent<EventPasser>();
    passer.interactButton = &button;
    passer.eventstoPass.AddSceneListener(passedTarget, "Ping");
    passer.PassEvents();
    // The repeat has to replace the listener of the first call. If it were added beside it, the
    // single click below would ping passedTarget twice.
    passer.PassEvents();
    EXPECT_EQ(button.onClick.RuntimeListenerCount(), 1u);
    EXPECT_EQ(button.onClick.SceneListenerCount(), 1u) << "the scene's listener stays";
    button.Click();
    EXPECT_EQ(Pings(passedTarget), 1);
    EXPECT_EQ(Pings(sceneTarget), 1);
    // A look ray re-binding the button replaces the listener.
    button.onClick.RemoveAllListeners();
    // The empty listener plays the part of a new binding. The count of passedTarget staying at 1
    // after another click shows that the passed listener is gone.
    button.onClick.AddListener([] {});
    button.Click();
    EXPECT_EQ(Pings(passedTarget), 1);
}

TEST_F(Utilities, TheFadesEventsFireOnceAtTheNextEndOfTheFadeWhileTheScenesFireEachTime) {
    struct Case {
        const char* name;
        int passes;
    };
    const Case cases[] = {{"passed once", 1}, {"passed twice before the fade ends", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share the fixture's world, but fade, relay and probes are made anew, so the
        // counts start from zero.
        auto& fadeObject = world.CreateObject("Fade");
        auto& fade = fadeObject.AddComponent<animationBasics>();
        testkit::Probe& sceneTarget = Probe("SceneTarget");
        testkit::Probe& duringTarget = Probe("DuringTarget");
        fade.animationEndEvent.AddSceneListener(sceneTarget, "Ping");
        auto& relay = world.CreateObject("Relay").AddComponent<FadeEvent>();
        relay.Fade = &fade;
        relay.duringFade.AddSceneListener(duringTarget, "Ping");
        for (int i = 0; i < c.passes; ++i)
            relay.PassEvents();
        EXPECT_EQ(fade.animationEndEvent.RuntimeListenerCount(), 1u);
        // Called directly in place of a running animation. The first call reaches both probes and
        // drops the passed listener; the second reaches only the scene's, which gives 1 and 2
        // pings.
        fade.callEvent();
        EXPECT_EQ(Pings(duringTarget), 1);
        EXPECT_EQ(fade.animationEndEvent.RuntimeListenerCount(), 0u) << "dropped after firing";
        fade.callEvent();
        EXPECT_EQ(Pings(duringTarget), 1) << "not again";
        EXPECT_EQ(Pings(sceneTarget), 2) << "the scene's listener fires at every call";
        EXPECT_EQ(fade.animationEndEvent.SceneListenerCount(), 1u);
    }
}

TEST_F(Utilities, TurnOffDeactivatesTheReceiversOwnObject) {
    auto& parent = world.CreateObject("Panel");
    // Given a parent so that the test can tell switching off the receiver's own object from
    // switching off the whole panel.
    auto& g = world.CreateObject("FadeImage", &parent.GetTransform());
    g.AddComponent<animationBasics>().turnOff();
    EXPECT_FALSE(g.ActiveSelf());
    EXPECT_TRUE(parent.ActiveSelf());
}

// ---- LookAt, rotator ----

TEST_F(Utilities, LookAtTurnsOnlyAboutTheVerticalTowardTheActivePlayer) {
    struct Case {
        const char* name;
        Vec3 player;
        float yaw; // expected, degrees
    };
    // The sign stands at the origin, so the yaw follows from the player's x and z alone: (10, 10)
    // gives 45 degrees, (0, -5) gives 180 and (-4, 0) gives 270. The heights 6 and -3 must have no
    // effect.
    const Case cases[] = {
        {"a player on a higher floor ahead-right: 45 degrees, no tilt", {10, 6, 10}, 45},
        {"a player below and behind: 180 degrees, no tilt", {0, -3, -5}, 180},
        {"a player to the left on the same floor", {-4, 0, 0}, 270},
    };
    hubtest::Options o;
    o.levels = 0;
    o.demos = 0;
    o.demoPackSeconds = 0;
    o.hubEnabled = false; // only its ActivePlayer is read
    hubtest::HubScene hub(world, o);
    Transform& player = hub.walker->GetTransform(); // the hub's ActivePlayer
    auto& sign = world.CreateObject("Sign");
    // The expected rotations hold yaw only, so this tilt and roll must be gone after the first
    // frame and not be carried along.
    sign.GetTransform().SetEulerAngles({20, 0, 10}); // tilted and rolled in the scene
    sign.AddComponent<game::LookAt>().Manager = hub.hub;
    for (const Case& c : cases) {
        player.SetPosition(c.player);
        Frames(1);
        ExpectNear(sign.GetTransform().Rotation(), math::Euler(0, c.yaw, 0), c.name);
    }
    // Straight above the object there is no horizontal direction: the facing stays.
    const Quat before = sign.GetTransform().Rotation();
    // The horizontal offset is now (0, 0), which has no direction to turn to. The sign must keep
    // the 270 degrees left by the last case.
    player.SetPosition({0, 8, 0});
    Frames(1);
    ExpectNear(sign.GetTransform().Rotation(), before, "straight above");
}

TEST_F(Utilities, TheRotatorTurnsAtItsSpeedAboutItsOwnAxesWhateverTheFrameRate) {
    struct Case {
        const char* name;
        Vec3 start; // Euler, degrees
        double dt;
        int frames;
    };
    // At 90 degrees per second, 60 frames turn 1.5 degrees each and 20 frames turn 4.5 each; both
    // add up to 90. A fixed turn per frame would fail one of the two.
    const Case cases[] = {
        {"upright, one second at 60 frames per second", {0, 0, 0}, 1.0 / 60, 60},
        {"upright, one second at 20 frames per second", {0, 0, 0}, 1.0 / 20, 20},
        {"tilted 30 degrees, the turn is about its own up axis", {30, 0, 0}, 1.0 / 60, 60},
    };
    for (const Case& c : cases) {
        auto& g = world.CreateObject(c.name);
        // The order of the product in the check below matters: the start rotation on the left
        // makes the quarter turn happen about the object's tilted up axis. Swapped, it would be a
        // turn about the world's vertical, which differs for the 30 degree case.
        g.GetTransform().SetEulerAngles(c.start);
        g.AddComponent<game::rotator>().angles = {0, 90, 0};
        Frames(c.frames, c.dt);
        // A quarter turn about the local up axis after the object's own rotation.
        ExpectNear(g.GetTransform().Rotation(), math::Euler(c.start) * math::Euler(0, 90, 0), c.name);
        world.Destroy(g);
    }
}

TEST_F(Utilities, TheRotatorStandsStillAtTimeScaleZero) {
    auto& g = world.CreateObject("Fan");
    g.AddComponent<game::rotator>().angles = {0, 90, 0};
    Time::SetTimeScale(0);
    // Half a second, which would be a turn of 45 degrees at normal speed.
    Frames(30);
    // The scale is set on the Time class and not on this world, so the test puts it back itself.
    Time::SetTimeScale(1);
    ExpectNear(g.GetTransform().Rotation(), math::kIdentity, "no turn");
}

// ---- ConsistentData, MapIdentifier ----

TEST_F(Utilities, TheFirstMinimapHolderStaysRegisteredUntilItIsGone) {
    auto& first = world.CreateObject("Data").AddComponent<game::ConsistentData>();
    auto& second = world.CreateObject("Data2").AddComponent<game::ConsistentData>();
    EXPECT_EQ(game::ConsistentData::Instance.Get(), &first);
    EXPECT_TRUE(second.GetGameObject().ActiveSelf()) << "the other one is left alone";
    world.Destroy(first.GetGameObject());
    // Lets the destruction take effect before the next holder is made.
    Frames(1);
    auto& third = world.CreateObject("Data3").AddComponent<game::ConsistentData>();
    // The second holder is still alive here but has not moved up into the free place; the place
    // goes to the next holder created.
    EXPECT_EQ(game::ConsistentData::Instance.Get(), &third) << "a destroyed instance counts as absent";
}

TEST_F(Utilities, EachEnablingHighlightsTheItemOnceMore) {
    auto& data = world.CreateObject("Data").AddComponent<game::ConsistentData>();
    auto& map = world.CreateObject("Map").AddComponent<packages::minimap::MinimapRenderer>();
    // The identifier is never handed a map, so it has to reach this one through the holder. That
    // is why the map is set before the shop is first switched on.
    data.Map = &map;
    auto& shop = world.CreateObject("Shop");
    // Switched off before its components are added, so that the first enabling happens when both
    // the item and the identifier are in place.
    shop.SetActive(false);
    auto& item = shop.AddComponent<packages::minimap::MinimapItem>();
    auto& identifier = shop.AddComponent<game::MapIdentifier>();
    EXPECT_TRUE(map.highlightedItems.empty()) << "an inactive object adds nothing";
    shop.SetActive(true);
    ASSERT_EQ(map.highlightedItems.size(), 1u);
    shop.SetActive(false);
    EXPECT_EQ(map.highlightedItems.size(), 1u) << "disabling removes nothing";
    shop.SetActive(true);
    identifier.SetEnabled(false);
    identifier.SetEnabled(true);
    // Two activations of the object and one re-enabling of the component make three entries. The
    // list keeps duplicates, and they refer to the same item.
    ASSERT_EQ(map.highlightedItems.size(), 3u);
    for (const auto& h : map.highlightedItems)
        EXPECT_EQ(h.Get(), &item);
}

// ---- PointMaker ----

TEST_F(Utilities, BoxNamesMatchInAnyLetterCaseAndInsideLongerWords) {
    struct Case {
        const char* name;
        bool box;
    };
    // The three letters must stand together but may lie anywhere in the name, so Inbox counts as a
    // box while spaces between the letters, or an empty name, do not.
    const Case cases[] = {{"Box", true},   {"box_12", true}, {"CardBOARDbOx", true}, {"Boxes", true},
                          {"Inbox", true}, {"Crate", false}, {"B o x", false},       {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(game::NamesABox(c.name), c.box) << "'" << c.name << "'";
}

// Plain pointers into a small object tree. Those to box, hidden and outer no longer point at
// living objects once the replacement has finished, so they must not be followed after that.
struct PointScene {
    GameObject* maker = nullptr;
    GameObject* shelf = nullptr;
    GameObject* box = nullptr;     // Shelf/Box, second of three children
    GameObject* hidden = nullptr;  // an inactive "HiddenBOX" under the maker
    GameObject* outer = nullptr;   // "OuterBox" holding "InnerBox"
    GameObject* outside = nullptr; // a "Box" that is not below the maker
};

PointScene MakePointScene(World& world) {
    PointScene p;
    p.maker = &world.CreateObject("BoxMaker"); // its own name holds "box" too
    p.maker->AddComponent<game::PointMaker>();
    p.shelf = &world.CreateObject("Shelf", &p.maker->GetTransform());
    // The shelf is moved and turned so that local and world values differ. The box at local (0,
    // 0.5, 2) ends up at (7, 1.5, 0) in the world, with a yaw of 90 + 30 = 120 degrees.
    p.shelf->GetTransform().SetPosition({5, 1, 0});
    p.shelf->GetTransform().SetEulerAngles({0, 90, 0});
    world.CreateObject("Left", &p.shelf->GetTransform());
    p.box = &world.CreateObject("Box", &p.shelf->GetTransform());
    p.box->GetTransform().SetLocalPosition({0, 0.5f, 2});
    p.box->GetTransform().SetLocalEulerAngles({0, 30, 0});
    world.CreateObject("Right", &p.shelf->GetTransform());
    p.hidden = &world.CreateObject("HiddenBOX", &p.maker->GetTransform());
    p.hidden->SetActive(false);
    p.outer = &world.CreateObject("OuterBox", &p.maker->GetTransform());
    world.CreateObject("InnerBox", &p.outer->GetTransform());
    world.CreateObject("Crate", &p.maker->GetTransform());
    p.outside = &world.CreateObject("Box");
    return p;
}

// Lists the direct children in sibling order and leaves out those already marked for destruction,
// so the result holds the survivors only.
std::vector<std::string> ChildNames(const GameObject& g) {
    std::vector<std::string> out;
    for (const Transform* t : g.GetTransform().Children())
        if (!t->GetGameObject().IsDestroyPending()) out.push_back(t->GetGameObject().name);
    return out;
}

TEST_F(Utilities, BoxesBelowTheMakerBecomePointsInTheirPlacesAndTheMakerStays) {
    struct Case {
        const char* name;
        game::PointMaker::Removal removal;
    };
    const Case cases[] = {{"while the game runs", game::PointMaker::Removal::EndOfFrame},
                          {"while authoring", game::PointMaker::Removal::AtOnce}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        PointScene p = MakePointScene(w);
        // Position and rotation are recorded in world terms beforehand, because the box no longer
        // exists when the point is compared with it.
        const Vec3 boxAt = p.box->GetTransform().Position();
        const Quat boxTurn = p.box->GetTransform().Rotation();
        // Handles can be asked whether their object still exists, which a raw pointer cannot
        // answer after the removal.
        Handle<GameObject> box = p.box, outer = p.outer;
        EXPECT_EQ(p.maker->GetComponent<game::PointMaker>()->ReplaceBoxesWithPoints(c.removal), 3)
            << "Box, HiddenBOX and OuterBox; the inner box goes with the outer one";
        // Only the deferred removal needs a frame. With AtOnce no step is made, so the handles
        // must already be empty when the call returns.
        if (c.removal == game::PointMaker::Removal::EndOfFrame) {
            EXPECT_TRUE(box) << "still there until the end of the frame";
            w.Step(kFrame);
        }
        EXPECT_FALSE(box);
        EXPECT_FALSE(outer);
        EXPECT_EQ(ChildNames(*p.shelf), (std::vector<std::string>{"Left", "Box_point", "Right"}))
            << "the point takes the box's place among its siblings";
        // The suffix is added to the name as it was spelled, and the inactive box is replaced like
        // the others. Shelf and Crate keep their names and places.
        EXPECT_EQ(ChildNames(*p.maker),
                  (std::vector<std::string>{"Shelf", "HiddenBOX_point", "OuterBox_point", "Crate"}));
        // Index 1 is the box's former place between Left and Right, as the name check above has
        // shown.
        Transform& point = p.shelf->GetTransform().GetChild(1);
        EXPECT_LT(glm::length(point.Position() - boxAt), 1e-4f);
        ExpectNear(point.Rotation(), boxTurn, "turned like the box");
        EXPECT_EQ(point.ChildCount(), 0) << "an empty object";
        EXPECT_EQ(point.GetGameObject().Components().size(), 1u) << "a transform only";
        EXPECT_EQ(p.maker->name, "BoxMaker");
        EXPECT_FALSE(p.maker->IsDestroyPending());
        EXPECT_EQ(p.outside->name, "Box") << "objects elsewhere are left alone";
        EXPECT_FALSE(p.outside->IsDestroyPending());
    }
}

} // namespace
