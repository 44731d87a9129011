// Doors and the garage door: the facing test of the animated door, the garage door's timed turn
// (and turning back past 90 degrees), its one-time story step and its opening on later starts.

#include <memory>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/prefs/Prefs.h"
#include "game/GameTypes.h"
#include "game/gameplay/Door.h"
#include "game/gameplay/GarageDoor.h"
#include "packages/outline/Outline.h"
#include "tests/testkit/Game.h"
#include "tests/testkit/game/HubScene.h"

using namespace engine;
using game::GarageDoor;

namespace {

/// A frame of exactly a quarter second: the door's default turn takes four.
constexpr double kQuarter = 0.25;

float AngleTo(const Transform& t, const Vec3& euler) {
    return math::Angle(t.LocalRotation(), math::Euler(euler));
}
/// How far the door has turned from its closed pose, (0, 30, 0) (degrees). A half turn has no
/// shorter way round, so the tests measure the progress, not the way.
float Turned(const Transform& t) { return AngleTo(t, {0, 30, 0}); }

TEST(Door, TheAnimationFollowsTheWayTheActivePlayerFaces) {
    struct Case {
        const char* name;
        Vec3 player;
        float playerYaw;
        bool carDrives; // the car is the active player, at the same place and yaw
        const char* expected;
    };
    // forwardRef stands at (0, 0, 5).
    const Case cases[] = {
        {"a player facing the reference point opens inward", {0, 0, 0}, 0, false, "DoorOpenAnim"},
        {"a player facing away from it opens outward", {0, 0, 0}, 180, false, "DoorOpenAnimOut"},
        {"a player standing on it (no direction) opens inward", {0, 0, 5}, 180, false, "DoorOpenAnim"},
        {"a player beside it facing along the door (dot exactly 0) opens inward",
         {-5, 0, 5},
         0,
         false,
         "DoorOpenAnim"},
        {"the driven car facing away decides, not the walker", {0, 0, 0}, 180, true, "DoorOpenAnimOut"},
    };
    for (const Case& c : cases) {
        testkit::Game running{game::RegisterGameTypes}; // a fresh, empty store
        World& w = running.GetWorld();
        hubtest::HubScene hub(w, hubtest::BareLevels(4));
        auto controller = std::make_shared<AnimatorController>();
        controller->states = {{"Closed", 1, true}, {"DoorOpenAnim", 1, false}, {"DoorOpenAnimOut", 1, false}};
        auto& doorObject = w.CreateObject("Door");
        auto& anim = doorObject.AddComponent<Animator>();
        anim.SetController(controller);
        anim.SetBool("Close", true);
        auto& ref = w.CreateObject("Front");
        ref.GetTransform().SetPosition({0, 0, 5});
        auto& door = doorObject.AddComponent<game::Door>();
        door.manager = hub.hub;
        door.forwardRef = &ref.GetTransform();
        door.anim = &anim;
        // The walker faces the reference point; the car (when it drives) faces as the case says.
        hub.walker->GetTransform().SetPosition(c.player);
        hub.walker->GetTransform().SetEulerAngles({0, c.carDrives ? 0 : c.playerYaw, 0});
        if (c.carDrives) {
            auto& car = w.CreateObject("Car");
            car.GetTransform().SetPosition(c.player);
            car.GetTransform().SetEulerAngles({0, c.playerYaw, 0});
            hub.hub->ActivePlayer = &car.GetTransform();
        }
        door.OpenDoor();
        EXPECT_EQ(anim.CurrentState(), c.expected) << c.name;
        EXPECT_FALSE(anim.GetBool("Close")) << c.name;
    }
}

struct GarageRig {
    explicit GarageRig(bool keyStored = false, float duration = 1, Vec3 closed = {0, 30, 0}) {
        if (keyStored) Prefs::Current().SetInt("GarageOpenComplete", 1);
        hubtest::Options o = hubtest::BareLevels(4);
        o.firstFrame = kQuarter;
        hub = std::make_unique<hubtest::HubScene>(world, o);
        World::LoadScope scope(world);
        GameObject& g = world.CreateObject("GarageDoor");
        g.SetLayer(8);
        g.GetTransform().SetLocalEulerAngles(closed);
        outline = &g.AddComponent<packages::outline::Outline>();
        audio = &g.AddComponent<AudioSource>();
        hud = &world.CreateObject("Hud", &g.GetTransform());
        door = &g.AddComponent<GarageDoor>();
        door->duration = duration;
        door->garageAudio = audio;
        door->HUD = hud;
    }
    /// Starts the door (its first activation) with a frame.
    void Start() { world.Step(kQuarter); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step(kQuarter);
    }
    const Transform& T() const { return door->GetTransform(); }

