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

// Runs the delivery program in-process through Play and judges it from outside: by its exit code,
// printed lines, state dump and prefs file. The tests search the printed text with a cursor that
// only moves forward, so they prove order as well as presence. Progress passes from one run to the
// next in the prefs file: a test that wants a new game gives a new path, and one that wants a
// later start edits the stored keys first. The scene-file test is the exception and loads the
// files directly.
testkit::RunResult Play(std::vector<std::string> args) {
    return testkit::RunMain(app::RunHeadless, "delivery-headless", std::move(args));
}

TEST(ShippedScenes, EverySceneFileLoadsWithoutAnError) {
    // Here SceneFile::Load is called without the program around it, so the types and the asset
    // root have to be set by hand before the first load.
    game::RegisterGameTypes();
    engine::AssetDatabase::SetRoot(Source("assets"));
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Source("assets/scenes"))) {
        // build.json shares the folder but holds the build list, which BuildList::Load reads
        // below; it is no scene and must not be counted as one.
        if (entry.path().extension() != ".json" || entry.path().filename() == "build.json") continue;
        // A new World for each file keeps the objects of one scene out of the next load.
        engine::World w;
        engine::LoadResult r = engine::SceneFile::Load(w, entry.path());
        // EXPECT rather than ASSERT, so one broken scene doesn't hide the errors of those after
        // it.
        EXPECT_TRUE(r) << r.error;
        ++scenes;
    }
    // With no scene files the loop would check nothing and the test would pass; the count turns
    // that into a failure.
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
        "Secretary: The workshop is ready. Your neighbour is waiting outside to say hello.",
        "[Analytics] Event: 'level_start' | Level: '4'",
        "[Analytics] Event: 'level_complete' | Level: '3'",
        "Autopilot: reading a talk: 'Hey, you must be the new courier!'",
        "Autopilot: answering 'Sure, I will'",
        "[Analytics] Event: 'level_start' | Level: '5'",
        "[Analytics] Event: 'level_complete' | Level: '4'",
        "Autopilot: listening to a seller: 'New tyres for your van, the best on the street!'",
        "Autopilot: offering 75",
        "Autopilot: listening to a seller: '",
        "' / 'My offer still stands at 200'",
        "Autopilot: offering 137",
        "Secretary: New tyres! The van is ready for the wet roads tonight.",
        "[Analytics] Event: 'level_start' | Level: '6'",
        "[Analytics] Event: 'level_complete' | Level: '5'",
        "Autopilot: answering the phone",
        "[Analytics] Event: 'level_start' | Level: '7'",
        "[Analytics] Event: 'level_complete' | Level: '6'",
        // The night delivery: the car fetched back to the garage, the order taken, the lights on.
        "Secretary: Night has fallen and it is raining. The night order is on the computer and pays 200$. In "
        "the "
        "car, switch on the LIGHTS and mind the traffic on the ring road.",
        "Autopilot: driving back to the garage",
        "Autopilot: click 'Canvas/HUD/PCPanel/OrdersWindow/OrderCard/Accept'",
        "Autopilot: driving to the zone",
        "Autopilot: click 'Canvas/HUD/VehicleCanvas/Lights'",
        "Secretary: Delivery complete",
        "Secretary: Good morning! The night order is paid and the night shift is over.",
        "[Analytics] Event: 'level_start' | Level: '8'",
        "[Analytics] Event: 'level_complete' | Level: '7'",
        "Autopilot: watching the cutscene",
        "Autopilot: skipping the rest of the cutscene",
        "[Analytics] Event: 'level_start' | Level: '9'",
        "[Analytics] Event: 'level_complete' | Level: '8'",
        // The party order: a town delivery first, then the strap bought with what it paid.
        "Secretary: The neighbour wants two boxes for a party, carried together.",
        "Autopilot: driving to the zone",
        "Secretary: Paid! The party order is on the computer and pays 150$.",
        "Autopilot: click 'Canvas/HUD/ShopPanel/Buy'",
        "Secretary: Carry strap bought: your hands hold one more box.",
        "Secretary: Both boxes are in your hands. Load them into the van and drive to the neighbour.",
        "Secretary: Delivery complete",
        "[Analytics] Event: 'level_start' | Level: '10'",
        "[Analytics] Event: 'level_complete' | Level: '9'",
        "Autopilot: story played through",
    };
    // The cursor into the output. Each search starts at the previous hit, so a text that also
    // occurs earlier doesn't count: the second "Delivery complete" has to come after the lights
    // were clicked, not back at the first delivery.
    std::size_t at = 0;
    for (const char* line : inOrder) {
        std::size_t found = first.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << first.out;
        // Moves to the start of the hit, not past its end, so the next entry may lie in the same
        // printed line. The entry ending in "seller: '" and the one with "My offer still stands at
        // 200" use this to skip the words between them. The price is that two equal entries in
        // direct succession would both match one occurrence.
        at = found;
    }
    {
        // The block ends this Prefs object before the second run opens the same file, so the level
        // set at its end has to be on disk by then.
        engine::Prefs stored{std::filesystem::path(prefs)};
        EXPECT_TRUE(stored.HasKey("PC_Accessed"));
        EXPECT_TRUE(stored.HasKey("CarStarted"));
        // Step by step: 150 - 137 = 13, then 213, 413, 13 after the strap, and 163 at the end. The
        // default of -1 can't be mistaken for an expected value, so a missing key fails here and
        // in the checks below.
        EXPECT_FLOAT_EQ(stored.GetFloat("Cash", -1), 150 - 137 + 200 + 200 - 400 + 150)
            << "the first delivery, less the tyres, the night and the town order, less the strap, the party";
        EXPECT_FLOAT_EQ(stored.GetFloat("Gear", -1), 5) << "25 less 5 for each of the four packings";
        EXPECT_EQ(stored.GetInt("HandCapacity", -1), 2) << "one strap bought";
        EXPECT_EQ(stored.GetInt("nLevel", -1), 10) << "the ten story levels done: the free orders";
        EXPECT_EQ(stored.GetInt("GarageOpenComplete", -1), 1);
        // The second run starts where a run that stopped after the garage door would have.
        stored.SetInt("nLevel", 2);
    }
    std::string dump = dir.File("second.json").string();
    // No autopilot this time: 120 frames show just what the start itself does, and the frame count
    // ends the run.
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
    // The dump is searched as plain text. The closing quote in the pattern keeps out children,
    // whose paths go on after "GarageDoor", and the opening one keeps out doors nested under
    // another object.
    std::size_t door = state.find("\"path\": \"GarageDoor\"");
    ASSERT_NE(door, std::string::npos);
    std::size_t rotation = state.find("\"rotation\"", door);
    // Cuts from the key up to the first closing bracket, so the search below can't pick up numbers
    // from another field or object.
    std::string angles = state.substr(rotation, state.find(']', rotation) - rotation);
    std::size_t y = angles.find("180.0");
    // The second search starts one past the first hit, or the same 180.0 would count twice. The
    // npos test must come first, because npos + 1 wraps to 0 and would search from the beginning.
    EXPECT_TRUE(y != std::string::npos && angles.find("180.0", y + 1) != std::string::npos) << angles;
}

