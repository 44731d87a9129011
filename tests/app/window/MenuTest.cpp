// The shipped main menu in the window, offscreen, with the local time server as the time
// service: the daily reward panel with the first day highlighted, then the character cards
// with their filled stat bars once the panel is closed.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/World.h"
#include "engine/net/WebRequest.h"
#include "tests/app/window/ShippedScene.h"
#include "tests/server/TestServer.h"

namespace {

class MenuWindow : public windowtest::ShippedScene {
protected:
    void SetUp() override {
        engine::WebSettings::Reset();
        engine::WebSettings::AllowPlainHttpForTests(true);
        engine::WebSettings::Current().timeServiceHost = server.Host();
        engine::WebSettings::Current().waitForReplies = true;
        ASSERT_NO_FATAL_FAILURE(Start(1));
        Simulate(45); // the reply, then the bars' half-second fill
    }
    void TearDown() override {
        session.reset();
        engine::WebSettings::Reset();
    }
    testkit::TestServer server;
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
    EXPECT_GT(CountAtReference(190, 300, 310, 430, Gold), 2000);
    EXPECT_EQ(CountAtReference(320, 300, 440, 430, Gold), 0);
    EXPECT_GT(CountAtReference(320, 300, 440, 430, DimWhite), 2000);
}

TEST_F(MenuWindow, TheCharacterCardsShowTheirFilledBarsOnceThePanelIsClosed) {
    session->GetWorld().FindObject("Canvas/DailyRewardPanel")->SetActive(false);
    Simulate(1);
    // The first card's speed bar, (469, 384)-(609, 400): filled to 0.9 from the left.
    EXPECT_GT(CountAtReference(469, 386, 539, 398, Green), 150);
    EXPECT_GT(CountAtReference(539, 386, 595, 398, Green), 100);
    EXPECT_LT(CountAtReference(598, 386, 609, 398, Green), 5) << "the last tenth stays empty";
    // The second card's strength bar, (759, 412)-(899, 428): 0.8.
    EXPECT_GT(CountAtReference(759, 414, 865, 426, Green), 200);
    EXPECT_LT(CountAtReference(878, 414, 899, 426, Green), 5);
    // The frame marks the first card, not the second.
    EXPECT_GT(CountAtReference(365, 174, 625, 446, Amber), 2000);
    EXPECT_EQ(CountAtReference(655, 174, 915, 446, Amber), 0);
}

} // namespace
