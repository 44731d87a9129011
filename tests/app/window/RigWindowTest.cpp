// The vehicle test rig in the window, offscreen: the keyboard selects and drives a vehicle, its
// back doors open, and R restarts the scene by its build index.

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/window/Window.h"
#include "tests/app/window/ShippedScene.h"

namespace {

class RigWindow : public windowtest::ShippedScene {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(4)); }
    void Key(const char* key, bool down) { session->GetWindow().QueueKey(key, down); }
    engine::Transform& Van() { return session->GetWorld().FindObject("Van")->GetTransform(); }
};

TEST_F(RigWindow, TheKeyboardDrivesTheVanOpensItsDoorsAndRRestartsTheRig) {
    Run(10);
    Key("2", true);
    Run(1);
    Key("2", false);
    Key("W", true);
    Key("O", true);
    Run(120);
    Key("W", false);
    Key("O", false);
    Run(1);
    EXPECT_GT(Van().Position().z, 2) << "W drove the van";
    engine::Animator* doors = session->GetWorld().FindObject("Van")->GetComponent<engine::Animator>();
    EXPECT_TRUE(doors->GetBool("Open"));
    EXPECT_NEAR(session->GetWorld().FindObject("Van/DoorLeft")->GetTransform().LocalEulerAngles().y, 100, 1)
        << "the left door swung open";
    Key("R", true);
    Run(2);
    Key("R", false);
    Run(2);
    EXPECT_NEAR(Van().Position().z, 0, 0.05f) << "the window's loop reloaded the rig";
    EXPECT_FALSE(session->GetWorld().FindObject("Van")->GetComponent<engine::Animator>()->GetBool("Open"));
}

} // namespace
