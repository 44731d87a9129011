// The loading screen: the delay, the bar's climb and its texts, and the hand-over to the next
// scene. Frames are stepped by the test; background reads are awaited between frames.

#include <cmath>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/frontend/Splash.h"
#include "tests/testkit/TempDir.h"

using namespace engine;
using game::splash;

namespace {

constexpr double k60 = 1.0 / 60;

// Runs a whole game from small scene files in a temporary folder. Each scene holds one object with
// its own name, so `FindObject` tells which scene is active. A test steps the frames itself and
// can call `SetUp` again after stopping the game.
class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A level is an index into this list: 1 is "Next", 2 is "Other", and the null at 3 is
        // within the list but has no scene.
        Write("scenes/build.json",
              R"({"scenes": ["scenes/loading.json", "scenes/next.json", "scenes/other.json", null]})");
        Write("scenes/loading.json", R"({"objects": [{"name": "LoadingScene"}]})");
        Write("scenes/next.json", R"({"objects": [{"name": "Next"}]})");
        Write("scenes/other.json", R"({"objects": [{"name": "Other"}]})");
        RuntimeSettings settings;
        settings.assets = dir.Path();
        settings.writesNothing = true;
        settings.registerTypes = [] { game::RegisterGameTypes(); };
        std::string error;
        game = Runtime::Start(settings, {{}, 0}, error);
        ASSERT_TRUE(game) << error;
    }
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before the game starts to read.
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((dir.Path() / name).parent_path());
        std::ofstream(dir.Path() / name) << text;
    }
    World& w() { return game->GetWorld(); }

    /// The loading object, built inactive and enabled by `Enable` (as a scene would).
    splash& Make(bool withStatus = true) {
        GameObject& screen = w().CreateObject("Loading");
        // Inactive while the fields are filled, so the splash does not begin before a test has set
        // its delay and level.
        screen.SetActive(false);
        bar = &w().CreateObject("Bar", &screen.GetTransform()).AddComponent<Image>();
        bar->SetFillAmount(0.5f);
        percent = &w().CreateObject("Percent", &screen.GetTransform()).AddComponent<Label>();
        percent->text = "scene percent";
        if (withStatus) {
            status = &w().CreateObject("Status", &screen.GetTransform()).AddComponent<Label>();
            status->text = "scene status";
        }
        splash& s = screen.AddComponent<splash>();
        s.loadingBar = bar;
        s.percentText = percent;
        if (withStatus) s.loadingText = status;
        s.loadDialogue1 = "first";
        s.loadDialogue2 = "second";
        s.loadLevel = 1;
        object = &screen;
        return s;
    }
    void Frame(double dt = k60) {
        // Pending reads are finished before the step, so the number of frames a load takes does
        // not depend on the speed of the disk.
        game->WaitForReads();
        game->Step(dt);
    }

    testkit::TempDir dir;
    std::unique_ptr<Runtime> game;
    GameObject* object = nullptr;
    Image* bar = nullptr;
    Label* percent = nullptr;
    Label* status = nullptr;
};

TEST_F(SplashTest, DuringTheDelayNothingChangesAndTheLoadStartsWhenItEnds) {
    splash& s = Make();
    EXPECT_FLOAT_EQ(s.delay, 0.2f) << "default";
    s.delay = 0.1f;
    object->SetActive(true);
    // 0.05 s frames: the wait of 0.1 s ends in the second or third frame.
    int frames = 0;
    // 0.1f lies slightly above 0.1, so two frames of 0.05 s need not reach it. The limit of 10
    // ends the loop if no load starts.
    while (!s.asyncOperation && frames < 10) {
        Frame(0.05);
        ++frames;
        if (!s.asyncOperation) {
            EXPECT_EQ(percent->text, "scene percent") << "frame " << frames;
            EXPECT_EQ(status->text, "scene status") << "frame " << frames;
            EXPECT_FLOAT_EQ(bar->FillAmount(), 0.5f) << "frame " << frames;
        }
    }
    ASSERT_TRUE(s.asyncOperation);
    EXPECT_GE(frames, 2);
    EXPECT_LE(frames, 3);
    EXPECT_FALSE(s.asyncOperation->allowActivation) << "activation is held back";
    Frame(0.05);
    EXPECT_EQ(percent->text, "Loading...0 %") << "the first frame after the start writes all three";
    EXPECT_EQ(status->text, "first");
    EXPECT_FLOAT_EQ(bar->FillAmount(), 0.0f);
}

