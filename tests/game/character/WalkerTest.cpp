// The walking character: movement, gravity, sprint, and the look ray with the interaction button.

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/World.h"

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/character/CharacterMover.h"
#include "game/shared/iInteraction.h"
#include "packages/outline/Outline.h"
#include "tests/testkit/Game.h"
#include "tests/testkit/Scenes.h"
#include "tests/testkit/game/HubScene.h"

using namespace engine;
using game::CharacterMover;

namespace {

// One frame at 60 per second. Expected distances are written as speed times this, so walking at 2
// covers 2 / 60, about 0.033, per frame.
constexpr float kDt = 1.0f / 60.0f;

// A target that only counts its uses, once per object and once over all objects.
class Usable : public Behaviour, public game::iInteraction {
public:
    // Shared by all instances and not reset between tests, so a test compares it with a value read
    // beforehand. It can still be read after the object that was used has been destroyed, which
    // `uses` cannot.
    static inline int allUses = 0;
    int uses = 0;
    void Interact() override {
        ++uses;
        ++allUses;
    }
};

// Builds a walker on a floor with a camera behind it, wired to the interaction button of a
// disabled hub. Tests set input or turn the camera, step frames, and read the mover, the animator,
// the button and the click sound. The world is stepped by hand at a fixed frame time, so movement
// can be checked as exact distances.
class Walker : public ::testing::Test {
protected:
    void SetUp() override {
        {
            // Held over the whole setup, so the mover's references are all assigned before the
            // first frame is stepped below.
            World::LoadScope scope(world);
            testkit::Floor(world, 0, {200, 1, 200});

            hubtest::Options o;
            // No levels or demos are needed, so the hub scene is kept as small as its options
            // allow.
            o.levels = 0;
            o.demos = 0;
            o.demoPackSeconds = 0;
            o.hubEnabled = false; // only its registration and the button are used here
            hub = std::make_unique<hubtest::HubScene>(world, scope, o);
            button = hub->interactionButton;
            sprintImg = &world.CreateObject("SprintButton").AddComponent<Image>();

            auto& w = hub->walker->GetGameObject();
            w.GetTransform().SetPosition({0, 1.08f, 0});
            controller = &w.AddComponent<CharacterController>();
            animator = &w.AddComponent<Animator>();
            mover = &w.AddComponent<CharacterMover>();
            auto& skin = world.CreateObject("Skin0", &w.GetTransform());
            // Off at first, so that finding it on later shows the mover chose it.
            skin.SetActive(false);
            auto& cam = world.CreateObject("Camera");
            // Left unrotated, it looks along +Z at a height of 1.6. Targets at (0, 1.6, z) are
            // therefore straight ahead, and forward input moves the walker toward +Z.
            cam.GetTransform().SetPosition({0, 1.6f, -3});
            camera = &cam.GetTransform();
            click = &world.CreateObject("Click").AddComponent<AudioSource>();
            mover->Controller = controller;
            mover->anim = animator;
            // The two speeds differ, so `Speed` alone tells which gait is active.
            mover->WalkSpeed = 2;
            mover->SprintSpeed = 5;
            mover->TurnSmoothTime = 0.1f;
            mover->Cam = camera;
            mover->PlayerSkins = {&skin};
            // Measured against the camera at z = -3: a target at z = 2 is 5 away and the car at z
            // = 4 is 7 away, both within reach.
            mover->RayDistance = 10;
            // Only layer 8 is looked at, so every target a test builds has to be put on that
            // layer.
            mover->rayLayer = LayerMask::Of({8});
            mover->clickSound = click;
            mover->sprintColor = {1, 0, 0, 1};
            mover->walkColor = {1, 1, 1, 1};
            mover->sprintImg = sprintImg;
        }
        // The walker starts a little above its resting height. These frames let it land, so tests
        // begin grounded with `gravity` at -1.
        Frames(10); // settle on the floor
    }
    // Input is global state: a held axis or a Shift key that a test never releases would otherwise
    // carry over into the next one.
    void TearDown() override { Input::Reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step(kDt);
    }
    /// A usable box on layer 8 with an outline, `distance` m in front of the camera.
    Usable& MakeUsable(const char* name, Vec3 at) {
        // The box is centred on the world position `at`, so whether it is in view depends on where
        // the camera stands and looks.
        auto& g = world.CreateObject(name);
        g.SetLayer(8);
        g.GetTransform().SetPosition(at);
        g.AddComponent<BoxCollider>();
        auto& outline = g.AddComponent<packages::outline::Outline>();
        // Off at first, so an enabled outline in a test comes from the look ray.
        outline.SetEnabled(false);
        return g.AddComponent<Usable>();
    }
    // The object must carry an Outline, since the result of the lookup is used without a check.
    bool OutlineOn(Component& c) {
        return c.GetGameObject().GetComponent<packages::outline::Outline>()->IsEnabled();
    }
    Vec3 Position() { return mover->GetTransform().Position(); }

