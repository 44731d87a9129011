// The app analytics SDK stand-in: the dependency check on a worker thread, the default app, and
// events kept in memory and written as JSON lines.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "engine/runtime/Runtime.h"
#include "game/GameTypes.h"
#include "packages/app_analytics/AppAnalytics.h"
#include "tests/testkit/TempDir.h"

using namespace packages::app_analytics;

namespace {

// Exercises the static state of AppAnalytics from a fixture that resets it around each test and
// hands it a settings object both sides share. Tests edit that object after UseSettings, and the
// SDK is expected to see the change. Logged events are checked twice: in the list kept in memory
// and in the JSON lines file that ReadLines loads back. The dependency check crosses threads, so
// its results are collected under a lock and read after Wait. The settings asset test does without
// the fixture and has to put the shared state back itself.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class AppSdk : public ::testing::Test {
protected:
    // Members are built before this body runs, so the temporary folder already exists when its
    // path goes into the settings. Reset comes first so that nothing from an earlier test remains
    // under the new settings.
    AppSdk() {
        AppAnalytics::Reset();
        settings->appId = "test-app";
        settings->eventsFile = (temp.Path() / "app.jsonl").string();
        AppAnalytics::UseSettings(settings);
    }
    // A destructor's body runs before its members are destroyed, so the SDK is reset while the
    // temporary folder still exists.
    ~AppSdk() override { AppAnalytics::Reset(); }

    testkit::TempDir temp;
    // Kept as a shared pointer so that a test can change a field later without calling UseSettings
    // again.
    std::shared_ptr<AppAnalyticsSettings> settings = std::make_shared<AppAnalyticsSettings>();
};

