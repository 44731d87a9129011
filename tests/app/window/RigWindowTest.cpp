// The vehicle test rig in the window, offscreen: the keyboard selects and drives a vehicle, its
// back doors open, and R restarts the scene by its build index.

#include <gtest/gtest.h>

#include "app/Window.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/window/Window.h"
#include "tests/testkit/Run.h"
#include "tests/testkit/TempDir.h"

namespace {

class RigWindow : public ::testing::Test {
protected:
    void SetUp() override {
        app::WindowOptions o;
        o.buildIndex = 4;
        o.assets = testkit::Source("assets");
        o.width = 320;
        o.height = 180;
        o.offscreen = true;
        o.sound = false;
        o.prefs = dir.File("prefs.db").string();
        std::string error;
        session = app::Session::Start(o, error);
        ASSERT_TRUE(session) << error;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            session->HandleEvents();
            session->Simulate(1.0 / 60.0);
        }
    }
    void Key(const char* key, bool down) { session->GetWindow().QueueKey(key, down); }
    engine::Transform& Van() { return session->GetWorld().FindObject("Van")->GetTransform(); }

    testkit::TempDir dir;
    std::unique_ptr<app::Session> session;
};

TEST_F(RigWindow, TheKeyboardDrivesTheVanOpensItsDoorsAndRRestartsTheRig) {
    Frames(10);
    Key("2", true);
    Frames(1);
    Key("2", false);
    Key("W", true);
    Key("O", true);
    Frames(120);
    Key("W", false);
    Key("O", false);
    Frames(1);
    EXPECT_GT(Van().Position().z, 2) << "W drove the van";
    engine::Animator* doors = session->GetWorld().FindObject("Van")->GetComponent<engine::Animator>();
    EXPECT_TRUE(doors->GetBool("Open"));
    EXPECT_NEAR(session->GetWorld().FindObject("Van/DoorLeft")->GetTransform().LocalEulerAngles().y, 100, 1)
        << "the left door swung open";
    Key("R", true);
    Frames(2);
    Key("R", false);
    Frames(2);
    EXPECT_NEAR(Van().Position().z, 0, 0.05f) << "the window's loop reloaded the rig";
    EXPECT_FALSE(session->GetWorld().FindObject("Van")->GetComponent<engine::Animator>()->GetBool("Open"));
}

} // namespace
