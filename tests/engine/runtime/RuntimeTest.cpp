// The runtime: all-or-nothing start-up, the first-scene rule, switching scenes by build index,
// the data folder.

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "engine/math/Random.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "tests/testkit/Probe.h"
#include "tests/testkit/Recorder.h"
#include "tests/testkit/TempDir.h"

using namespace engine;
using testkit::Recorder;

namespace {

// Starts whole runtimes on a small data folder and watches the world, the log and the Recorder
// journal. SetUp gives each kind of build list entry a fixed index, and the tests refer to those
// numbers. Start returns an owning pointer, or null with the reason in error; while the pointer
// lives its runtime is the current one, so it must be released before another can start. Requested
// scene changes happen during Step, and background loads also need WaitForReads first, or the
// outcome would depend on the worker's timing.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Index 0 has no scene, 1 names a missing file, 2 and 3 load, 4 is broken.
        Write(
            "scenes/build.json",
            R"({"scenes": [null, "scenes/missing.json", "scenes/two.json", "scenes/three.json", "scenes/bad.json"]})");
        // The Recorder writes its hooks to the journal under the label "two", and Service is there
        // to show what survives a scene change.
        Write("scenes/two.json",
              R"({"objects": [{"name": "Two", "components": [{"type": "Recorder", "label": "two"}]},
                                                 {"name": "Service", "keepAcrossLoads": true}]})");
        Write("scenes/three.json", R"({"objects": [{"name": "Three"}]})");
        // Well-formed JSON with a value the loader refuses, so the failure concerns a field and
        // the error can name it.
        Write("scenes/bad.json", R"({"objects": [{"name": "Bad", "layer": 40}]})");
        settings.assets = dir.Path();
        // The save folder is not created here, so its absence after a refused start shows that
        // nothing was written.
        settings.prefsFile = dir.File("save/prefs.db");
        settings.registerTypes = [] { testkit::RegisterProbeTypes(); };
        // Taking the journal also empties it, which drops entries left by an earlier test.
        Recorder::Take();
    }
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((dir.Path() / name).parent_path());
        std::ofstream(dir.Path() / name) << text;
    }
    std::unique_ptr<Runtime> Start(FirstScene first, std::string& error) {
        return Runtime::Start(settings, first, error);
    }

    testkit::TempDir dir;
    RuntimeSettings settings;
};

TEST_F(RuntimeTest, TheFirstSceneIsChosenByOneRule) {
    struct Case {
        const char* name;
        FirstScene first;
        const char* object;  // expected in the world, or null for a refusal
        int buildIndex;      // expected active build index
        const char* mention; // in the refusal
    };
    // An index of -1 means that none was given. With {} the search passes over index 0, which is
    // null, and index 1, whose file is missing, and stops at 2.
    const Case cases[] = {
        {"neither file nor index: the first build index whose file exists", {}, "Two", 2, nullptr},
        {"a build index: that scene", {{}, 3}, "Three", 3, nullptr},
        {"a scene file: that file, with no build index", {"PLACEHOLDER", -1}, "Three", -1, nullptr},
        {"a build index without a scene is refused", {{}, 0}, nullptr, -1, "build index 0 has no scene"},
        {"a build index whose file is missing is refused", {{}, 1}, nullptr, -1, "missing.json"},
        {"a broken scene is refused naming its field", {{}, 4}, nullptr, -1, "\"layer\""},
    };
    // Taken by copy because the table is const and the placeholder has to be replaced by a path in
    // this test's temporary folder.
    for (Case c : cases) {
        if (c.first.sceneFile == "PLACEHOLDER") c.first.sceneFile = dir.File("scenes/three.json");
        std::string error;
        // Released at the end of each pass; a runtime still alive would make the next start fail.
        auto runtime = Start(c.first, error);
        if (!c.object) {
            EXPECT_FALSE(runtime) << c.name;
            EXPECT_NE(error.find(c.mention), std::string::npos) << c.name << ": " << error;
            continue;
        }
        ASSERT_TRUE(runtime) << c.name << ": " << error;
        EXPECT_TRUE(runtime->GetWorld().FindObject(c.object)) << c.name;
        EXPECT_EQ(runtime->GetWorld().ActiveBuildIndex(), c.buildIndex) << c.name;
    }
}