TEST_F(SplashTest, AnInstantLoadStillTakesAThirdOfASecondOfBar) {
    splash& s = Make();
    s.delay = 0;
    object->SetActive(true);
    Frame(); // the task starts the load
    ASSERT_TRUE(s.asyncOperation);
    Frame(); // the bar sees 0; the read is reported at this frame's end
    EXPECT_FLOAT_EQ(s.asyncOperation->progress, 0.9f);
    // 3 x 1/60 = 0.05 a frame: full after 20 frames, the scene replaced at the end of the 20th.
    struct Case {
        int frame;
        float shown;
        const char* percent;
    };
    // The load stops at a progress of 0.9 while its activation is held, and the screen treats that
    // as a target of 1, so the bar can fill. Frame 19 shows 19 x 0.05 = 0.95; the next step
    // reaches 1 and lets the scene in.
    const Case cases[] = {{1, 0.05f, "Loading...5 %"},
                          {2, 0.10f, "Loading...10 %"},
                          {10, 0.50f, "Loading...50 %"},
                          {12, 0.60f, "Loading...60 %"},
                          {19, 0.95f, "Loading...95 %"}};
    int frame = 0;
    for (const Case& c : cases) {
        while (frame < c.frame) {
            Frame();
            ++frame;
        }
        EXPECT_NEAR(s.currentValue, c.shown, 1e-5f) << "frame " << c.frame;
        EXPECT_NEAR(bar->FillAmount(), c.shown, 1e-5f) << "frame " << c.frame;
        EXPECT_EQ(percent->text, c.percent) << "frame " << c.frame;
        EXPECT_FLOAT_EQ(s.targetValue, 1.0f) << "frame " << c.frame;
        ASSERT_TRUE(w().FindObject("LoadingScene")) << "frame " << c.frame << ": not yet replaced";
    }
    // Its own share of the load, because the splash is destroyed with its scene in the next frame
    // and `s` must not be used after that.
    auto load = s.asyncOperation;
    Frame(); // the 20th
    EXPECT_TRUE(load->done && load->error.empty()) << load->error;
    EXPECT_FALSE(w().FindObject("LoadingScene"));
    EXPECT_FALSE(w().FindObject("Loading")) << "the loading object goes with its scene";
    EXPECT_TRUE(w().FindObject("Next"));
    EXPECT_EQ(w().ActiveBuildIndex(), 1);
}

TEST_F(SplashTest, TheStatusAndPercentFollowTheShownProgress) {
    struct Case {
        const char* name;
        float shown;
        const char* percent;
        const char* status;
    };
    // Halves go to the even neighbour: 12.5 to 12, 37.5 to 38, 62.5 to 62. These three values are
    // exact in binary, so the tie is real. The change of status compares the value and not the
    // text: the float just above 0.6 still reads 60 % but shows the second line.
    const Case cases[] = {
        {"exactly 0.6 still shows the first status", 0.6f, "Loading...60 %", "first"},
        {"just above 0.6 shows the second", std::nextafter(0.6f, 1.0f), "Loading...60 %", "second"},
        {"0.125 rounds to the even 12", 0.125f, "Loading...12 %", "first"},
        {"0.375 rounds to the even 38", 0.375f, "Loading...38 %", "first"},
        {"0.625 rounds to the even 62", 0.625f, "Loading...62 %", "second"},
        {"0.004 shows 0", 0.004f, "Loading...0 %", "first"},
    };
    splash& s = Make();
    // The frames below last 0 s, so the delay of 0.2 s does not end and the screen starts no load
    // of its own to replace the held one.
    object->SetActive(true);
    for (const Case& c : cases) {
        // A held load and a frame of no time: the shown value stays where it is put.
        auto held = std::make_shared<SceneLoad>();
        held->progress = 0.9f;
        held->allowActivation = false;
        s.asyncOperation = held;
        s.currentValue = c.shown;
        Frame(0);
        EXPECT_EQ(s.currentValue, c.shown) << c.name;
        EXPECT_EQ(percent->text, c.percent) << c.name;
        EXPECT_EQ(status->text, c.status) << c.name;
        EXPECT_FALSE(held->allowActivation) << c.name;
    }
}

TEST_F(SplashTest, WithoutAStatusLabelOnlyTheBarAndPercentChange) {
    splash& s = Make(false);
    s.delay = 0;
    object->SetActive(true);
    // One frame starts the load, one sees a progress of 0, and the third adds the first 0.05, with
    // no status label to write to.
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(percent->text, "Loading...5 %");
    EXPECT_NEAR(bar->FillAmount(), 0.05f, 1e-5f);
}

TEST_F(SplashTest, LoadCompleteActivatesAsSoonAsTheSceneIsLoaded) {
    splash& s = Make();
    s.delay = 0;
    object->SetActive(true);
    Frame();
    Frame();
    Frame();
    EXPECT_NEAR(s.currentValue, 0.05f, 1e-5f);
    // Allows activation at a shown value of 0.05, without the climb. The splash goes with its
    // scene in the following frame, so `s` is not used after that.
    s.LoadComplete();
    Frame();
    EXPECT_TRUE(w().FindObject("Next")) << "activated with the bar short of full";
    EXPECT_FALSE(w().FindObject("LoadingScene"));
}