    testkit::Game running{game::RegisterGameTypes}; // a fresh, empty store
    // Refers into `running` and so has to stay declared after it, because members are initialised
    // in declaration order.
    World& world = running.GetWorld();
    // Declared after `running`, so it is destroyed first, while the world it was built in still
    // exists.
    std::unique_ptr<hubtest::HubScene> hub;
    Button* button = nullptr;
    Image* sprintImg = nullptr;
    CharacterController* controller = nullptr;
    Animator* animator = nullptr;
    CharacterMover* mover = nullptr;
    Transform* camera = nullptr;
    AudioSource* click = nullptr;
};

TEST_F(Walker, TheSelectedSkinIsSwitchedOnAndTheWalkSpeedSet) {
    EXPECT_TRUE(world.FindObject("Walker/Skin0")->ActiveSelf());
    EXPECT_FLOAT_EQ(mover->Speed, 2);
    EXPECT_FALSE(mover->inSprint);
}

// The walker has a single skin, so 0 is the only valid index and 1 is the nearest bad one. Each
// case stores its value first and then clones the walker, because the choice is read when a mover
// starts.
TEST_F(Walker, AStoredSkinPastTheSkinsFallsBackToTheFirstWithOneWarning) {
    struct Case {
        const char* name;
        int stored;
    };
    const Case cases[] = {
        {"the index just past the one skin", 1}, {"a far index", 7}, {"a negative index", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::Current().SetInt("SelectedChar", c.stored);
        // Must exist before the clone starts, or the warning would be missed.
        LogCapture log;
        GameObject& copy = world.Clone(*world.FindObject("Walker"));
        Frames(1);
        auto* moved = copy.GetComponent<CharacterMover>();
        EXPECT_TRUE(copy.GetTransform().Find("Skin0")->GetGameObject().ActiveSelf());
        EXPECT_FLOAT_EQ(moved->Speed, 2) << "the walker is playable";
        const auto warnings = log.Texts(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        // The text has to name both the key and the bad value, for instance 'SelectedChar' (7).
        EXPECT_NE(warnings[0].find("'SelectedChar' (" + std::to_string(c.stored) + ")"), std::string::npos)
            << warnings[0];
        EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
        // Removed at once, so the next case starts with only the original walker in the world.
        world.DestroyImmediate(copy);
    }
}

TEST_F(Walker, WithoutInputOnlyGravityMovesTheCharacter) {
    Vec3 before = Position();
    Frames(5);
    EXPECT_NEAR(Position().x, before.x, 1e-4);
    EXPECT_NEAR(Position().z, before.z, 1e-4);
    EXPECT_FLOAT_EQ(animator->GetFloat("Velocity"), 0);
    EXPECT_FLOAT_EQ(mover->gravity, -1) << "grounded every frame";
}

// Both pushes must cover the same 2 / 60 in one frame: the stick gives a direction, and its
// strength does not scale the speed.
TEST_F(Walker, AnyStickInputMovesAtFullSpeed) {
    struct Case {
        const char* name;
        float v;
    };
    const Case cases[] = {{"a stick pushed 5 % of the way", 0.05f}, {"a stick pushed all the way", 1.0f}};
    for (const auto& c : cases) {
        Vec3 before = Position();
        Input::SetAxis("Vertical", c.v);
        Frames(1);
        EXPECT_NEAR(Position().z - before.z, 2 * kDt, 1e-3) << c.name;
        EXPECT_FLOAT_EQ(animator->GetFloat("Velocity"), 1) << c.name;
    }
}

// Straight back is yaw 180. From 10 degrees the shorter way is +170, from 350 it is -170, so the
// two cases must turn in opposite directions.
TEST_F(Walker, BackwardsInputTurnsThroughTheSmallerAngleAndMovesAtOnce) {
    struct Case {
        const char* name;
        float startYaw;
        int turnSign;
    };
    const Case cases[] = {{"facing 10 degrees it turns up toward 180", 10, +1},
                          {"facing 350 degrees it turns down toward 180", 350, -1}};
    for (const auto& c : cases) {
        Input::SetAxis("Vertical", 0);
        Frames(1);
        // Clears the turning speed left by the previous case, which would otherwise carry over
        // into this one's smoothing.
        mover->turnSmoothVelocity = 0;
        mover->GetTransform().SetEulerAngles({0, c.startYaw, 0});
        Vec3 before = Position();
        Input::SetAxis("Vertical", -1);
        Frames(1);
        float yaw = mover->GetTransform().EulerAngles().y;
        // The signed shortest difference, so a turn from 350 down to 340 counts as -10 wherever
        // the angle wraps.
        float turned = math::DeltaAngle(c.startYaw, yaw);
        // Multiplying by the expected sign makes a correct turn positive in both cases, so one
        // comparison serves for both.
        EXPECT_GT(turned * static_cast<float>(c.turnSign), 0.0f) << c.name << ": yaw " << yaw;
        EXPECT_LT(std::abs(turned), 90.0f) << c.name << ": smoothed, not snapped";
        EXPECT_NEAR(Position().z - before.z, -2 * kDt, 1e-3) << c.name << ": the move goes straight back";
    }
}

// Frame by frame `gravity` reads -1, -1.05, -1.1 and -1.15. The walking speed of 2 scales the fall
// too, so the fourth frame drops 1.15 × 2 / 60, about 0.038.
TEST_F(Walker, GravityFallsByThreePerSecondOnceTheGroundIsGone) {
    EXPECT_FLOAT_EQ(mover->gravity, -1);
    mover->GetTransform().SetPosition({0, 50, 0}); // far above the floor
    Frames(1);
    EXPECT_FLOAT_EQ(mover->gravity, -1) << "the grounded flag is still last frame's";
    Frames(1);
    EXPECT_NEAR(mover->gravity, -1 - 3 * kDt, 1e-6);
    Frames(1);
    EXPECT_NEAR(mover->gravity, -1 - 6 * kDt, 1e-6);
    float y = Position().y;
    Frames(1);
    EXPECT_NEAR(Position().y - y, (-1 - 9 * kDt) * 2 * kDt, 1e-4) << "falls at gravity x Speed x frame time";
}

// Both key events fall into one frame, and the release has to win over the press. The second press
// is not released, so the sprint holds through the frame that is checked.
TEST_F(Walker, ShiftDownAndUpInOneFrameEndsWalking) {
    Input::KeyboardPress("LeftShift");
    Input::KeyboardRelease("LeftShift");
    Frames(1);
    EXPECT_FALSE(mover->inSprint);
    EXPECT_FLOAT_EQ(mover->Speed, 2);
    Input::KeyboardPress("LeftShift");
    Frames(1);
    EXPECT_TRUE(mover->inSprint);
    EXPECT_TRUE(animator->GetBool("Run"));
    EXPECT_EQ(sprintImg->color, (Color{1, 0, 0, 1}));
}

// No frame runs between the calls, so speed, flag and colour must all change inside SwitchSprint
// itself.
TEST_F(Walker, SwitchSprintTwiceReturnsToWalking) {
    mover->SwitchSprint();
    EXPECT_TRUE(mover->inSprint);
    EXPECT_FLOAT_EQ(mover->Speed, 5);
    EXPECT_EQ(sprintImg->color, mover->sprintColor);
    mover->SwitchSprint();
    EXPECT_FALSE(mover->inSprint);
    EXPECT_FLOAT_EQ(mover->Speed, 2);
    EXPECT_EQ(sprintImg->color, mover->walkColor);
}

TEST_F(Walker, TheLookRayBindsTheButtonOncePerFrameAndClicksOncePerNewTarget) {
    Usable& computer = MakeUsable("Computer", {0, 1.6f, 2});
    Usable& box = MakeUsable("Box", {3, 1.6f, 2});
    // Plays are compared with this starting count, so earlier sounds do not matter.
    int plays = click->PlayCount();
    Frames(20);
    EXPECT_TRUE(button->GetGameObject().ActiveSelf());
    EXPECT_TRUE(OutlineOn(computer));
    // The button is bound again while the target stays in view, so the old listener must be
    // dropped each time. Otherwise one tap would use the computer many times.
    EXPECT_EQ(button->onClick.RuntimeListenerCount(), 1u) << "exactly one listener after many frames";
    EXPECT_EQ(click->PlayCount(), plays + 1) << "one click sound for the first frame only";
    button->Click();
    EXPECT_EQ(computer.uses, 1);

    // The view jumps from one target to the other within a single frame, so there is no frame
    // without a hit. That is why the outline moves but no new click is heard.
    camera->LookAt(box.GetTransform().Position());
    Frames(1);
    EXPECT_FALSE(OutlineOn(computer));
    EXPECT_TRUE(OutlineOn(box));
    EXPECT_EQ(click->PlayCount(), plays + 1) << "no sound passing straight to another object";
    button->Click();
    EXPECT_EQ(box.uses, 1);
    EXPECT_EQ(computer.uses, 1);

    // Looking along -X meets no target. This clears `lastHit`, and that in turn makes the next hit
    // count as new.
    camera->LookAt(camera->Position() + Vec3(-1, 0, 0)); // at nothing
    Frames(1);
    EXPECT_FALSE(button->GetGameObject().ActiveSelf());
    EXPECT_FALSE(OutlineOn(box));
    EXPECT_FALSE(mover->lastHit);
    camera->LookAt(box.GetTransform().Position());
    Frames(1);
    EXPECT_EQ(click->PlayCount(), plays + 2) << "found again after nothing: the sound plays again";
}

// The collider sits on the child while the Rigidbody and the Outline sit on the parent. The hit is
// remembered as the parent's transform, yet the tap has to reach the Usable on the door.
TEST_F(Walker, ACarsOutlineComesFromItsBodyAndItsUseFromTheHitCollidersObject) {
    auto& car = world.CreateObject("Car");
    car.SetLayer(8);
    car.GetTransform().SetPosition({0, 1.6f, 4});
    auto& body = car.AddComponent<Rigidbody>();
    // Kinematic, so the car stays at the height of the ray instead of falling.
    body.SetKinematic(true);
    car.AddComponent<packages::outline::Outline>().SetEnabled(false);
    auto& door = world.CreateObject("Door", &car.GetTransform());
    door.SetLayer(8);
    door.AddComponent<BoxCollider>();
    auto& usable = door.AddComponent<Usable>();
    Frames(2);
    EXPECT_TRUE(car.GetComponent<packages::outline::Outline>()->IsEnabled());
    EXPECT_EQ(mover->lastHit.Get(), &car.GetTransform());
    button->Click();
    EXPECT_EQ(usable.uses, 1);
}

// Covers two ways a bound target can fail to respond: a wall with an outline but no iInteraction,
// and a computer destroyed after the button was bound to it.
TEST_F(Walker, ATapOnAnObjectThatIsNotUsableOrIsGoneDoesNothing) {
    auto& wall = world.CreateObject("Wall");
    wall.SetLayer(8);
    wall.GetTransform().SetPosition({0, 1.6f, 2});
    wall.AddComponent<BoxCollider>();
    wall.AddComponent<packages::outline::Outline>();
    Frames(2);
    ASSERT_TRUE(button->GetGameObject().ActiveSelf());
    int uses = Usable::allUses;
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(Usable::allUses, uses);
    // At z = 1 it stands in front of the wall at z = 2, so the ray meets it first.
    Usable& computer = MakeUsable("Computer", {0, 1.6f, 1});
    Frames(2);
    ASSERT_EQ(mover->lastHit.Get(), &computer.GetTransform());
    world.Destroy(computer.GetGameObject());
    world.Step(kDt); // destroyed at the end of this frame, after the ray bound it
    // Invokes the event directly, so the listener runs whatever state the button is in by now.
    button->onClick.Invoke();
    EXPECT_EQ(Usable::allUses, uses) << "the bound collider is gone: nothing is called";
}

} // namespace