// FNV-1a over the dump's text: the same on every machine and build.
std::uint64_t Fnv1a(const std::string& text) {
    // This is also the result for an empty text, since the loop then never runs.
    std::uint64_t h = 14695981039346656037ull;
    // The bytes must be unsigned: where char is signed, 0xE9 would widen to 0xFFFFFFFFFFFFFFE9 and
    // change the upper bits, giving another hash on that platform.
    for (unsigned char c : text) {
        h ^= c;
        // Overflow is intended; unsigned arithmetic wraps modulo 2^64 everywhere.
        h *= 1099511628211ull;
    }
    return h;
}

// A meant change of behaviour or of the game scene: set this to the hash the failing test prints.
constexpr std::uint64_t kPinnedStateHash = 0x4e59bd2c46972cb7ull;

TEST(Playthrough, TheSameSeedAndStepsGiveTheSameStateEveryTimeAndOnEveryBuild) {
    testkit::TempDir dir;
    std::string states[2];
    for (int run = 0; run < 2; ++run) {
        std::string dump = dir.File("state" + std::to_string(run) + ".json").string();
        // Each run has its own prefs file. With a shared one the second run would begin where the
        // first ended, and the states would differ for that reason alone.
        RunResult r =
            Play({"--build-index", "3", "--assets", Source("assets"), "--autopilot", "--seed", "7", "--prefs",
                  dir.File("prefs" + std::to_string(run) + ".db").string(), "--dump-state", dump});
        ASSERT_EQ(r.code, 0) << r.out;
        states[run] = ReadFile(dump);
    }
    // Two empty dumps would be equal too, so the comparison below needs this check.
    EXPECT_FALSE(states[0].empty());
    // Compared before the pinned hash: a failure here means the runs disagree with each other,
    // while a failure of the hash alone means both changed in the same way.
    EXPECT_EQ(states[0], states[1]);
    std::ostringstream hash;
    // Written as a C++ literal, ready to be pasted into kPinnedStateHash.
    hash << "0x" << std::hex << Fnv1a(states[0]) << "ull";
    EXPECT_EQ(Fnv1a(states[0]), kPinnedStateHash) << "the final state's hash is now " << hash.str();
}