TEST_F(RuntimeTest, ARefusedStartLeavesNothingCurrent) {
    std::string error;
    EXPECT_FALSE(Start({{}, 0}, error));
    EXPECT_FALSE(std::filesystem::exists(dir.File("save"))) << "a run refused for its scene writes nothing";
    // Index 4 does have a file, so this start gets further than the one above and has more to take
    // back when it is refused.
    auto broken = Start({{}, 4}, error);
    ASSERT_FALSE(broken);
    EXPECT_EQ(Runtime::Current(), nullptr);
    EXPECT_EQ(World::CurrentOrNull(), nullptr);
    EXPECT_FALSE(Prefs::Current().IsPersistent()) << "the store of the refused start is gone";
    EXPECT_EQ(BuildList::Count(), 0);
    EXPECT_TRUE(Runtime::DataFolder().empty());

    // A later game starts cleanly, and only one runs at a time.
    auto game = Start({}, error);
    ASSERT_TRUE(game) << error;
    EXPECT_EQ(Runtime::Current(), game.get());
    EXPECT_EQ(Prefs::Current().Path(), dir.File("save/prefs.db"));
    // The second start returns null, and the check below confirms that its failure did not clear
    // the current pointer of the first.
    EXPECT_FALSE(Start({}, error));
    EXPECT_NE(error.find("running already"), std::string::npos) << error;
    EXPECT_EQ(Runtime::Current(), game.get()) << "the refused second start left the first alone";
    // Destroying the runtime is what ends the game: the current pointer and the file-backed
    // preferences go with it.
    game.reset();
    EXPECT_EQ(Runtime::Current(), nullptr);
    EXPECT_FALSE(Prefs::Current().IsPersistent());
}

TEST_F(RuntimeTest, ASceneRequestedByBuildIndexReplacesTheSceneAtTheEndOfTheFrame) {
    std::string error;
    auto game = Start({{}, 2}, error);
    ASSERT_TRUE(game) << error;
    World& w = game->GetWorld();
    // Requested from a behaviour's frame step: the frame finishes on the old scene.
    w.FindObject("Two")->GetComponent<Recorder>()->actions["Frame"] = [](Recorder&) {
        World::Current().RequestSceneLoad(3);
    };
    // One call covers it all: the Frame hook makes the request, the frame finishes, and then the
    // scene is replaced.
    game->Step(1.0 / 60);
    EXPECT_FALSE(w.FindObject("Two"));
    EXPECT_TRUE(w.FindObject("Three"));
    EXPECT_TRUE(w.FindObject("Service")) << "kept across loads";
    EXPECT_EQ(w.ActiveBuildIndex(), 3);
    // A served request is cleared to -1; if it stayed, every later frame would load the scene
    // again.
    EXPECT_EQ(w.RequestedBuildIndex(), -1);
    auto journal = Recorder::Take();
    // Three has no Recorder, so nothing can write to the journal after the old scene's last hook.
    EXPECT_EQ(journal.back(), "two:Destroy") << "the old scene was destroyed with its hooks";

    struct Case {
        const char* name;
        int index;
        const char* mention;
    };
    const Case refusals[] = {
        {"an index past the list", 9, "build index 9 has no scene"},
        {"an index whose file is missing", 1, "missing.json"},
        {"a broken scene", 4, "\"layer\""},
    };
    for (const Case& c : refusals) {
        // Created anew for each case, so the count of exactly one error belongs to this request
        // alone.
        LogCapture log;
        w.RequestSceneLoad(c.index);
        game->Step(1.0 / 60);
        EXPECT_TRUE(w.FindObject("Three")) << c.name << ": the old scene stays";
        EXPECT_EQ(w.ActiveBuildIndex(), 3) << c.name;
        ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u) << c.name;
        EXPECT_NE(log.Texts(LogLevel::Error)[0].find(c.mention), std::string::npos) << c.name;
        // The last load reports the index that failed, while the world's active index stays at 3.
        EXPECT_EQ(game->LastLoad().buildIndex, c.index) << c.name;
        EXPECT_FALSE(game->LastLoad().error.empty()) << c.name;
    }

    // The direct call does its work before returning, so no Step is needed before the checks.
    SceneLoad direct = game->LoadScene(2);
    EXPECT_TRUE(direct.done && direct.error.empty()) << direct.error;
    EXPECT_FLOAT_EQ(direct.progress, 1.0f);
    EXPECT_TRUE(w.FindObject("Two"));

    // Reloading the active scene (the reload key) gives fresh objects, once.
    Handle<GameObject> before = w.FindObject("Two");
    // Discards the entries from the load just above, so that the count at the end covers the
    // reload only.
    Recorder::Take();
    w.RequestSceneLoad(w.ActiveBuildIndex());
    game->Step(1.0 / 60);
    // The handle turns false once its object is destroyed. Looking up the name again would not
    // show this, because the new scene also has a "Two".
    EXPECT_FALSE(before) << "the old objects are gone";
    EXPECT_TRUE(w.FindObject("Two"));
    EXPECT_EQ(w.ActiveBuildIndex(), 2);
    journal = Recorder::Take();
    // A request served twice would give 2 here, even though the world would look right.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "two:Create"), 1);
}

