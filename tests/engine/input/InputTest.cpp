// The input facade: raw and smoothed axes, key edges once per press, keyboard edges.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

// Feeds axis and key states into the static Input facade and steps a World to see what each frame
// reports. Input::Install ties the facade to the world, whose Step then moves the smoothed axes
// and renews the key edges, so a test sets a state, steps, and reads. Input is reset before the
// install and again in TearDown, while the world still exists.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        Input::Install(w);
    }
    void TearDown() override { Input::Reset(); }
    World w;
};

TEST_F(InputTest, TheSmoothedAxisMovesTowardTheRawValueAtItsSensitivity) {
    Input::SetAxis("Horizontal", 1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1);
    w.Step(0.1); // 3 units/s for 0.1 s
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5);
    // 0.3 plus 3 × 0.5 would be 1.8, so this shows that the smoothed value stops at the raw value.
    w.Step(0.5);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1);
    // The raw value is read without a step: clamping happens when the axis is set or read, not in
    // a frame.
    Input::SetAxis("Horizontal", 5);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1) << "axes are clamped to -1..1";
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Unknown"), 0);
}

TEST_F(InputTest, AFacadeKeyIsPressedInOneFrameOnlyWhileHeldForMany) {
    Input::SetKey("R", true);
    int pressedFrames = 0;
    for (int i = 0; i < 5; ++i) {
        w.Step(1.0 / 60);
        // Adds up the frames that report the press, so a repeated edge would give more than 1.
        pressedFrames += Input::GetKeyDown("R") ? 1 : 0;
        EXPECT_TRUE(Input::GetKey("R"));
    }
    EXPECT_EQ(pressedFrames, 1);
    Input::SetKey("R", false);
    w.Step(1.0 / 60);
    EXPECT_TRUE(Input::GetKeyUp("R"));
    EXPECT_FALSE(Input::GetKey("R"));
}

TEST_F(InputTest, AKeyboardKeyPressedAndReleasedInOneFrameShowsBothEdges) {
    // Both events arrive before a single step, so they must be remembered until that step even
    // though the key is already up again.
    Input::KeyboardPress("LeftShift");
    Input::KeyboardRelease("LeftShift");
    w.Step(1.0 / 60);
    EXPECT_TRUE(Input::KeyboardWentDown("LeftShift"));
    EXPECT_TRUE(Input::KeyboardWentUp("LeftShift"));
    EXPECT_FALSE(Input::KeyboardHeld("LeftShift"));
    // The edges last for one frame, and this step has to clear them both.
    w.Step(1.0 / 60);
    EXPECT_FALSE(Input::KeyboardWentDown("LeftShift"));
    EXPECT_FALSE(Input::KeyboardWentUp("LeftShift"));
}

} // namespace