TEST_F(SplashTest, ChangeNumberDuringTheDelayChangesTheScene) {
    splash& s = Make();
    object->SetActive(true);
    Frame(0.05);
    // 0.05 s of the default 0.2 s have passed. The level is read only when the delay ends, so the
    // change still counts.
    s.ChangeNumber(2);
    EXPECT_EQ(s.loadLevel, 2);
    // Around 30 frames are needed: some 9 for the rest of the delay, one at 0 and 20 for the bar.
    for (int i = 0; i < 40 && !w().FindObject("Other"); ++i)
        Frame();
    EXPECT_TRUE(w().FindObject("Other"));
    EXPECT_FALSE(w().FindObject("Next"));
    EXPECT_EQ(w().ActiveBuildIndex(), 2);
}

TEST_F(SplashTest, ABadLevelOrAnEarlyLoadCompleteLogsOneErrorAndChangesNothing) {
    struct Case {
        const char* name;
        int level;
        bool early;
        const char* mention;
    };
    const Case cases[] = {
        {"a level past the list", 9, false, "build index 9 has no scene"},
        {"a level without a scene", 3, false, "build index 3 has no scene"},
        {"LoadComplete before the load has started", 1, true, "LoadComplete before the load has started"},
    };
    for (const Case& c : cases) {
        splash& s = Make();
        s.loadLevel = c.level;
        LogCapture log;
        object->SetActive(true);
        if (c.early) s.LoadComplete();
        // 20 frames are 0.33 s, past the delay of 0.2 s, and the frames left over would bring out
        // a repeated error. The early case runs none, so its load has not started when the checks
        // are made.
        if (!c.early)
            for (int i = 0; i < 20; ++i)
                Frame();
        ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u) << c.name;
        EXPECT_NE(log.Texts(LogLevel::Error)[0].find(c.mention), std::string::npos)
            << c.name << ": " << log.Texts(LogLevel::Error)[0];
        EXPECT_FALSE(s.asyncOperation) << c.name;
        EXPECT_EQ(percent->text, "scene percent") << c.name;
        EXPECT_FLOAT_EQ(bar->FillAmount(), 0.5f) << c.name;
        EXPECT_TRUE(w().FindObject("LoadingScene")) << c.name;
        // One game serves all the cases, so the screen is removed, and the frame lets the removal
        // take effect before the next one is made.
        w().Destroy(*object);
        Frame();
    }
}

// Disabling the screen stops the bar but does not drop the load, which stays read and unactivated.
// The cases then go through three ways in which that hold ends.
TEST_F(SplashTest, ALoadingScreenDisabledBeforeActivationKeepsItsLoadHeldUntilItComesBackOrGoes) {
    enum class Then { EnableAgain, Destroy, StopTheGame };
    struct Case {
        const char* name;
        Then then;
        const char* scene; // the scene's object at the end
    };
    const Case cases[] = {
        {"enabled again, it loads anew and the held load is dropped", Then::EnableAgain, "Other"},
        {"destroyed, its held load is dropped and the scene stays", Then::Destroy, "LoadingScene"},
        {"the game stops with the load still held", Then::StopTheGame, nullptr},
    };
    for (const Case& c : cases) {
        // Each case ends with the game stopped, so those after the first need a new one.
        if (!game) SetUp();
        splash& s = Make();
        s.delay = 0;
        object->SetActive(true);
        Frame(); // the load starts
        ASSERT_TRUE(s.asyncOperation) << c.name;
        Frame();
        Frame();
        object->SetActive(false);
        // A weak pointer does not keep the load alive, so its expiry shows that the screen and the
        // game have let go of it.
        std::weak_ptr<SceneLoad> held = s.asyncOperation;
        // Twice the 20 frames of a full climb, so a screen that was still running would have
        // activated the scene.
        for (int i = 0; i < 40; ++i)
            Frame();
        ASSERT_FALSE(held.expired()) << c.name << ": kept while the screen keeps it";
        EXPECT_FLOAT_EQ(held.lock()->progress, 0.9f) << c.name;
        EXPECT_FALSE(held.lock()->done) << c.name;
        EXPECT_TRUE(w().FindObject("LoadingScene")) << c.name << ": nothing activates";
        EXPECT_FALSE(w().FindObject("Next")) << c.name;

        LogCapture log;
        if (c.then == Then::EnableAgain) {
            // The new load goes to a different scene, so "Next" could appear only through the held
            // one.
            s.ChangeNumber(2);
            object->SetActive(true);
            for (int i = 0; i < 40 && !w().FindObject(c.scene); ++i)
                Frame();
        } else if (c.then == Then::Destroy) {
            w().Destroy(*object);
            Frame();
        } else {
            game.reset();
        }
        EXPECT_TRUE(held.expired()) << c.name << ": nothing keeps the held load";
        EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << c.name;
        // The stopped game has no world left to step or search.
        if (!c.scene) continue;
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_TRUE(w().FindObject(c.scene)) << c.name;
        EXPECT_FALSE(w().FindObject("Next")) << c.name << ": the dropped load never activates";
        game.reset();
    }
}

} // namespace