TEST_F(RuntimeTest, ABackgroundLoadHoldsAt0point9UntilActivationIsAllowedThenReplacesTheScene) {
    std::string error;
    auto game = Start({{}, 3}, error);
    ASSERT_TRUE(game) << error;
    World& w = game->GetWorld();
    auto load = game->LoadSceneAsync(2);
    // Set before the first Step, since a load whose read has finished may otherwise replace the
    // scene in that frame.
    load->allowActivation = false;
    EXPECT_FLOAT_EQ(load->progress, 0.0f) << "nothing reported before a frame";
    // Waits for the worker, so that the next frame is sure to find the file read and 0.9 does not
    // depend on timing.
    game->WaitForReads();
    game->Step(1.0 / 60);
    EXPECT_FLOAT_EQ(load->progress, 0.9f) << "read, waiting for activation";
    EXPECT_FALSE(load->done);
    for (int i = 0; i < 3; ++i)
        game->Step(1.0 / 60);
    EXPECT_FLOAT_EQ(load->progress, 0.9f) << "still held";
    EXPECT_TRUE(w.FindObject("Three")) << "the old scene stays while held";
    EXPECT_FALSE(w.FindObject("Two"));

    load->allowActivation = true;
    // Setting the flag alone changes nothing; the scene is replaced in the next frame.
    game->Step(1.0 / 60);
    EXPECT_TRUE(load->done && load->error.empty()) << load->error;
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    EXPECT_FALSE(w.FindObject("Three")) << "replaced";
    EXPECT_TRUE(w.FindObject("Two"));
    EXPECT_EQ(w.ActiveBuildIndex(), 2);
    EXPECT_EQ(game->LastLoad().buildIndex, 2);
}

