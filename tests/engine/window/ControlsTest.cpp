// Keyboard and mouse to the input facade, without a window.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/window/Controls.h"

namespace {

using engine::Input;

// Feeds key and pointer events to Controls and reads the result back through the static Input
// facade. Input is installed on the fixture's world, and the tests step that world before they
// read key edges. Mouse motion is different: it is gathered between calls to BeginFrame, which
// turns it into axis values. Input is reset before and after each test, since it would otherwise
// carry state from one test to the next.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        Input::Install(world);
    }
    void TearDown() override { Input::Reset(); }
    engine::World world;
    engine::Controls controls;
};

TEST_F(ControlsTest, HeldKeysSetTheMoveAxes) {
    struct Case {
        const char* name;
        std::vector<std::string> held;
        float horizontal, vertical;
    };
    // Each direction counts once however many of its keys are down, so W with the up arrow gives 1
    // and not 2. Opposite directions add up to 0.
    const Case cases[] = {
        {"nothing", {}, 0, 0},
        {"W walks forward", {"W"}, 0, 1},
        {"S walks back", {"S"}, 0, -1},
        {"A and D steer", {"A"}, -1, 0},
        {"arrows too", {"RightArrow", "UpArrow"}, 1, 1},
        {"opposite keys cancel", {"A", "D"}, 0, 0},
        {"a key and its arrow count once", {"W", "UpArrow"}, 0, 1},
        {"diagonal back-left", {"S", "LeftArrow"}, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The axes follow the key events directly, so no world step is needed before reading them.
        for (const auto& k : c.held)
            controls.KeyDown(k);
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.horizontal);
        EXPECT_EQ(Input::GetAxisRaw("Vertical"), c.vertical);
        // Lets go of the keys so that the next case starts from nothing held, and both axes must
        // drop to 0 at once.
        controls.ReleaseAll();
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0);
        EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0);
    }
}

TEST_F(ControlsTest, KeysReachTheKeyboardAndTheFacadeKeysWithEdgesOncePerPress) {
    controls.KeyDown("LeftShift");
    controls.KeyDown("LeftShift"); // the key repeating while held
    controls.KeyDown("Space");
    // The step makes the key events visible as edges. The repeated KeyDown must not count as a
    // second press, so the edge is gone after the next step while the key stays held.
    world.Step(0.02);
    EXPECT_TRUE(Input::KeyboardWentDown("LeftShift"));
    EXPECT_TRUE(Input::KeyboardHeld("LeftShift"));
    EXPECT_TRUE(Input::GetKeyDown("Jump"));
    EXPECT_EQ(Input::GetAxisRaw("Jump"), 1);
    world.Step(0.02);
    EXPECT_FALSE(Input::KeyboardWentDown("LeftShift")) << "a held key went down once";
    controls.KeyUp("LeftShift");
    controls.KeyUp("Space");
    world.Step(0.02);
    EXPECT_TRUE(Input::KeyboardWentUp("LeftShift"));
    EXPECT_FALSE(Input::GetKey("Jump"));
    EXPECT_EQ(Input::GetAxisRaw("Jump"), 0);
}

TEST_F(ControlsTest, ALookDragSetsTheMouseAxesForOneFrame) {
    // Motion that arrives before BeginLook is dropped and must not show up in the first frame of
    // the drag.
    controls.PointerMoved({30, 30});
    controls.BeginFrame();
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0) << "motion without a drag does not look";
    controls.BeginLook();
    controls.PointerMoved({6, -2});
    controls.PointerMoved({4, -2});
    controls.BeginFrame();
    // 10 px right and 4 px up at 0.05 per pixel; the screen's y grows downward, Mouse Y upward.
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), 0.2f);
    // 100 pixels at 0.05 would be 5, which is cut to 1. The drag is still on, so BeginLook is not
    // needed again for a new frame.
    controls.PointerMoved({100, 0});
    controls.BeginFrame();
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 1) << "clamped to a full deflection";
    controls.BeginFrame();
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0) << "no motion, no look";
}

TEST_F(ControlsTest, EAsksForTheInteractionOnceAndEscapeAsksToQuit) {
    EXPECT_FALSE(controls.TakeInteractRequest());
    controls.KeyDown("E");
    // Taking the request also clears it, so one press of E gives one interaction.
    EXPECT_TRUE(controls.TakeInteractRequest());
    EXPECT_FALSE(controls.TakeInteractRequest());
    EXPECT_FALSE(controls.QuitRequested());
    controls.KeyDown("Escape");
    EXPECT_TRUE(controls.QuitRequested());
}

} // namespace
