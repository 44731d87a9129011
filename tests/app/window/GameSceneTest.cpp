// The shipped game scene in the window, offscreen: sky above, ground below, the HUD's cash text.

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

class GameScene : public ::testing::Test {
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
        for (int i = 0; i < 3; ++i) {
            session->HandleEvents();
            session->Simulate(1.0 / 60.0);
            session->Draw();
        }
    }
    /// Pixels of the last frame in a rect for which `test(r, g, b)` holds.
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F test) {
        std::vector<std::uint8_t> px = session->GetWindow().ReadPixels();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
                n += test(px[i], px[i + 1], px[i + 2]);
            }
        return n;
    }
    testkit::TempDir dir;
    std::unique_ptr<app::Session> session;
};

// The day sky is (0.52, 0.72, 0.95): blue well above red.
bool Sky(int r, int g, int b) { return b > 200 && b - r > 80 && g > 150; }

TEST_F(GameScene, TheSkyIsAboveTheGroundAndTheCashTextIsDrawn) {
    int skyTop = Count(0, 0, kWidth, kHeight / 3, Sky);
    int skyBottom = Count(0, 2 * kHeight / 3, kWidth, kHeight, Sky);
    EXPECT_GT(skyTop, 500) << "the sky shows in the upper third";
    // A few sky-blue pixels below (the computer's screen, the edges of blue buttons) are fine.
    EXPECT_LT(skyBottom, skyTop / 20) << "the lower third is ground, walls and HUD";
    // The cash figure sits at (20, 34)-(220, 70) in 720-line pixels: half that here.
    auto light = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    int text = Count(10, 17, 110, 35, light);
    EXPECT_GT(text, 10);
    session->GetWorld().FindObject("Canvas/HUD/Cash")->GetComponent<engine::Label>()->text = "";
    session->Draw();
    EXPECT_LT(Count(10, 17, 110, 35, light), text) << "the light pixels came from the label";
}

} // namespace