TEST_F(RuntimeTest, ABadBackgroundLoadLeavesTheSceneAlone) {
    std::string error;
    auto game = Start({{}, 3}, error);
    ASSERT_TRUE(game) << error;
    World& w = game->GetWorld();
    struct Case {
        const char* name;
        int index;
        bool refusedAtOnce;
        const char* mention;
    };
    const Case cases[] = {
        {"an index past the list is refused at once", 9, true, "build index 9 has no scene"},
        {"an index without a scene is refused at once", 0, true, "build index 0 has no scene"},
        {"a missing file ends with its error", 1, false, "missing.json"},
        {"a broken scene ends with its error", 4, false, "\"layer\""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto load = game->LoadSceneAsync(c.index);
        // Indices 9 and 0 name no file, so the call itself can refuse them. Indices 1 and 4 do
        // name one, and their errors appear only after the read.
        EXPECT_EQ(load->done, c.refusedAtOnce) << c.name;
        game->WaitForReads();
        game->Step(1.0 / 60);
        game->Step(1.0 / 60);
        EXPECT_TRUE(load->done) << c.name;
        EXPECT_NE(load->error.find(c.mention), std::string::npos) << c.name << ": " << load->error;
        EXPECT_TRUE(w.FindObject("Three")) << c.name << ": the old scene stays";
        EXPECT_EQ(w.ActiveBuildIndex(), 3) << c.name;
    }
}

TEST_F(RuntimeTest, AGameStoppedDuringABackgroundLoadEndsCleanly) {
    std::string error;
    auto game = Start({{}, 3}, error);
    ASSERT_TRUE(game) << error;
    auto load = game->LoadSceneAsync(2);
    load->allowActivation = false;
    // The load handle is shared, so it can still be examined after the runtime is gone.
    game.reset(); // joins the worker
    EXPECT_EQ(Runtime::Current(), nullptr);
    EXPECT_FALSE(load->done) << "never activated";
}

TEST_F(RuntimeTest, AHeldLoadStaysWhileItsHandleIsKeptAndIsDroppedOnceNobodyCanAllowIt) {
    struct Case {
        const char* name;
        bool hold;       // activation held back
        bool letGoEarly; // the handle let go before the read is awaited
        bool keep;       // the handle kept through the frames
        bool replaced;   // the scene ends replaced by "Two"
        bool released;   // the runtime has let go of the load
    };
    const Case cases[] = {
        {"a held load whose handle is kept stays pending", true, false, true, false, false},
        {"a held load let go once read is dropped and the scene stays", true, false, false, false, true},
        {"a held load let go while still being read is dropped once read", true, true, false, false, true},
        {"a load let go with its activation allowed still replaces the scene", false, true, false, true,
         true},
    };
    for (const Case& c : cases) {
        std::string error;
        auto game = Start({{}, 3}, error);
        ASSERT_TRUE(game) << error;
        World& w = game->GetWorld();
        LogCapture log;
        auto load = game->LoadSceneAsync(2);
        load->allowActivation = !c.hold;
        // Observes the load without keeping it alive, so it expires only when the test and the
        // runtime have both let go.
        std::weak_ptr<SceneLoad> watch = load;
        // From here the runtime alone decides whether the load survives until its read is
        // finished.
        if (c.letGoEarly) load.reset();
        game->WaitForReads();
        game->Step(1.0 / 60);
        // Does nothing when the handle was already let go above, as resetting an empty shared
        // pointer has no effect.
        if (!c.keep) load.reset();
        // Gives the runtime several frames in which a load wrongly kept, dropped or activated
        // would show.
        for (int i = 0; i < 5; ++i)
            game->Step(1.0 / 60);
        EXPECT_EQ(w.FindObject("Two") != nullptr, c.replaced) << c.name;
        EXPECT_EQ(w.FindObject("Three") != nullptr, !c.replaced) << c.name;
        EXPECT_EQ(watch.expired(), c.released) << c.name;
        EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << c.name;
        // Only in this case does load still point to something; in the others it has been reset
        // and must not be dereferenced.
        if (c.keep) {
            EXPECT_FLOAT_EQ(load->progress, 0.9f) << c.name;
            EXPECT_FALSE(load->done) << c.name;
            load->allowActivation = true;
            game->Step(1.0 / 60);
            EXPECT_TRUE(w.FindObject("Two")) << c.name << ": still activates when allowed at last";
        }
        game.reset(); // a load still held ends with the runtime
        EXPECT_EQ(Runtime::Current(), nullptr) << c.name;
    }
}

TEST_F(RuntimeTest, WithoutARuntimeARequestWaitsForTheProgramsLoop) {
    World w;
    w.CreateObject("Stays");
    w.RequestSceneLoad(2);
    w.Step(1.0 / 60);
    EXPECT_TRUE(w.FindObject("Stays"));
    EXPECT_EQ(w.RequestedBuildIndex(), 2);
    // A world stepped by itself leaves the request pending. Taking it returns the index and clears
    // it, so the same request cannot be served twice.
    EXPECT_EQ(w.TakeSceneLoadRequest(), 2);
    EXPECT_EQ(w.RequestedBuildIndex(), -1);
}

TEST_F(RuntimeTest, TheDataFolderIsThePreferenceFilesFolderUnlessASettingNamesAnother) {
    struct Case {
        const char* name;
        std::string dataFolder;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {"by default, the preference file's folder", "", dir.File("save")},
        {"a setting names another, which is made", dir.File("elsewhere/data").string(),
         dir.File("elsewhere/data")},
    };
    for (const Case& c : cases) {
        // An empty string stands for no setting, which leaves the folder of the preference file,
        // here "save".
        settings.dataFolder = c.dataFolder;
        std::string error;
        auto game = Runtime::StartEmpty(settings, error);
        ASSERT_TRUE(game) << c.name << ": " << error;
        EXPECT_EQ(Runtime::DataFolder(), c.expected) << c.name;
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << c.name;
    }
    // The data folder named by the last case is still set, so this also shows that writesNothing
    // takes precedence over it.
    settings.writesNothing = true;
    std::string error;
    auto tool = Runtime::StartEmpty(settings, error);
    ASSERT_TRUE(tool) << error;
    EXPECT_TRUE(Runtime::DataFolder().empty()) << "a tool writes nothing";
    EXPECT_FALSE(Prefs::Current().IsPersistent());
}

TEST_F(RuntimeTest, TheSeedIsTheRuntimes) {
    settings.seed = 7;
    std::string error;
    std::vector<int> draws[2];
    for (auto& d : draws) {
        // Each pass starts a new runtime with the same seed. If starting did not seed the
        // generator, the second pass would continue the first one's sequence and the draws would
        // differ.
        auto game = Runtime::StartEmpty(settings, error);
        ASSERT_TRUE(game) << error;
        for (int i = 0; i < 5; ++i)
            d.push_back(Random::Range(0, 1000));
    }
    EXPECT_EQ(draws[0], draws[1]);
}

} // namespace
