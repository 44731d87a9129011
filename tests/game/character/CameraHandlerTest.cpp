// The orbit camera's handler: the look axes turn the rig (the vertical one within its range),
// and the swipe step counts armed frames with look input above 0.1 over separate swipes, then
// shows the hint and the joystick and advances the story 3 seconds later.

#include <memory>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "game/GameTypes.h"
#include "game/character/CameraHandler.h"
#include "packages/virtual_camera/OrbitalFollow.h"
#include "tests/testkit/Game.h"
#include "tests/testkit/game/HubScene.h"

using namespace engine;
using game::CameraHandler;

namespace {

/// Frames of a quarter second: a look value of 0.5 is reached and left within one frame
/// (the facade moves 3 units per second), so each frame of a swipe counts 0.25 s.
constexpr double kQuarter = 0.25;

struct CameraRig : ::testing::Test {
    CameraRig() {
        hubtest::Options o = hubtest::BareLevels(4);
        o.firstFrame = kQuarter;
        hub = std::make_unique<hubtest::HubScene>(world, o);
        auto& cam = world.CreateObject("Camera");
        orbit = &cam.AddComponent<packages::virtual_camera::OrbitalFollow>();
        orbit->followTarget = &hub->walker->GetTransform();
        orbit->verticalAxis = {10, -10, 60, false};
        handler = &cam.AddComponent<CameraHandler>();
        handler->orbitalFollow = orbit;
        handler->verticalSpeed = 40;
        handler->swipeDuration = 2;
    }
    ~CameraRig() override { Input::Reset(); }
    /// n frames with the look axes held at (x, y).
    void Look(int n, float x, float y = 0) {
        Input::SetAxis("Mouse X", x);
        Input::SetAxis("Mouse Y", y);
        for (int i = 0; i < n; ++i)
            world.Step(kQuarter);
    }

    testkit::Game running{game::RegisterGameTypes}; // a fresh, empty store and input
    World& world = running.GetWorld();
    std::unique_ptr<hubtest::HubScene> hub;
    packages::virtual_camera::OrbitalFollow* orbit = nullptr;
    CameraHandler* handler = nullptr;
};

TEST_F(CameraRig, LookInputTurnsTheRigArmedOrNotAndTheVerticalStopsAtItsRange) {
    struct Case {
        const char* name;
        float x, y;
        int frames;
        float horizontal, vertical; // expected after the frames
    };
    // Per frame: horizontal 100 × x × 0.25, vertical 40 × y × 0.25.
    const Case cases[] = {
        {"no input keeps the camera where it is", 0, 0, 4, 0, 10},
        {"half right for two frames: 2 × 12.5 degrees", 0.5f, 0, 2, 25, 10},
        {"half up for one frame: 5 degrees higher", 0, 0.5f, 1, 25, 15},
        {"full up for eight more frames stops at the top of the range", 0, 1, 8, 25, 60},
    };
    for (const Case& c : cases) {
        Look(c.frames, c.x, c.y);
        Look(1, 0, 0); // let the smoothed value settle back to 0 (it moves within a frame)
        EXPECT_FLOAT_EQ(orbit->horizontalAxis.value, c.horizontal) << c.name;
        EXPECT_FLOAT_EQ(orbit->verticalAxis.value, c.vertical) << c.name;
    }
    EXPECT_FALSE(handler->checkSwipe);
    EXPECT_FLOAT_EQ(handler->swipeDuration, 2) << "unarmed frames do not count";
}

TEST_F(CameraRig, TwoSeparateSwipesCompleteTheStepAndTheStoryMovesOnThreeSecondsLater) {
    handler->CheckSwipeStatus(true);
    Look(4, 0.5f);
    Look(4, 0); // the pause does not reset the count
    EXPECT_FLOAT_EQ(handler->swipeDuration, 1);
    Look(3, 0, -0.5f);
    EXPECT_FALSE(hub->joystick->ActiveSelf());
    Look(1, 0, -0.5f);
    EXPECT_TRUE(hub->joystick->ActiveSelf()) << "at the end of the second swipe";
    EXPECT_EQ(hub->secretaryText->text, "Use joystick to move around");
    EXPECT_FALSE(handler->checkSwipe);
    Look(11, 0);
    EXPECT_EQ(hubtest::ActiveLevel(*hub), 0) << "2.75 s later";
    Look(1, 0);
    EXPECT_EQ(hubtest::ActiveLevel(*hub), 1) << "3 s later";
    Look(20, 0.5f);
    EXPECT_EQ(hubtest::ActiveLevel(*hub), 1) << "once";
}

TEST_F(CameraRig, LookInputOfExactlyATenthDoesNotCount) {
    handler->CheckSwipeStatus(true);
    Look(20, 0.1f, 0);
    Look(20, 0, -0.1f);
    EXPECT_FLOAT_EQ(handler->swipeDuration, 2);
    Look(1, 0.11f, 0);
    EXPECT_FLOAT_EQ(handler->swipeDuration, 1.75f);
}

TEST_F(CameraRig, DisarmedHalfwayItKeepsItsTimeAndArmedAgainAfterTheEndItCompletesAtOnce) {
    handler->CheckSwipeStatus(true);
    Look(4, 0.5f);
    handler->CheckSwipeStatus(false);
    Look(8, 0.5f);
    EXPECT_FLOAT_EQ(handler->swipeDuration, 1) << "disarmed frames do not count";
    handler->CheckSwipeStatus(true);
    Look(4, 0.5f);
    EXPECT_TRUE(hub->joystick->ActiveSelf());
    Look(12, 0);
    ASSERT_EQ(hubtest::ActiveLevel(*hub), 1);

    // Armed again: the time left is already 0, so the first look frame completes it again.
    hub->joystick->SetActive(false);
    hub->secretaryText->text.clear();
    handler->CheckSwipeStatus(true);
    Look(1, 0.5f);
    EXPECT_TRUE(hub->joystick->ActiveSelf());
    EXPECT_EQ(hub->secretaryText->text, "Use joystick to move around");
    EXPECT_FLOAT_EQ(handler->swipeDuration, -0.25f);
    Look(12, 0);
    EXPECT_EQ(hubtest::ActiveLevel(*hub), 2) << "a further level";
}

TEST_F(CameraRig, TheStoryDoesNotMoveOnWhenTheHandlerIsSwitchedOffWithinTheThreeSeconds) {
    handler->swipeDuration = 0.25f;
    handler->CheckSwipeStatus(true);
    Look(1, 0.5f);
    ASSERT_TRUE(hub->joystick->ActiveSelf());
    Look(4, 0);
    handler->GetGameObject().SetActive(false);
    handler->GetGameObject().SetActive(true);
    Look(20, 0);
    EXPECT_EQ(hubtest::ActiveLevel(*hub), 0);
}

} // namespace
