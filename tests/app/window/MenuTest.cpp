// The shipped main menu in the window, offscreen, with the local time server as the time
// service: the daily reward panel with the first day highlighted, then the character cards
// with their filled stat bars once the panel is closed.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Window.h"
#include "engine/core/World.h"
#include "engine/net/WebRequest.h"
#include "engine/window/Window.h"
#include "tests/server/TestServer.h"
#include "tests/testkit/Run.h"
#include "tests/testkit/TempDir.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

class MenuWindow : public ::testing::Test {
protected:
    void SetUp() override {
        engine::WebSettings::Reset();
        engine::WebSettings::AllowPlainHttpForTests(true);
        engine::WebSettings::Current().timeServiceHost = server.Host();
        engine::WebSettings::Current().waitForReplies = true;
        app::WindowOptions o;
        o.buildIndex = 1;
        o.assets = testkit::Source("assets");
        o.width = kWidth;
        o.height = kHeight;
        o.offscreen = true;
        o.sound = false;
        o.prefs = dir.File("prefs.db").string();
        std::string error;
        session = app::Session::Start(o, error);
        ASSERT_TRUE(session) << error;
        Run(45); // the reply, then the bars' half-second fill
    }
    void TearDown() override {
        session.reset();
        engine::WebSettings::Reset();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            session->HandleEvents();
            session->Simulate(1.0 / 60.0);
        }
        session->Draw();
    }
    /// Pixels of the last frame in a rect (720-line reference pixels) for which `test` holds.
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
    testkit::TestServer server;
    testkit::TempDir dir;
    std::unique_ptr<app::Session> session;
};

bool Gold(int r, int g, int b) { return r > 220 && g > 160 && g < 220 && b < 90; }
// A white day that is not usable is drawn dimmed: a neutral grey.
bool DimWhite(int r, int g, int b) {
    return r > 100 && r < 220 && std::abs(r - g) < 8 && std::abs(g - b) < 8;
}
// The frame's translucent gold over the card.
bool Amber(int r, int g, int b) { return r > 130 && g > 100 && b < 100; }
bool Green(int r, int g, int b) { return g > 180 && r < 110 && b < 130; }

TEST_F(MenuWindow, TheRewardPanelShowsTheFirstDayUnlocked) {
    ASSERT_TRUE(session->GetWorld().FindObject("Canvas/DailyRewardPanel")->ActiveSelf());
    // Day 1 at (190, 300)-(310, 430), day 2 130 pixels to the right (the panel is centred).
    EXPECT_GT(Count(190, 300, 310, 430, Gold), 2000);
    EXPECT_EQ(Count(320, 300, 440, 430, Gold), 0);
    EXPECT_GT(Count(320, 300, 440, 430, DimWhite), 2000);
}

TEST_F(MenuWindow, TheCharacterCardsShowTheirFilledBarsOnceThePanelIsClosed) {
    session->GetWorld().FindObject("Canvas/DailyRewardPanel")->SetActive(false);
    Run(1);
    // The first card's speed bar, (469, 384)-(609, 400): filled to 0.9 from the left.
    EXPECT_GT(Count(469, 386, 539, 398, Green), 150);
    EXPECT_GT(Count(539, 386, 595, 398, Green), 100);
    EXPECT_LT(Count(598, 386, 609, 398, Green), 5) << "the last tenth stays empty";
    // The second card's strength bar, (759, 412)-(899, 428): 0.8.
    EXPECT_GT(Count(759, 414, 865, 426, Green), 200);
    EXPECT_LT(Count(878, 414, 899, 426, Green), 5);
    // The frame marks the first card, not the second.
    EXPECT_GT(Count(365, 174, 625, 446, Amber), 2000);
    EXPECT_EQ(Count(655, 174, 915, 446, Amber), 0);
}

} // namespace
