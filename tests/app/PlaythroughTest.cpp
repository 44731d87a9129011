// The shipped game scene: every scene file loads, and the autopilot plays the first delivery and
// the story after it.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/Headless.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "engine/prefs/Prefs.h"
#include "game/GameTypes.h"
#include "tests/testkit/Run.h"
#include "tests/testkit/TempDir.h"

namespace {

using testkit::ReadFile;
using testkit::RunResult;
using testkit::Source;

testkit::RunResult Play(std::vector<std::string> args) {
    return testkit::RunMain(app::RunHeadless, "delivery-headless", std::move(args));
}

TEST(ShippedScenes, EverySceneFileLoadsWithoutAnError) {
    game::RegisterGameTypes();
    engine::AssetDatabase::SetRoot(Source("assets"));
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Source("assets/scenes"))) {
        if (entry.path().extension() != ".json" || entry.path().filename() == "build.json") continue;
        engine::World w;
        engine::LoadResult r = engine::SceneFile::Load(w, entry.path());
        EXPECT_TRUE(r) << r.error;
        ++scenes;
    }
    EXPECT_GE(scenes, 1);
    std::string error;
    ASSERT_TRUE(engine::BuildList::Load(Source("assets/scenes/build.json"), error)) << error;
    EXPECT_FALSE(engine::BuildList::SceneFile(3).empty()) << "build index 3 is the game scene";
    engine::AssetDatabase::Clear();
}

TEST(Playthrough, TheAutopilotPlaysTheFirstDeliveryAndTheStoryAndALaterRunStartsAtTheStoredLevel) {
    testkit::TempDir dir;
    std::string prefs = dir.File("prefs.db").string();
    RunResult first =
        Play({"--build-index", "3", "--assets", Source("assets"), "--autopilot", "--prefs", prefs});
    ASSERT_EQ(first.code, 0) << first.err << first.out;
    // The story in order.
    const char* inOrder[] = {
        "[Analytics] Event: 'level_start' | Level: '0'",
        "Secretary: Accept the delivery order",
        "Secretary: Great! Deliverables take time, you can speed it up by using metal shards",
        "Secretary: Use minimap to drive to destination",
        "Secretary: Delivery complete",
        "[Analytics] Event: 'level_start' | Level: '1'",
        "[Analytics] Event: 'level_complete' | Level: '0'",
        "Autopilot: delivery complete",
        "Secretary: Nice first delivery! Leave the car, walk back down the street to our workshop and open "
        "its garage door.",
        "Autopilot: click 'Canvas/HUD/VehicleCanvas/Exit'",
        "Autopilot: walking to the garage door",
        "[Analytics] Event: 'level_start' | Level: '2'",
        "[Analytics] Event: 'level_complete' | Level: '1'",
        "Autopilot: garage door open",
        "Secretary: The garage door is open! Swipe the screen (or drag with the right mouse button) to look "
        "around.",
        "Autopilot: swiping to look around",
        "[Analytics] Event: 'level_start' | Level: '3'",
        "Autopilot: waiting in the zone that asks for it",
        "Secretary: The workshop is ready. It is getting late, the night shift starts soon.",
        "[Analytics] Event: 'level_start' | Level: '4'",
        "Secretary: Good morning! The night shift is over.",
        "[Analytics] Event: 'level_start' | Level: '5'",
        "Autopilot: reading a talk: 'Hey, you must be the new courier!'",
        "Autopilot: answering 'Sure, I will'",
        "Autopilot: listening to a seller: 'New tyres for your van, the best on the street!'",
        "Autopilot: offering 75",
        "Autopilot: listening to a seller: '",
        "' / 'My offer still stands at 200'",
        "Autopilot: offering 137",
        "Secretary: New tyres! The boss will want to hear about that.",
        "Autopilot: answering the phone",
        "Autopilot: watching the cutscene",
        "Autopilot: skipping the rest of the cutscene",
        "Secretary: The street is yours: new orders are waiting on the computer.",
        "[Analytics] Event: 'level_start' | Level: '9'",
        "Autopilot: story played through",
    };
    std::size_t at = 0;
    for (const char* line : inOrder) {
        std::size_t found = first.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << first.out;
        at = found;
    }
    {
        engine::Prefs stored{std::filesystem::path(prefs)};
        EXPECT_TRUE(stored.HasKey("PC_Accessed"));
        EXPECT_TRUE(stored.HasKey("CarStarted"));
        EXPECT_FLOAT_EQ(stored.GetFloat("Cash", -1), 150 - 137) << "the demo order's reward less the tyres";
        EXPECT_FLOAT_EQ(stored.GetFloat("Gear", -1), 20) << "25 less 5 for the packing";
        EXPECT_EQ(stored.GetInt("nLevel", -1), 9)
            << "the delivery, the four level steps and the four dialogue steps: the free orders";
        EXPECT_EQ(stored.GetInt("GarageOpenComplete", -1), 1);
        // The second run starts where a run that stopped after the garage door would have.
        stored.SetInt("nLevel", 2);
    }
    std::string dump = dir.File("second.json").string();
    RunResult second = Play({"--build-index", "3", "--assets", Source("assets"), "--frames", "120", "--prefs",
                             prefs, "--dump-state", dump});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_NE(second.out.find("[Analytics] Event: 'level_start' | Level: '2'"), std::string::npos)
        << second.out;
    EXPECT_NE(second.out.find("Secretary: The garage door is open! Swipe the screen (or drag with the right "
                              "mouse button) to look around."),
              std::string::npos);
    EXPECT_EQ(second.out.find("Welcome to your delivery garage"), std::string::npos) << "level 0 is done";
    EXPECT_EQ(second.out.find("level_complete"), std::string::npos)
        << "the door opens itself, the story stays";
    // Standing open: turned half a turn about its hinge, which reads back as (0, 180, 180).
    std::string state = ReadFile(dump);
    std::size_t door = state.find("\"path\": \"GarageDoor\"");
    ASSERT_NE(door, std::string::npos);
    std::size_t rotation = state.find("\"rotation\"", door);
    std::string angles = state.substr(rotation, state.find(']', rotation) - rotation);
    std::size_t y = angles.find("180.0");
    EXPECT_TRUE(y != std::string::npos && angles.find("180.0", y + 1) != std::string::npos) << angles;
}