TEST_F(AppSdk, TheDependencyCheckCompletesOnAWorkerThreadWithTheConfiguredOutcome) {
    struct Case {
        const char* name;
        DependencyStatus status;
        const char* fault;
        // Empty when the check faults: the last case configures Available as well as a fault, and
        // the fault must win.
        std::optional<DependencyStatus> expectedStatus;
        std::string expectedFault;
    };
    const Case cases[] = {
        {"an available status", DependencyStatus::Available, "", DependencyStatus::Available, ""},
        {"a missing status", DependencyStatus::Missing, "", DependencyStatus::Missing, ""},
        {"an update-required status", DependencyStatus::UpdateRequired, "", DependencyStatus::UpdateRequired,
         ""},
        {"a fault gives no status", DependencyStatus::Available, "store unreachable", std::nullopt,
         "store unreachable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->dependencyStatus = c.status;
        settings->dependencyCheckFault = c.fault;
        // Guards the list because the callbacks run on another thread. The checks further down
        // read it without the lock, which relies on Wait returning only once the callbacks added
        // before it have run.
        std::mutex m;
        std::vector<std::pair<DependencyResult, std::thread::id>> seen;
        auto record = [&](const DependencyResult& r) {
            std::lock_guard lock(m);
            seen.emplace_back(r, std::this_thread::get_id());
        };
        std::shared_ptr<DependencyTask> task = AppAnalytics::CheckDependencies();
        task->ContinueWith(record);
        task->Wait();
        EXPECT_TRUE(task->IsCompleted());
        task->ContinueWith(record); // after completion: still on a worker thread
        // The task is complete already, so this second Wait is there for the late callback: its
        // entry must be in the list before the size is compared with 2.
        task->Wait();
        ASSERT_EQ(seen.size(), 2u);
        for (const auto& [result, thread] : seen) {
            EXPECT_EQ(result.status, c.expectedStatus);
            EXPECT_EQ(result.fault, c.expectedFault);
            EXPECT_NE(thread, std::this_thread::get_id());
        }
    }
    // Four cases with one CheckDependencies each give 4; the eight callbacks added along the way
    // must not start further checks.
    EXPECT_EQ(AppAnalytics::DependencyChecksStarted(), 4);
}

TEST_F(AppSdk, StatusNamesAreTheEnumerationsNames) {
    struct Case {
        DependencyStatus status;
        const char* name;
    };
    const Case cases[] = {
        {DependencyStatus::Available, "Available"}, {DependencyStatus::Missing, "Missing"},
        {DependencyStatus::Disabled, "Disabled"},   {DependencyStatus::UpdateRequired, "UpdateRequired"},
        {DependencyStatus::Updating, "Updating"},   {DependencyStatus::PermissionDenied, "PermissionDenied"},
        {DependencyStatus::Invalid, "Invalid"},     {DependencyStatus::Other, "Other"}};
    for (const Case& c : cases)
        EXPECT_EQ(DependencyStatusName(c.status), c.name);
}

TEST_F(AppSdk, TheDefaultAppIsOneHandleWithTheSettingsAppId) {
    AppAnalytics::Settings();
    std::shared_ptr<App> first = App::DefaultInstance();
    // Comparing shared pointers compares addresses, so this demands the same object and not just
    // an equal one.
    EXPECT_EQ(first, App::DefaultInstance());
    EXPECT_EQ(first->Name(), "default");
    EXPECT_EQ(first->AppId(), "test-app");
}

TEST_F(AppSdk, EventsAreKeptInMemoryAndAppendedAsOneJsonLineEach) {
    engine::World world;
    AppAnalytics::LogEvent("level_start", {{kParameterLevel, std::string("3")}});
    world.Step(0.5);
    // The explicit types choose which kind of value each parameter holds, and the file must show
    // the difference: 120 without a decimal point, 0.25 as a fraction and the empty string as ""
    // instead of being left out.
    AppAnalytics::LogEvent("bonus",
                           {{"count", std::int64_t{120}}, {"ratio", 0.25}, {"empty", std::string()}});
    ASSERT_EQ(AppAnalytics::Events().size(), 2u);
    EXPECT_EQ(AppAnalytics::Events()[0].name, "level_start");
    ASSERT_EQ(AppAnalytics::Events()[0].parameters.size(), 1u);
    EXPECT_EQ(AppAnalytics::Events()[0].parameters[0].name, "level");
    // std::get throws if the value is held as another type, so this also checks that "3" stayed a
    // string.
    EXPECT_EQ(std::get<std::string>(AppAnalytics::Events()[0].parameters[0].value), "3");
    EXPECT_EQ(AppAnalytics::Events()[1].time, 0.5);
    // Whole lines are compared, so key order, number format and the order in which parameters were
    // passed are all fixed here.
    EXPECT_EQ(
        ReadLines(temp.Path() / "app.jsonl"),
        (std::vector<std::string>{
            R"({"app":"test-app","time":0.0,"event":"level_start","params":{"level":"3"}})",
            R"({"app":"test-app","time":0.5,"event":"bonus","params":{"count":120,"ratio":0.25,"empty":""}})"}));
}

TEST_F(AppSdk, TheEventsFileLivesInTheGamesDataFolderUnlessSetOtherwise) {
    // A bare file name has no folder of its own; the same setting gives no path without a game and
    // a full path once one runs.
    settings->eventsFile = "events.jsonl";
    EXPECT_TRUE(AppAnalytics::EventsFile().empty()) << "no game runs: no file";
    {
        engine::RuntimeSettings game;
        game.prefsFile = temp.File("save/prefs.db");
        std::string error;
        auto runtime = engine::Runtime::StartEmpty(game, error);
        ASSERT_TRUE(runtime) << error;
        // The folder comes from the preferences file: save/prefs.db puts the events in
        // save/events.jsonl.
        EXPECT_EQ(AppAnalytics::EventsFile(), temp.Path() / "save" / "events.jsonl");
        AppAnalytics::LogEvent("x", {});
        EXPECT_EQ(ReadLines(temp.Path() / "save" / "events.jsonl").size(), 1u);
        AppAnalytics::SetEventsFile(temp.Path() / "elsewhere.jsonl");
        EXPECT_EQ(AppAnalytics::EventsFile(), temp.Path() / "elsewhere.jsonl");
    }
    AppAnalytics::SetEventsFile({});
}

TEST_F(AppSdk, AnEventsFileThatCannotBeWrittenWarnsOnceAndEventsAreStillKept) {
    engine::LogCapture log;
    AppAnalytics::SetEventsFile(temp.Path()); // a folder, not a file
    AppAnalytics::LogEvent("a", {});
    AppAnalytics::LogEvent("b", {});
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 1u);
    EXPECT_EQ(AppAnalytics::Events().size(), 2u);
}

TEST(AppSdkSettings, TheShippedSettingsAssetLoads) {
    game::RegisterGameTypes();
    // The environment variable wins when set. Otherwise the root is found from this source file's
    // folder, three levels up from tests/packages/app_analytics.
    const char* source = std::getenv("DELIVERY_SOURCE_DIR");
    std::filesystem::path root =
        source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / "../../..";
    engine::AssetDatabase::SetRoot(root / "assets");
    AppAnalytics::Reset();
    // Capturing starts before the first Settings call, so a message logged while the asset loads
    // would fail the check for an empty log.
    engine::LogCapture log;
    EXPECT_EQ(AppAnalytics::Settings().appId, "delivery-android");
    EXPECT_EQ(AppAnalytics::Settings().dependencyStatus, DependencyStatus::Available);
    EXPECT_TRUE(log.Lines().empty());
    // The asset root is shared by the whole process, so it is set back for the tests that follow.
    // Failed EXPECT checks do not return early, so these lines still run after one.
    AppAnalytics::Reset();
    engine::AssetDatabase::Clear();
    engine::AssetDatabase::SetRoot("assets");
}

} // namespace
