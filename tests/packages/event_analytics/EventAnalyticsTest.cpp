// The second analytics SDK stand-in: one session, custom events kept in memory and written as
// JSON lines.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "game/GameTypes.h"
#include "packages/event_analytics/EventAnalytics.h"
#include "tests/testkit/TempDir.h"

using namespace packages::event_analytics;

namespace {

// Checks the life of an EventAnalytics session through its static state: events sent before
// Initialize are dropped, later ones are numbered, kept in memory and appended to a file that is
// read back here. The fixture resets the SDK, gives it settings and a file in a temporary folder,
// and captures the log. The settings asset test works without the fixture and restores the asset
// root on its own.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class EventSdk : public ::testing::Test {
protected:
    EventSdk() {
        EventAnalytics::Reset();
        auto settings = std::make_shared<EventAnalyticsSettings>();
        settings->gameKey = "test-game";
        settings->buildName = "t1";
        EventAnalytics::UseSettings(settings);
        EventAnalytics::SetEventsFile(file);
    }
    // Runs before the members are destroyed, so the SDK lets go of its state while the folder and
    // the log capture still exist.
    ~EventSdk() override { EventAnalytics::Reset(); }

    testkit::TempDir temp;
    // Must stay declared after the temporary folder, since members are initialised in that order
    // and this one needs its path.
    std::filesystem::path file = temp.Path() / "events.jsonl";
    // Already capturing when the constructor's body runs, so a warning from the setup would also
    // break the exact comparison of warnings.
    engine::LogCapture log;
};

TEST_F(EventSdk, AnEventBeforeInitialisationIsDroppedWithAWarning) {
    EventAnalytics::CustomEvent("level_start", {{"level_number", "1"}});
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning),
              std::vector<std::string>{"event analytics: not initialised; event 'level_start' dropped"});
    EXPECT_TRUE(EventAnalytics::Events().empty());
    // Dropping must happen before the file is touched: not even an empty one may appear.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(EventSdk, CustomEventsAreKeptAndAppendedOneJsonLineEachNumberedInTheSession) {
    engine::World world;
    EventAnalytics::Initialize();
    EventAnalytics::Initialize(); // a second start changes nothing
    EXPECT_TRUE(EventAnalytics::IsInitialized());
    // Calls are counted even when they have no effect, so two calls give 2 although there is one
    // session.
    EXPECT_EQ(EventAnalytics::InitializeCalls(), 2);
    EventAnalytics::CustomEvent("level_start", {{"level_number", "4"}});
    world.Step(0.25);
    // Passed with level_number first, but the fields are held in a sorted map, so "a" comes first
    // in memory and in the file. The empty value is kept.
    EventAnalytics::CustomEvent("level_complete", {{"level_number", ""}, {"a", "b"}});
    ASSERT_EQ(EventAnalytics::Events().size(), 2u);
    EXPECT_EQ(EventAnalytics::Events()[1].fields,
              (std::map<std::string, std::string>{{"a", "b"}, {"level_number", ""}}));
    // Numbering starts at 1 with the first event, so neither Initialize call may write a line or
    // use up a number.
    EXPECT_EQ(
        ReadLines(file),
        (std::vector<std::string>{
            R"({"game":"test-game","build":"t1","n":1,"time":0.0,"category":"custom","event":"level_start","fields":{"level_number":"4"}})",
            R"({"game":"test-game","build":"t1","n":2,"time":0.25,"category":"custom","event":"level_complete","fields":{"a":"b","level_number":""}})"}));
}

TEST(EventSdkSettings, TheShippedSettingsAssetLoads) {
    game::RegisterGameTypes();
    const char* source = std::getenv("DELIVERY_SOURCE_DIR");
    // Without the variable, the root is three folders above the one holding this source file.
    std::filesystem::path root =
        source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / "../../..";
    engine::AssetDatabase::SetRoot(root / "assets");
    EventAnalytics::Reset();
    engine::LogCapture log;
    EXPECT_EQ(EventAnalytics::Settings().gameKey, "delivery-android");
    EXPECT_EQ(EventAnalytics::Settings().eventsFile, "event_analytics_events.jsonl");
    EXPECT_TRUE(log.Lines().empty());
    // These settings and the asset root outlive the test, so both are put back for whatever runs
    // next.
    EventAnalytics::Reset();
    engine::AssetDatabase::Clear();
    engine::AssetDatabase::SetRoot("assets");
}

} // namespace
