// The analytics reporter: its one-time start at creation, the dependency check's continuation on
// a worker thread, and progression events to both SDKs, their files and the log.

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/runtime/Runtime.h"
#include "game/GameTypes.h"
#include "game/services/Analytics.h"
#include "packages/app_analytics/AppAnalytics.h"
#include "packages/event_analytics/EventAnalytics.h"
#include "tests/game/services/ServicesFixture.h"
#include "tests/testkit/TempDir.h"

using game::Analytics;
using namespace packages::app_analytics;
using packages::event_analytics::EventAnalytics;
using servicestest::Journal;
using servicestest::ServicesTest;

namespace {

// A file that can't be opened gives an empty Journal, so a missing file shows up as a failed
// comparison in the caller. A blank line counts as an entry of its own.
Journal ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    Journal lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class Reporter : public ServicesTest {
public:
    // The load scope closes before the reference is handed out, so a test sees the reporter only
    // after loading has ended. The world holds the component: the reference is good only as long
    // as its object lives.
    Analytics& MakeReporter() {
        Analytics* a = nullptr;
        {
            engine::World::LoadScope scope(world());
            a = &world().CreateObject("Analytics").AddComponent<Analytics>();
        }
        return *a;
    }
    /// Waits for the dependency check and its continuation.
    void Settle() { AppAnalytics::LatestDependencyCheck()->Wait(); }
};

TEST_F(Reporter, CreationSetsTheDeviceAndStartsBothSdksOnce) {
    // A value other than the expected one, so that the later check can only pass if creation
    // really changed it.
    engine::Device::SetSleepTimeout(30);
    MakeReporter();
    EXPECT_EQ(engine::Time::TargetFrameRate(), 120);
    EXPECT_EQ(engine::Device::TargetFrameRate(), 120);
    EXPECT_EQ(engine::Device::SleepTimeout(), engine::Device::kNeverSleep);
    EXPECT_TRUE(EventAnalytics::IsInitialized());
    EXPECT_EQ(EventAnalytics::InitializeCalls(), 1);
    // Counted before Settle(): the check has to be started by creation itself, whether or not it
    // has finished.
    EXPECT_EQ(AppAnalytics::DependencyChecksStarted(), 1);
    Settle();
    // Read after Settle(), since the continuation could still write a line until then.
    EXPECT_EQ(Lines(), Journal{});
}

TEST_F(Reporter, TheDependencyOutcomeSetsTheAppOrWritesOneErrorLineFromTheWorkerThread) {
    struct Case {
        const char* name;
        DependencyStatus status;
        // A non-empty fault makes the check fail and outweighs the status: the last case has
        // Available and still expects no app and an error line.
        const char* fault;
        bool app;
        Journal lines;
    };
    const Case cases[] = {
        {"available: the default app is stored", DependencyStatus::Available, "", true, {}},
        {"missing: the line names the status",
         DependencyStatus::Missing,
         "",
         false,
         {"E Could not resolve all Quillet dependencies: Missing"}},
        {"an update is required",
         DependencyStatus::UpdateRequired,
         "",
         false,
         {"E Could not resolve all Quillet dependencies: UpdateRequired"}},
        {"a task that fails without a status names its failure",
         DependencyStatus::Available,
         "store unreachable",
         false,
         {"E Could not resolve all Quillet dependencies: store unreachable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        auto settings = std::make_shared<AppAnalyticsSettings>();
        settings->appId = "test-app";
        settings->dependencyStatus = c.status;
        settings->dependencyCheckFault = c.fault;
        // Has to come before MakeReporter(), because creating the reporter already starts the
        // check with the settings in force.
        AppAnalytics::UseSettings(settings);
        // The sink runs on whichever thread logs, so the list of writers is shared between the
        // worker and this thread.
        std::mutex mutex;
        std::vector<std::thread::id> writers;
        engine::Log::SinkId sink = engine::Log::AttachSink([&](engine::LogLevel, const std::string&) {
            std::lock_guard lock(mutex);
            writers.push_back(std::this_thread::get_id());
        });
        Analytics& reporter = MakeReporter();
        Settle();
        // Detached only after Settle(), so the worker's line is recorded, and before the event
        // below, which logs from this thread and would add its id. From here on the list can be
        // read without the lock.
        engine::Log::DetachSink(sink);
        EXPECT_EQ(Lines(), c.lines);
        // In the available case nothing is logged and this loop checks nothing; for the others,
        // the comparison of lines above ensures there was a writer.
        for (std::thread::id writer : writers)
            EXPECT_NE(writer, std::this_thread::get_id()) << "the continuation runs on a worker thread";
        EXPECT_EQ(reporter.app != nullptr, c.app);
        if (c.app) {
            EXPECT_EQ(reporter.app, App::DefaultInstance());
        }

        // Drops the error line of the failing cases, so the comparison below sees the event's line
        // alone.
        log.Clear();
        reporter.ProgressionEvent("level_start", "2");
        EXPECT_EQ(AppAnalytics::Events().size(), 1u) << "events do not depend on the check";
        EXPECT_EQ(EventAnalytics::Events().size(), 1u);
        EXPECT_EQ(Lines(), Journal{"I [Analytics] Event: 'level_start' | Level: '2'"});
    }
}

TEST_F(Reporter, AProgressionEventReachesBothSdksAndTheLogUnchanged) {
    // The two SDKs get the same level under different keys: "3" becomes "level":"3" in the app
    // line and "level_number":"3" in the event line.
    struct Case {
        const char* name;
        const char* event;
        const char* level;
        const char* appLine;
        const char* eventLine;
        const char* logLine;
    };
    const Case cases[] = {
        {"a level start", "level_start", "3",
         R"({"app":"test-app","time":0.0,"event":"level_start","params":{"level":"3"}})",
         R"({"game":"test-game","build":"t1","n":1,"time":0.0,"category":"custom","event":"level_start","fields":{"level_number":"3"}})",
         "I [Analytics] Event: 'level_start' | Level: '3'"},
        {"a level completion", "level_complete", "0",
         R"({"app":"test-app","time":0.0,"event":"level_complete","params":{"level":"0"}})",
         R"({"game":"test-game","build":"t1","n":1,"time":0.0,"category":"custom","event":"level_complete","fields":{"level_number":"0"}})",
         "I [Analytics] Event: 'level_complete' | Level: '0'"},
        {"an empty level text is sent empty and logged as two quotes", "level_start", "",
         R"({"app":"test-app","time":0.0,"event":"level_start","params":{"level":""}})",
         R"({"game":"test-game","build":"t1","n":1,"time":0.0,"category":"custom","event":"level_start","fields":{"level_number":""}})",
         "I [Analytics] Event: 'level_start' | Level: ''"},
        {"odd text is passed on as it is", "Level Start!", " 07 ",
         R"({"app":"test-app","time":0.0,"event":"Level Start!","params":{"level":" 07 "}})",
         R"({"game":"test-game","build":"t1","n":1,"time":0.0,"category":"custom","event":"Level Start!","fields":{"level_number":" 07 "}})",
         "I [Analytics] Event: 'Level Start!' | Level: ' 07 '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each expected line has "n":1 and time 0.0 and is alone in its file, so every case needs
        // fresh counters, clock and files.
        Fresh();
        Analytics& reporter = MakeReporter();
        Settle();
        reporter.ProgressionEvent(c.event, c.level);
        // A local copy, which keeps the reference to its first element valid for the checks that
        // follow.
        const std::vector<LoggedEvent> events = AppAnalytics::Events();
        ASSERT_EQ(events.size(), 1u);
        const LoggedEvent& sent = events[0];
        EXPECT_EQ(sent.name, c.event);
        ASSERT_EQ(sent.parameters.size(), 1u);
        EXPECT_EQ(sent.parameters[0].name, "level");
        // std::get throws if the value holds another type, so this also proves the level is sent
        // as text: " 07 " keeps its zero and its spaces.
        EXPECT_EQ(std::get<std::string>(sent.parameters[0].value), c.level);
        ASSERT_EQ(EventAnalytics::Events().size(), 1u);
        EXPECT_EQ(EventAnalytics::Events()[0].name, c.event);
        EXPECT_EQ(EventAnalytics::Events()[0].fields,
                  (std::map<std::string, std::string>{{"level_number", c.level}}));
        // Read while the SDKs are still running, so a line must be in the file by the time
        // ProgressionEvent returns.
        EXPECT_EQ(ReadLines(temp.File("app.jsonl")), Journal{c.appLine});
        EXPECT_EQ(ReadLines(temp.File("events.jsonl")), Journal{c.eventLine});
        EXPECT_EQ(Lines(), Journal{c.logLine});
    }
}

TEST_F(Reporter, ASecondReporterDestroysItsOwnObjectAndSetsNothingAgain) {
    Analytics& first = MakeReporter();
    Frame();
    // Neither 30 nor 15 is what a reporter sets at creation, so a second start would overwrite
    // them and be noticed below.
    engine::Time::SetTargetFrameRate(30);
    engine::Device::SetSleepTimeout(15);
    Analytics& second = MakeReporter();
    // Taken before the frame ends: the handle can be tested after the object is gone, while the
    // reference to the second reporter can't be used any more.
    engine::Handle<engine::GameObject> secondObject(second.GetGameObject());
    Frame();
    EXPECT_FALSE(secondObject) << "destroyed at the end of the frame";
    EXPECT_EQ(Analytics::instance.Get(), &first);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 30);
    EXPECT_EQ(engine::Device::SleepTimeout(), 15);
    EXPECT_EQ(EventAnalytics::InitializeCalls(), 1);
    EXPECT_EQ(AppAnalytics::DependencyChecksStarted(), 1);
}

// The settings files name the events files; only names inside the data folder are taken.
TEST(EventsFiles, ASettingsFileNamingAFileOutsideTheDataFolderIsRefusedWithOneErrorEach) {
    testkit::TempDir temp;
    const std::filesystem::path data = temp.File("data"), assets = temp.File("assets");
    std::filesystem::create_directories(assets / "data" / "analytics");
    struct Case {
        const char* name;
        std::string eventsFile;
        bool refused;
    };
    // Traced from the data folder, "a/../events.jsonl" goes down one and back up, ending inside;
    // "a/../../x" goes up once more and ends beside the folder.
    const Case cases[] = {
        {"a relative name is a file in the data folder", "logs/events.jsonl", false},
        {"a name that climbs back into the folder stays in it", "a/../events.jsonl", false},
        {"an absolute name is refused", temp.File("elsewhere.jsonl").string(), true},
        {"a name that climbs out is refused", "../x", true},
        {"a name that climbs out past a folder is refused", "a/../../x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* sdk : {"AppAnalyticsSettings", "EventAnalyticsSettings"}) {
            // The stream is a temporary, closed at the end of the statement, so the settings are
            // on disk before the runtime starts. Both SDKs are given the same events file.
            std::ofstream(assets / "data" / "analytics" / (std::string(sdk) + ".json"))
                << "{\"class\": \"" << sdk << "\", \"eventsFile\": \"" << c.eventsFile << "\"}";
        }
        AppAnalytics::Reset();
        EventAnalytics::Reset();
        // Outlives the runtime's block below, so errors from starting up to shutting down can be
        // read afterwards.
        engine::LogCapture log;
        {
            engine::RuntimeSettings settings;
            settings.assets = assets;
            settings.prefsFile = data / "prefs.db";
            settings.registerTypes = game::RegisterGameTypes;
            std::string error;
            auto game = engine::Runtime::StartEmpty(settings, error);
            ASSERT_TRUE(game) << error;
            AppAnalytics::LogEvent("level_start", {{kParameterLevel, "0"}});
            // No reporter is created in this test, so the event SDK is started by hand before its
            // first event.
            EventAnalytics::Initialize();
            EventAnalytics::CustomEvent("level_start", {{"level_number", "0"}});
        }
        const auto errors = log.Texts(engine::LogLevel::Error);
        if (c.refused) {
            // Must stop here on a wrong count, since the loop below indexes both entries. The app
            // SDK's error is expected first, in the order of the calls above.
            ASSERT_EQ(errors.size(), 2u);
            const char* objects[] = {"AppAnalyticsSettings", "EventAnalyticsSettings"};
            for (int i = 0; i < 2; ++i) {
                const std::string file = (assets / "data" / "analytics" / objects[i]).string() + ".json: ";
                // rfind with position 0 yields 0 only when the text starts with the prefix; the
                // wording after the quoted name is left open.
                EXPECT_EQ(errors[static_cast<std::size_t>(i)].rfind(
                              file + objects[i] + ", field 'eventsFile': '" + c.eventsFile + "'", 0),
                          0u)
                    << errors[static_cast<std::size_t>(i)];
            }
            EXPECT_EQ(ReadLines(data / "app_analytics_events.jsonl").size(), 1u) << "the default name";
            EXPECT_EQ(ReadLines(data / "event_analytics_events.jsonl").size(), 1u) << "the default name";
            // Joining an absolute name to a path gives the absolute name itself, so that case
            // looks for elsewhere.jsonl outside the data folder.
            EXPECT_FALSE(std::filesystem::exists(data / c.eventsFile)) << "nothing written where it named";
        } else {
            EXPECT_EQ(errors, Journal{});
            EXPECT_EQ(ReadLines(data / c.eventsFile).size(), 2u) << "both SDKs wrote the named file";
        }
        // Without this the default files would carry over: the second refused case would find two
        // lines where it expects one.
        std::filesystem::remove_all(data);
    }
    // The SDKs' state is static and would otherwise reach tests that run later in the same
    // process.
    AppAnalytics::Reset();
    EventAnalytics::Reset();
}

} // namespace