TEST(Playthrough, ARunWritesOnlyIntoItsDataFolder) {
    // Three separate folders, so a stray file shows which variable led to it.
    testkit::TempDir home, data, save;
    struct Env {
        const char* name;
        std::string saved;
        bool had;
    } env[] = {{"HOME", "", false}, {"XDG_DATA_HOME", "", false}};
    for (Env& e : env) {
        // Copied into a std::string at once, because the setenv calls below may invalidate the
        // pointer from getenv. The flag keeps a variable that was set but empty apart from one
        // that was not set at all.
        if (const char* v = std::getenv(e.name)) e.saved = v, e.had = true;
    }
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    RunResult r = Play({"--build-index", "3", "--assets", Source("assets"), "--autopilot", "--prefs",
                        save.File("prefs.db").string()});
    // Restored before the first ASSERT, which would leave the test on failure and let later tests
    // in this process run with the temporary folders.
    for (const Env& e : env) {
        if (e.had)
            setenv(e.name, e.saved.c_str(), 1);
        else
            unsetenv(e.name);
    }
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(std::filesystem::is_empty(home.Path())) << "nothing under HOME";
    EXPECT_TRUE(std::filesystem::is_empty(data.Path())) << "nothing under XDG_DATA_HOME";
    // The event logs land beside the prefs file, although only that file's path was passed in.
    EXPECT_TRUE(std::filesystem::exists(save.File("app_analytics_events.jsonl")));
    EXPECT_TRUE(std::filesystem::exists(save.File("event_analytics_events.jsonl")));
}

} // namespace

TEST(Playthrough, StartedAtTheFirstLoadingScreenTheAutopilotGoesThroughTheMenuAndPlaysTheGame) {
    testkit::TempDir dir;
    std::string prefs = dir.File("prefs.db").string();
    RunResult r = Play({"--build-index", "0", "--assets", Source("assets"), "--autopilot", "--prefs", prefs});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    // Owning strings, unlike the literals in the first playthrough: the loop below builds its
    // entries from temporaries that a plain pointer would outlive.
    std::vector<std::string> inOrder = {
        "Autopilot: click 'Canvas/CharacterSelect/Slot0'",
        "Autopilot: click 'Canvas/Play'",
        "[Analytics] Event: 'level_start' | Level: '0'",
        "Secretary: Accept the delivery order",
    };
    // Every story level starts and completes in turn, up to the free orders (level 10).
    for (int level = 0; level < 10; ++level) {
        // The next level's start is printed before the completion of the one it follows, so level
        // 0 adds start '1' and then complete '0'. The quote after the number keeps '1' from
        // matching '10'.
        inOrder.push_back("[Analytics] Event: 'level_start' | Level: '" + std::to_string(level + 1) + "'");
        inOrder.push_back("[Analytics] Event: 'level_complete' | Level: '" + std::to_string(level) + "'");
    }
    inOrder.push_back("Autopilot: story played through");
    std::size_t at = 0;
    for (const std::string& line : inOrder) {
        std::size_t found = r.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << r.out;
        at = found;
    }
    // Level 10 is started by the last pass of the loop above but must never be reported complete.
    EXPECT_EQ(r.out.find("level_complete' | Level: '10'"), std::string::npos) << "the open end goes on";
    engine::Prefs stored{std::filesystem::path(prefs)};
    struct Key {
        const char* name;
        int value;
    } ints[] = {{"nLevel", 10},     {"HandCapacity", 2}, {"GarageOpenComplete", 1},
                {"PC_Accessed", 1}, {"CarStarted", 1},   {"SelectedChar", 0}};
    // The default of -1 matters most for SelectedChar, whose expected 0 would otherwise look the
    // same as a missing key.
    for (const Key& k : ints)
        EXPECT_EQ(stored.GetInt(k.name, -1), k.value) << k.name;
    EXPECT_FLOAT_EQ(stored.GetFloat("Cash", -1), 163) << "150 - 137 + 200 + 200 - 400 + 150";
    EXPECT_FLOAT_EQ(stored.GetFloat("Gear", -1), 5);
}
