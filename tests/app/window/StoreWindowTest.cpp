// The garage store in the shipped game scene, offscreen: the panel opens from the HUD with the
// first upgrade highlighted, and typing into the name field previews the name on the garage sign.

#include <gtest/gtest.h>

#include "app/Window.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "engine/window/Window.h"
#include "tests/testkit/Run.h"
#include "tests/testkit/TempDir.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

class StoreWindow : public ::testing::Test {
protected:
    void SetUp() override {
        app::WindowOptions o;
        o.buildIndex = 3;
        o.assets = testkit::Source("assets");
        o.width = kWidth;
        o.height = kHeight;
        o.offscreen = true;
        o.sound = false;
        o.prefs = dir.File("prefs.db").string();
        std::string error;
        session = app::Session::Start(o, error);
        ASSERT_TRUE(session) << error;
        Run(2);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            session->HandleEvents();
            session->Simulate(1.0 / 60.0);
            session->Draw();
        }
    }
    /// A click at a point given in 720-line reference pixels.
    void ClickAt(float x, float y) {
        session->GetWindow().QueueMouseButton(1, true, {x / 2, y / 2});
        session->GetWindow().QueueMouseButton(1, false, {x / 2, y / 2});
        Run(1);
    }
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F test) {
        std::vector<std::uint8_t> px = session->GetWindow().ReadPixels();
        int n = 0;
        for (int y = y0 / 2; y < y1 / 2; ++y)
            for (int x = x0 / 2; x < x1 / 2; ++x) {
                std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
                n += test(px[i], px[i + 1], px[i + 2]);
            }
        return n;
    }
    testkit::TempDir dir;
    std::unique_ptr<app::Session> session;
};

// The highlight colour (0.95, 0.6, 0.15).
bool Orange(int r, int g, int b) { return r > 220 && g > 130 && g < 175 && b < 70; }

TEST_F(StoreWindow, TheStoreOpensFromTheHudAndTheNameFieldPreviewsOnTheSign) {
    engine::World& world = session->GetWorld();
    ClickAt(80, 156); // the HUD's STORE button
    ASSERT_TRUE(world.FindObject("Canvas/StorePanel")->ActiveSelf());
    EXPECT_GT(Count(320, 195, 620, 259, Orange), 3000) << "the first upgrade is highlighted";
    EXPECT_EQ(Count(320, 267, 620, 331, Orange), 0);

    ClickAt(825, 375); // the name field
    session->GetWindow().QueueText("Ace");
    Run(2);
    EXPECT_EQ(world.FindObject("Canvas/StorePanel/NameField")->GetComponent<engine::InputField>()->text,
              "Ace");
    EXPECT_EQ(world.FindObject("Garage/GarageSign")->GetComponent<engine::WorldText>()->text, "Ace");
    EXPECT_TRUE(world.FindObject("Canvas/StorePanel/Save")->GetComponent<engine::Button>()->interactable);
}

} // namespace
