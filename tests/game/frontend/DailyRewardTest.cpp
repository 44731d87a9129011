// The network time and the daily reward, launch by launch against the local time server: the
// 24-hour rule on the server's clock, the stored day and time, the three log lines, culture
// changes between launches, old and unreadable stored times, every day unlocked, failed and
// junk replies, a reply after the menu has gone, and the one clock per run.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/net/WebRequest.h"
#include "engine/prefs/Prefs.h"
#include "engine/text/NumberText.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/MainMenuManager.h"
#include "game/frontend/NetDateTime.h"
#include "game/services/AdManager.h"
#include "game/services/connectionChecker.h"
#include "packages/ad_mediation/AdMediation.h"
#include "tests/game/frontend/FrontendFixture.h"

using engine::Color;
using engine::Culture;
using engine::DateTime;
using engine::LogLevel;
using engine::Prefs;
using frontendtest::FrontendTest;
using game::MainMenuManager;
using game::NetDateTime;
using testkit::TestServer;

namespace {

const Color kGold{1, 0.8f, 0.2f, 1};
const Color kSceneGrey{0.4f, 0.4f, 0.4f, 1};

// Pointers into the current world. The next `Launch` destroys that world, so a scene must be read
// before launching again. `days` has the order of the menu's `Buttons`.
struct MenuScene {
    MainMenuManager* menu = nullptr;
    NetDateTime* clock = nullptr;
    engine::GameObject* panel = nullptr;
    std::vector<engine::Image*> days;
};

// Builds the menu, its reward panel and the clock in one load scope, with the fields set before it
// closes. The panel starts hidden and the days start grey and usable, so an effect of the reward
// check shows as a change from this state. The menu and the clock are objects of their own outside
// the canvas, which lets a test destroy the menu and leave the clock.
MenuScene BuildMenu(engine::World& w, int dayCount = 7) {
    MenuScene s;
    engine::World::LoadScope scope(w);
    auto& canvas = w.CreateObject("Canvas");
    s.panel = &w.CreateObject("DailyReward", &canvas.GetTransform());
    s.panel->SetActive(false);
    for (int i = 0; i < dayCount; ++i) {
        auto& day = w.CreateObject("Day" + std::to_string(i + 1), &s.panel->GetTransform());
        auto& image = day.AddComponent<engine::Image>();
        image.color = kSceneGrey;
        day.AddComponent<engine::Button>().interactable = true;
        s.days.push_back(&image);
    }
    s.menu = &w.CreateObject("Menu").AddComponent<MainMenuManager>();
    s.menu->DailyRewardPanel = s.panel;
    for (auto* d : s.days)
        s.menu->Buttons.push_back(d);
    s.menu->AvailableColor = kGold;
    s.clock = &w.CreateObject("NetworkTime").AddComponent<NetDateTime>();
    s.clock->MainManager = s.menu;
    return s;
}

// One letter per day: 'A' available (gold, usable), 'w' white and disabled, 's' as the scene
// gave it, '?' anything else.
std::string Days(const MenuScene& s) {
    std::string out;
    for (auto* d : s.days) {
        // Colour and usability must agree. A half-made change, such as gold with a disabled
        // button, comes out as '?' and fails the comparison.
        bool usable = d->GetGameObject().GetComponent<engine::Button>()->interactable;
        if (d->color == kGold && usable)
            out += 'A';
        else if (d->color == Color::White() && !usable)
            out += 'w';
        else if (d->color == kSceneGrey && usable)
            out += 's';
        else
            out += '?';
    }
    return out;
}

class DailyReward : public FrontendTest {
public:
    /// A launch of the menu while the server's clock shows `now`: one frame, in which the reply
    /// arrives and the reward is checked.
    MenuScene Launch(DateTime now, const Culture& culture = Culture::Invariant()) {
        // Clock and culture are set before the scene exists, because the request and the check
        // both happen by the end of its first frame. The preferences are left alone, so what one
        // launch stored is what the next one finds.
        server.SetClock(now);
        Culture::SetCurrent(culture);
        NewWorld();
        // Cleared after the old world has gone, so the lines a test compares come from this launch
        // only.
        log.Clear();
        MenuScene s = BuildMenu(world());
        Frames(1);
        return s;
    }
    std::optional<std::string> Stored(const char* key) {
        if (!Prefs::Current().HasKey(key)) return std::nullopt;
        return Prefs::Current().GetString(key);
    }
};

const DateTime kNow = FrontendTest::At(2024, 3, 9, 18, 5, 42);

TEST_F(DailyReward, TheFirstLaunchUnlocksTheFirstDayAndStoresTheServersUtcTime) {
    // With neither key stored there is no earlier time to compare, so the first day opens without
    // a 24-hour check and `Day` goes from missing to 1.
    MenuScene s = Launch(kNow);
    EXPECT_EQ(Days(s), "Awwwwww");
    EXPECT_TRUE(s.panel->ActiveSelf());
    EXPECT_EQ(Prefs::Current().GetInt("Day"), 1);
    EXPECT_EQ(Stored("lastdatetime"), "2024-03-09T18:05:42Z");
    EXPECT_EQ(Lines(LogLevel::Info), std::vector<std::string>{}) << "the first check logs no times";
    // The reply's two texts, cut and read without fractions and zone.
    EXPECT_EQ(s.clock->UTCtime, kNow);
    // `LocalTime` keeps the wall clock of the reply's local text, one hour ahead of 18:05:42. The
    // offset behind it is dropped and not applied, or the value would be 18:05:42 again.
    EXPECT_EQ(s.clock->LocalTime, At(2024, 3, 9, 19, 5, 42)) << "the server's zone is UTC+1";
    EXPECT_EQ(s.clock->Date(), "2024-03-09");
    EXPECT_EQ(s.clock->TimeOfDay(), "18:05:42");
}

// Each case is a launch at `kNow` with a stored time and day. The check takes the hours between
// the two times and unlocks one day when they reach 24: 18:11:42 on the day before is 24 hours
// less 6 minutes, or 23.9, and fails, while 18:05:42 gives exactly 24 and passes. However long the
// gap, such as 96 hours, the day goes up by one.
TEST_F(DailyReward, LaterLaunchesUnlockTheNextDayOnceTwentyFourHoursHavePassed) {
    struct Case {
        const char* name;
        const char* stored;
        int day;
        // The stored day is also the index, from 0, of the day to unlock: 3 turns the fourth
        // button gold and then becomes 4. A stored 7 is past the seven buttons, so nothing opens.
        const char* days; // after the check
        int dayAfter;
        const char* storedAfter;       // nullptr: unchanged
        // The server's time, the stored time and the hours between them, in that order. An
        // unreadable stored time leaves nothing to subtract, so that case has a warning and no
        // such lines. Midnight on 8 March to 18:05:42 on the 9th is 42 hours and 342 seconds, or
        // 42.095.
        std::vector<std::string> info; // information lines
        std::vector<std::string> warnings;
    };
    const char* kIso = "2024-03-09T18:05:42Z";
    const Case cases[] = {
        {"23.9 hours later logs the three lines and changes nothing",
         "2024-03-08T18:11:42Z",
         1,
         "sssssss",
         1,
         nullptr,
         {"03/09/2024 18:05:42", "03/08/2024 18:11:42", "23.9"},
         {}},
        {"24.0 hours later unlocks the next day",
         "2024-03-08T18:05:42Z",
         1,
         "wAwwwww",
         2,
         kIso,
         {"03/09/2024 18:05:42", "03/08/2024 18:05:42", "24"},
         {}},
        {"four days away unlocks exactly one day",
         "2024-03-05T18:05:42Z",
         3,
         "wwwAwww",
         4,
         kIso,
         {"03/09/2024 18:05:42", "03/05/2024 18:05:42", "96"},
         {}},
        {"a stored time later than the server's unlocks nothing",
         "2024-03-09T20:05:42Z",
         2,
         "sssssss",
         2,
         nullptr,
         {"03/09/2024 18:05:42", "03/09/2024 20:05:42", "-2"},
         {}},
        {"with every day unlocked one line says so and nothing changes",
         "2024-03-08T17:05:42Z",
         7,
         "sssssss",
         7,
         nullptr,
         {"03/09/2024 18:05:42", "03/08/2024 17:05:42", "25", "Daily reward: every day is unlocked already"},
         {}},
        {"a time stored in the culture's old form is still read",
         "03/08/2024 18:05:42",
         1,
         "wAwwwww",
         2,
         kIso,
         {"03/09/2024 18:05:42", "03/08/2024 18:05:42", "24"},
         {}},
        {"an unreadable stored time warns and counts as more than a day ago",
         "yesterday",
         2,
         "wwAwwww",
         3,
         kIso,
         {},
         {"MainMenuManager 'Menu': the stored \"lastdatetime\" 'yesterday' is not a date-time; counting it "
          "as more "
          "than 24 hours ago"}},
        {"a stored day below 0 starts again from the first day",
         "2024-03-08T00:00:00Z",
         -3,
         "Awwwwww",
         1,
         kIso,
         {"03/09/2024 18:05:42", "03/08/2024 00:00:00", "42.095"},
         {"MainMenuManager 'Menu': the stored \"Day\" -3 is below 0; unlocking the first day"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::Current().DeleteAll();
        Prefs::Current().SetString("lastdatetime", c.stored);
        Prefs::Current().SetInt("Day", c.day);
        MenuScene s = Launch(kNow);
        EXPECT_EQ(Days(s), c.days);
        // The panel opens exactly when a day was unlocked; seven 's' mean that the check left the
        // scene as it was.
        EXPECT_EQ(s.panel->ActiveSelf(), std::string(c.days) != "sssssss");
        EXPECT_EQ(Prefs::Current().GetInt("Day"), c.dayAfter);
        // Where no day is unlocked the stored time must stay too. Moving it forward on each launch
        // would restart the wait, and a player who starts the game often would never reach 24
        // hours.
        EXPECT_EQ(Stored("lastdatetime"), c.storedAfter ? c.storedAfter : c.stored);
        EXPECT_EQ(Lines(LogLevel::Info), c.info);
        EXPECT_EQ(Lines(LogLevel::Warning), c.warnings);
    }
}

TEST_F(DailyReward, OfTwoLaunchesAnHourApartOnlyTheFirstUnlocks) {
    Prefs::Current().SetString("lastdatetime", "2024-03-07T12:00:00Z");
    Prefs::Current().SetInt("Day", 1);
    // 54 hours have passed since the stored noon of 7 March, so this launch unlocks a day and
    // stores `kNow`. The scene is read at once, as the next launch destroys its world.
    EXPECT_EQ(Days(Launch(kNow)), "wAwwwww");
    MenuScene later = Launch({kNow.seconds + 3600});
    EXPECT_EQ(Days(later), "sssssss");
    EXPECT_FALSE(later.panel->ActiveSelf());
    EXPECT_EQ(Prefs::Current().GetInt("Day"), 2);
    EXPECT_EQ(Lines(LogLevel::Info),
              (std::vector<std::string>{"03/09/2024 19:05:42", "03/09/2024 18:05:42", "1"}));
}

TEST_F(DailyReward, AChangeOfCultureBetweenLaunchesNeitherBreaksNorSwapsTheStoredTime) {
    // 1 March: read in the other culture's order the old form would have meant 3 January.
    const DateTime first = At(2024, 3, 1, 9, 0, 0);
    // This launch finds no stored keys and sets `Day` to 1. The stored text has the year first
    // whatever the culture, so the second launch finds exactly 24 hours and the third 36 - 24 =
    // 12.
    Launch(first, Culture::DecimalComma());
    EXPECT_EQ(Stored("lastdatetime"), "2024-03-01T09:00:00Z");
    MenuScene second = Launch({first.seconds + 24 * 3600}, Culture::Invariant());
    EXPECT_EQ(Days(second), "wAwwwww");
    EXPECT_EQ(Lines(LogLevel::Info),
              (std::vector<std::string>{"03/02/2024 09:00:00", "03/01/2024 09:00:00", "24"}));
    MenuScene third = Launch({first.seconds + 36 * 3600}, Culture::DecimalComma());
    EXPECT_EQ(Days(third), "sssssss");
    // Only the log lines follow the culture: the same 2 March is 02.03.2024 here and 03/02/2024
    // above.
    EXPECT_EQ(Lines(LogLevel::Info),
              (std::vector<std::string>{"02.03.2024 21:00:00", "02.03.2024 09:00:00", "12"}));
}

TEST_F(DailyReward, AFailedOrUnreadableReplyLogsOneLineAndGrantsNothing) {
    struct Case {
        const char* name;
        TestServer::Reply reply;
        double timeout;
    };
    auto body = [](const std::string& datetime, const std::string& utc) {
        return "{\"datetime\":\"" + datetime + "\",\"utc_datetime\":\"" + utc + "\"}";
    };
    // A date such as 30 February has the right shape and fails only because the calendar lacks it.
    // In the last case the reply itself is good but comes after 2.0 s, while the time-out is 0.2
    // s.
    const Case cases[] = {
        {"an error status from the server", {500, "{\"error\":\"busy\"}"}, 10},
        {"a reply that is not JSON", {200, "<html>maintenance</html>"}, 10},
        {"no \"utc_datetime\"", {200, "{\"datetime\":\"2024-03-09T19:05:42+01:00\"}"}, 10},
        {"\"utc_datetime\" that is not a text",
         {200, "{\"datetime\":\"2024-03-09T19:05:42\",\"utc_datetime\":7}"},
         10},
        {"no time of day", {200, body("2024-03-09", "2024-03-09")}, 10},
        {"no date at the start", {200, body("at 2024-03-09T19:05:42", "at 2024-03-09T18:05:42")}, 10},
        {"a date that does not exist",
         {200, body("2024-02-30T19:05:42+01:00", "2024-02-30T18:05:42+00:00")},
         10},
        {"a huge reply", {200, "{\"datetime\":\"" + std::string(70 * 1024, '1') + "\"}"}, 10},
        {"a reply slower than the time-out", {200, TestServer::TimeReply(kNow, 1), 2.0}, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::Current().DeleteAll();
        engine::WebSettings::Current().timeoutSeconds = c.timeout;
        server.SetTimeReply(c.reply);
        NewWorld();
        log.Clear();
        MenuScene s = BuildMenu(world());
        Frames(2);
        EXPECT_EQ(Lines(LogLevel::Info), std::vector<std::string>{"Time request failed"});
        EXPECT_EQ(Days(s), "sssssss");
        EXPECT_FALSE(s.panel->ActiveSelf());
        // With neither key written, the next launch that gets a good reply still counts as the
        // first.
        EXPECT_FALSE(Prefs::Current().HasKey("Day"));
        EXPECT_FALSE(Prefs::Current().HasKey("lastdatetime"));
    }
}

TEST_F(DailyReward, NoNetworkLogsTheFailure) {
    std::string host;
    {
        // The server is gone at the end of the block, which leaves a host where nothing answers.
        TestServer gone;
        host = gone.Host();
    }
    engine::WebSettings::Current().timeServiceHost = host;
    MenuScene s = BuildMenu(world());
    Frames(2);
    EXPECT_EQ(Lines(LogLevel::Info), std::vector<std::string>{"Time request failed"});
    EXPECT_FALSE(s.panel->ActiveSelf());
}

TEST_F(DailyReward, AReplyAfterTheMenuHasGoneTouchesNothing) {
    server.SetClock(kNow);
    MenuScene s = BuildMenu(world());
    // Both objects go before the first frame, so the reply finds the clock but no menu. The second
    // call takes the canvas, which is the panel's parent, and the day buttons with it.
    world().Destroy(s.menu->GetGameObject());
    world().Destroy(s.panel->GetTransform().Parent()->GetGameObject());
    Frames(2);
    EXPECT_EQ(Lines(LogLevel::Info),
              std::vector<std::string>{"Daily reward not checked: the main menu has gone"});
    EXPECT_FALSE(Prefs::Current().HasKey("Day"));
    ASSERT_TRUE(NetDateTime::Instance) << "the clock itself stays";
    EXPECT_EQ(NetDateTime::Instance->UTCtime, kNow);
}

TEST_F(DailyReward, OneClockPerRunAsksOnceAndAnotherCopyRemovesItself) {
    server.SetClock(kNow);
    MenuScene s = BuildMenu(world());
    Frames(1);
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_TRUE(s.clock->GetGameObject().KeptAcrossLoads());
    engine::GameObject* copy = nullptr;
    {
        engine::World::LoadScope scope(world());
        copy = &world().CreateObject("NetworkTime");
        copy->AddComponent<NetDateTime>();
    }
    // Checked before any further frame: once the world has removed the copy, this pointer must not
    // be used.
    EXPECT_TRUE(copy->IsDestroyPending());
    Frames(2);
    EXPECT_EQ(server.RequestCount(), 1) << "the copy sent nothing";
    EXPECT_EQ(NetDateTime::Instance.Get(), s.clock);
    s.clock->GetTime();
    Frames(1);
    EXPECT_EQ(server.RequestCount(), 2) << "GetTime asks again";
}

TEST_F(DailyReward, BrokenSceneDataIsReportedAndNothingIsWritten) {
    MenuScene s = BuildMenu(world());
    // The gap is at index 3 although the first day, index 0, is the one due. It still stops the
    // unlock, so no half-finished state reaches the preferences.
    s.menu->Buttons[3] = nullptr;
    Frames(1);
    EXPECT_EQ(Lines(LogLevel::Error).back(), "MainMenuManager 'Menu': field 'Buttons[3]' is not set");
    EXPECT_FALSE(Prefs::Current().HasKey("Day"));
    EXPECT_FALSE(s.panel->ActiveSelf());
}

// ---- the menu's other operations ----

TEST_F(DailyReward, TheLinksOpenTheirAddresses) {
    MenuScene s = BuildMenu(world());
    s.menu->privacylink = "https://example.org/privacy";
    s.menu->storelink = "https://example.org/store";
    s.menu->moregameslink = "file:///etc/passwd";
    s.menu->Privacy();
    s.menu->Store();
    s.menu->MoreGames();
    EXPECT_EQ(openedUrls,
              (std::vector<std::string>{"https://example.org/privacy", "https://example.org/store"}));
    EXPECT_EQ(Lines(LogLevel::Warning).size(), 1u) << "the file address is refused";
}

TEST_F(DailyReward, TheMenuAsksTheAdsFacadeForAnInterstitialAndHidesTheMediumRectangle) {
    auto settings = std::make_shared<packages::ad_mediation::AdMediationSettings>();
    settings->managerIds = {"test-manager"};
    // One frame of 0.02 s is far less than these 5 s, which keeps the SDK in its starting state
    // for the test.
    settings->initDelaySeconds = 5;
    packages::ad_mediation::AdMediation::UseSettings(settings);
    {
        engine::World::LoadScope scope(world());
        world().CreateObject("Ads").AddComponent<game::AdManager>();
    }
    BuildMenu(world());
    Frames(1);
    // The SDK is still starting: the interstitial is refused, hiding a view that does not exist
    // yet says nothing.
    EXPECT_EQ(Lines(LogLevel::Warning), std::vector<std::string>{"[AdManager] Not initialized yet."});
    EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{});
    // The world with the `AdManager` goes before the mediation state is reset, so no component is
    // left that could call into it.
    NewWorld();
    packages::ad_mediation::AdMediation::Reset();
}

TEST_F(DailyReward, TheWatchAdPanelShowsTheBindingsText) {
    engine::GameObject* panel = nullptr;
    engine::Label* text = nullptr;
    {
        engine::World::LoadScope scope(world());
        auto& services = world().CreateObject("Services");
        auto& checker = services.AddComponent<game::connectionChecker>();
        panel = &world().CreateObject("WatchAdPanel", &services.GetTransform());
        panel->SetActive(false);
        text = &world().CreateObject("RewardText", &panel->GetTransform()).AddComponent<engine::Label>();
        checker.WatchAdPanel = panel;
        checker.rewardAdText = text;
    }
    MenuScene s = BuildMenu(world());
    // The menu is given no reference to the checker; it reaches the checker by itself and passes
    // the text on unchanged. No frame is needed.
    s.menu->ShowWatchAdPanel("Watch a video for 100$");
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(text->text, "Watch a video for 100$");
}

TEST_F(DailyReward, WithoutTheAdsFacadeTheMenuStartsWithAnErrorInsteadOfACrash) {
    BuildMenu(world());
    Frames(1);
    EXPECT_EQ(Lines(LogLevel::Error),
              std::vector<std::string>{"MainMenuManager 'Menu': no ads facade has registered"});
}

} // namespace