    testkit::Game running{game::RegisterGameTypes}; // a fresh, empty store
    World& world = running.GetWorld();
    std::unique_ptr<hubtest::HubScene> hub;
    GarageDoor* door = nullptr;
    packages::outline::Outline* outline = nullptr;
    AudioSource* audio = nullptr;
    GameObject* hud = nullptr;
};

TEST(GarageDoor, TheFirstOpeningTurnsTheDoorOverItsDurationAndAdvancesTheStoryOnce) {
    GarageRig rig;
    rig.Start();
    EXPECT_EQ(hubtest::ActiveLevel(*rig.hub), 0);
    rig.door->Interact();
    // The first pass runs inside the call with the frame time: a quarter of 180 degrees.
    EXPECT_NEAR(Turned(rig.T()), 45, 0.1f);
    EXPECT_TRUE(rig.door->rotateCoroutine);
    EXPECT_EQ(rig.door->GetGameObject().Layer(), 0);
    EXPECT_EQ(rig.audio->PlayCount(), 1);
    EXPECT_FALSE(rig.outline->IsEnabled());
    EXPECT_FALSE(rig.hud->ActiveSelf());
    EXPECT_EQ(Prefs::Current().GetInt("GarageOpenComplete", 0), 1);
    EXPECT_EQ(hubtest::ActiveLevel(*rig.hub), 1);
    rig.Frames(1);
    EXPECT_NEAR(Turned(rig.T()), 90, 0.1f);
    rig.Frames(2);
    EXPECT_LT(AngleTo(rig.T(), {180, 30, 0}), 0.01f) << "open after one second";
    EXPECT_TRUE(rig.door->rotateCoroutine) << "the loop ends at the next frame";
    rig.Frames(1);
    EXPECT_FALSE(rig.door->rotateCoroutine);
    EXPECT_EQ(hubtest::ActiveLevel(*rig.hub), 1);
}

TEST(GarageDoor, ASecondUseBeforeNinetyDegreesOpensFurtherAndPastItTurnsBack) {
    struct Case {
        const char* name;
        int framesBeforeSecondUse; // after the first use's own quarter
        float firstPassOfSecond;   // turned after the second turn's first pass, a quarter of the way
        float end;                 // turned at the end (degrees from closed)
    };
    const Case cases[] = {
        {"at 45 degrees the target is still the open pose", 0, 78.75f, 180},
        {"at 135 degrees the angles read back turned and the target is closed", 2, 101.25f, 0},
        {"a fully open door turns back closed", 4, 135, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GarageRig rig;
        rig.Start();
        rig.door->Interact();
        rig.Frames(c.framesBeforeSecondUse);
        rig.door->Interact();
        EXPECT_NEAR(Turned(rig.T()), c.firstPassOfSecond, 0.1f) << "a fresh full-length turn";
        EXPECT_EQ(rig.audio->PlayCount(), 2);
        rig.Frames(4);
        EXPECT_NEAR(Turned(rig.T()), c.end, 0.01f);
        EXPECT_FALSE(rig.door->rotateCoroutine);
        EXPECT_EQ(hubtest::ActiveLevel(*rig.hub), 1) << "the story advanced once";
    }
}

TEST(GarageDoor, EveryOpeningRunsItsStepsEvenWithoutAVisibleTurn) {
    struct Case {
        const char* name;
        bool keyStored;
        float duration;
        Vec3 closed;
        int expectedLevel;
    };
    const Case cases[] = {
        {"a duration of 0 opens at once", false, 0, {0, 30, 0}, 1},
        {"a negative duration opens at once", false, -2, {0, 30, 0}, 1},
        {"a door already at its open angle still counts as the first opening", false, 1, {180, 30, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GarageRig rig(c.keyStored, c.duration, c.closed);
        rig.Start();
        const Quat open = math::Euler(180, rig.T().LocalEulerAngles().y, rig.T().LocalEulerAngles().z);
        rig.door->Interact();
        if (c.duration <= 0) {
            EXPECT_LT(math::Angle(rig.T().LocalRotation(), open), 0.01f) << "in the call itself";
            EXPECT_FALSE(rig.door->rotateCoroutine);
        }
        rig.Frames(5);
        EXPECT_LT(math::Angle(rig.T().LocalRotation(), open), 0.01f);
        EXPECT_EQ(rig.audio->PlayCount(), 1);
        EXPECT_EQ(rig.door->GetGameObject().Layer(), 0);
        EXPECT_FALSE(rig.outline->IsEnabled());
        EXPECT_FALSE(rig.hud->ActiveSelf());
        EXPECT_TRUE(Prefs::Current().HasKey("GarageOpenComplete"));
        EXPECT_EQ(hubtest::ActiveLevel(*rig.hub), c.expectedLevel);
    }
}

TEST(GarageDoor, ALaterStartOpensTheDoorByItselfWithoutAdvancingTheStory) {
    GarageRig rig(true);
    EXPECT_EQ(rig.audio->PlayCount(), 0);
    rig.Start(); // the door's first activation opens it
    EXPECT_EQ(rig.audio->PlayCount(), 1);
    EXPECT_FALSE(rig.outline->IsEnabled());
    EXPECT_FALSE(rig.hud->ActiveSelf());
    rig.Frames(4);
    EXPECT_LT(AngleTo(rig.T(), {180, 30, 0}), 0.01f);
    EXPECT_EQ(hubtest::ActiveLevel(*rig.hub), 0);
}

TEST(GarageDoor, AMissingOutlineChangesNothing) {
    GarageRig rig;
    rig.Start();
    World::Current().Destroy(*rig.outline);
    rig.Frames(1);
    EXPECT_THROW(rig.door->Interact(), MissingReferenceError);
    EXPECT_EQ(rig.door->GetGameObject().Layer(), 8);
    EXPECT_EQ(rig.audio->PlayCount(), 0);
    EXPECT_FALSE(Prefs::Current().HasKey("GarageOpenComplete"));
}

} // namespace