// FNV-1a over the dump's text: the same on every machine and build.
std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A meant change of behaviour or of the game scene: set this to the hash the failing test prints.
constexpr std::uint64_t kPinnedStateHash = 0x3df6bca713341d15ull;

TEST(Playthrough, TheSameSeedAndStepsGiveTheSameStateEveryTimeAndOnEveryBuild) {
    testkit::TempDir dir;
    std::string states[2];
    for (int run = 0; run < 2; ++run) {
        std::string dump = dir.File("state" + std::to_string(run) + ".json").string();
        RunResult r =
            Play({"--build-index", "3", "--assets", Source("assets"), "--autopilot", "--seed", "7", "--prefs",
                  dir.File("prefs" + std::to_string(run) + ".db").string(), "--dump-state", dump});
        ASSERT_EQ(r.code, 0) << r.out;
        states[run] = ReadFile(dump);
    }
    EXPECT_FALSE(states[0].empty());
    EXPECT_EQ(states[0], states[1]);
    std::ostringstream hash;
    hash << "0x" << std::hex << Fnv1a(states[0]) << "ull";
    EXPECT_EQ(Fnv1a(states[0]), kPinnedStateHash) << "the final state's hash is now " << hash.str();
}

TEST(Playthrough, ARunWritesOnlyIntoItsDataFolder) {
    testkit::TempDir home, data, save;
    struct Env {
        const char* name;
        std::string saved;
        bool had;
    } env[] = {{"HOME", "", false}, {"XDG_DATA_HOME", "", false}};
    for (Env& e : env) {
        if (const char* v = std::getenv(e.name)) e.saved = v, e.had = true;
    }
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    RunResult r = Play({"--build-index", "3", "--assets", Source("assets"), "--autopilot", "--prefs",
                        save.File("prefs.db").string()});
    for (const Env& e : env) {
        if (e.had)
            setenv(e.name, e.saved.c_str(), 1);
        else
            unsetenv(e.name);
    }
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(std::filesystem::is_empty(home.Path())) << "nothing under HOME";
    EXPECT_TRUE(std::filesystem::is_empty(data.Path())) << "nothing under XDG_DATA_HOME";
    EXPECT_TRUE(std::filesystem::exists(save.File("app_analytics_events.jsonl")));
    EXPECT_TRUE(std::filesystem::exists(save.File("event_analytics_events.jsonl")));
}

} // namespace

TEST(Playthrough, StartedAtTheFirstLoadingScreenTheAutopilotGoesThroughTheMenuAndPlaysTheGame) {
    testkit::TempDir dir;
    RunResult r = Play({"--build-index", "0", "--assets", Source("assets"), "--autopilot", "--prefs",
                        dir.File("prefs.db").string()});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const char* inOrder[] = {
        "Autopilot: click 'Canvas/CharacterSelect/Slot0'",
        "Autopilot: click 'Canvas/Play'",
        "Secretary: Accept the delivery order",
        "Secretary: Delivery complete",
        "Autopilot: story played through",
    };
    std::size_t at = 0;
    for (const char* line : inOrder) {
        std::size_t found = r.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line;
        at = found;
    }
}
