// The main menu run by delivery-headless against the local time server: the first launch
// unlocks the first day, a launch a day later by the server's clock the second, and one an
// hour after that nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Headless.h"
#include "engine/io/Json.h"
#include "engine/net/WebRequest.h"
#include "engine/prefs/Prefs.h"
#include "tests/server/TestServer.h"
#include "tests/testkit/Run.h"
#include "tests/testkit/TempDir.h"

namespace {

using testkit::Source;

// Points the web settings at a local server for the length of one test. Launches within a test
// share the folder, so a later launch finds the preferences of the earlier one; the next test gets
// a new fixture and starts from nothing.
class MenuRun : public ::testing::Test {
protected:
    MenuRun() {
        // The settings are global to the process, so they are reset before the test's own values
        // go in, and again in the destructor so that these do not reach other tests.
        engine::WebSettings::Reset();
        engine::WebSettings::AllowPlainHttpForTests(true);
        // The members are constructed before this body runs, so the server already has its
        // address.
        engine::WebSettings::Current().timeServiceHost = server.Host();
    }
    ~MenuRun() override { engine::WebSettings::Reset(); }

    /// One launch of the menu (three frames); returns the log.
    std::string Launch(engine::DateTime now) {
        // The clock must be set before the run starts, since the menu asks for the time during it.
        server.SetClock(now);
        testkit::RunResult r = testkit::RunMain(app::RunHeadless, "delivery-headless",
                                                {"--build-index", "1", "--assets", Source("assets"),
                                                 "--frames", "3", "--prefs", dir.File("prefs.db").string(),
                                                 "--dump-state", dir.File("state.json").string()});
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
    /// Which day buttons can be pressed after the launch ("1000000": the first).
    std::string UsableDays() {
        std::string error;
        auto state = engine::json::Parse(testkit::ReadFile(dir.File("state.json")), error);
        EXPECT_TRUE(state) << error;
        // A day whose button is not found keeps its '?', which matches no expected text.
        std::string days(7, '?');
        if (!state) return days;
        for (const auto& o : state->Find("objects")->AsArray()) {
            const std::string& path = o.Find("path")->AsString();
            const std::string prefix = "Canvas/DailyRewardPanel/Day";
            // Accepts just the prefix and one more character: "Day3" passes, while a child such as
            // "Day3/Caption" is too long.
            if (path.rfind(prefix, 0) != 0 || path.size() != prefix.size() + 1) continue;
            // '1' gives index 0 and '7' gives index 6.
            int day = path.back() - '1';
            for (const auto& w : o.Find("widgets")->AsArray())
                if (w.Find("type")->AsString() == "Button")
                    days[static_cast<std::size_t>(day)] = w.Find("interactable")->AsBool() ? '1' : '0';
        }
        return days;
    }
    // Opens the store the last launch left behind; -1 means that no day was stored.
    int StoredDay() { return engine::Prefs(dir.File("prefs.db")).GetInt("Day", -1); }

    testkit::TestServer server;
    testkit::TempDir dir;
};

// The newline ties the match to the end of a log line, so "[info] 1" is not found in "[info] 10".
bool Has(const std::string& log, const std::string& line) {
    return log.find(line + "\n") != std::string::npos;
}

TEST_F(MenuRun, TheFirstLaunchUnlocksTheFirstDayAndOneADayLaterTheSecond) {
    const engine::DateTime first = *engine::DateTime::FromParts(2024, 3, 9, 18, 5, 42);
    std::string log = Launch(first);
    EXPECT_FALSE(Has(log, "[info] Time request failed")) << log;
    EXPECT_EQ(UsableDays(), "1000000");
    EXPECT_EQ(StoredDay(), 1);

    // 24 hours are 86,400 seconds, which gives the same time on the next date. The log then shows
    // both times and the 24 hours between them.
    log = Launch({first.seconds + 24 * 3600});
    EXPECT_TRUE(Has(log, "[info] 03/10/2024 18:05:42")) << log;
    EXPECT_TRUE(Has(log, "[info] 03/09/2024 18:05:42")) << log;
    EXPECT_TRUE(Has(log, "[info] 24")) << log;
    EXPECT_EQ(UsableDays(), "0100000");
    EXPECT_EQ(StoredDay(), 2);

    // 25 hours after the first launch is one hour after the second, and the log says 1: the time
    // is measured from the last unlock, not from the first.
    log = Launch({first.seconds + 25 * 3600});
    EXPECT_TRUE(Has(log, "[info] 1")) << log;
    EXPECT_EQ(StoredDay(), 2) << "an hour later nothing more";
    // The server lives as long as the fixture, so its count covers the three launches together.
    EXPECT_EQ(server.RequestCount(), 3) << "one request per launch";
}

} // namespace

namespace {

// Reuses the server and settings of the menu fixture, because a run started at index 0 goes on
// into the menu when it is long enough.
class LoadingRun : public MenuRun {
protected:
    /// The root objects after `frames` frames of a run started at build index 0.
    std::vector<std::string> RootsAfter(int frames) {
        server.SetClock(*engine::DateTime::FromParts(2024, 3, 9, 18, 5, 42));
        testkit::RunResult r = testkit::RunMain(
            app::RunHeadless, "delivery-headless",
            {"--build-index", "0", "--assets", Source("assets"), "--frames", std::to_string(frames),
             "--prefs", dir.File("prefs.db").string(), "--dump-state", dir.File("state.json").string()});
        EXPECT_EQ(r.code, 0) << r.err;
        std::string error;
        auto state = engine::json::Parse(testkit::ReadFile(dir.File("state.json")), error);
        std::vector<std::string> roots;
        if (!state) return roots;
        for (const auto& o : state->Find("objects")->AsArray()) {
            const std::string& path = o.Find("path")->AsString();
            // A path without a slash belongs to an object that has no parent.
            if (path.find('/') == std::string::npos) roots.push_back(path);
        }
        return roots;
    }
};

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(LoadingRun, TheFirstLoadingScreenHandsOverToTheMenuOnceItsBarIsFull) {
    // At 1/60 s: 0.2 s of delay, then at least 20 frames of bar.
    struct Case {
        const char* name;
        int frames;
        bool menu;
    };
    // The delay takes 12 frames and the bar at least 20, so the menu cannot appear before frame
    // 32. 5 falls within the delay, 25 within the filling of the bar, and 60 leaves 28 frames to
    // spare.
    const Case cases[] = {
        {"during the delay the loading screen shows", 5, false},
        {"the bar cannot be full after 25 frames", 25, false},
        {"well after the bar is full the menu runs", 60, true},
    };
    for (const Case& c : cases) {
        // Each case is a new run from the first frame, not a continuation of the one before.
        std::vector<std::string> roots = RootsAfter(c.frames);
        EXPECT_EQ(Contains(roots, "MenuManager"), c.menu) << c.name;
        EXPECT_TRUE(Contains(roots, "Services")) << c.name << ": the services stay";
    }
}

} // namespace
