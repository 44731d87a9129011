// The shipped game scene in the window, offscreen: sky above, ground below, the HUD's cash text.

#include <gtest/gtest.h>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/View.h"
#include "engine/timeline/Director.h"
#include "engine/ui/Widgets.h"
#include "engine/window/Window.h"
#include "game/dialogue/DialogueManager.h"
#include "game/dialogue/timelineManager.h"
#include "tests/app/window/ShippedScene.h"
#include "tests/testkit/TempDir.h"

namespace {

using windowtest::kHeight;
using windowtest::kWidth;

class GameScene : public windowtest::ShippedScene {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(3));
        Frames(3);
    }
    engine::GameObject& Object(const char* path) {
        engine::GameObject* g = session->GetWorld().FindObject(path);
        EXPECT_NE(g, nullptr) << path;
        return *g;
    }
};

// The day sky is (0.52, 0.72, 0.95): blue well above red.
bool Sky(int r, int g, int b) { return b > 200 && b - r > 80 && g > 150; }

TEST_F(GameScene, TheSkyIsAboveTheGroundAndTheCashTextIsDrawn) {
    int skyTop = Count(0, 0, kWidth, kHeight / 3, Sky);
    int skyBottom = Count(0, 2 * kHeight / 3, kWidth, kHeight, Sky);
    EXPECT_GT(skyTop, 500) << "the sky shows in the upper third";
    // A few sky-blue pixels below (the computer's screen, the edges of blue buttons) are fine.
    EXPECT_LT(skyBottom, skyTop / 20) << "the lower third is ground, walls and HUD";
    // The cash figure sits at (20, 34)-(220, 70) in 720-line pixels: half that here.
    auto light = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    int text = Count(10, 17, 110, 35, light);
    EXPECT_GT(text, 10);
    session->GetWorld().FindObject("Canvas/HUD/Cash")->GetComponent<engine::Label>()->text = "";
    session->Draw();
    EXPECT_LT(Count(10, 17, 110, 35, light), text) << "the light pixels came from the label";
}

/// Mean brightness (0..255, r + g + b over 3) of the pixels where `mask` holds.
double Brightness(const std::vector<std::uint8_t>& px, const std::vector<bool>& mask) {
    double sum = 0;
    int n = 0;
    for (std::size_t p = 0; p < mask.size(); ++p)
        if (mask[p]) {
            sum += (px[p * 4] + px[p * 4 + 1] + px[p * 4 + 2]) / 3.0;
            ++n;
        }
    return n ? sum / n : 0;
}

TEST(GameSceneNight, AtNightTheSkyIsFarDarkerThanByDayAndItRains) {
    testkit::TempDir dir;
    std::vector<std::uint8_t> pictures[2];
    for (int night = 0; night < 2; ++night) {
        std::string prefs = dir.File("prefs" + std::to_string(night) + ".db").string();
        if (night) {
            // A later start on the night level, the garage door already opened.
            engine::Prefs stored{std::filesystem::path(prefs)};
            stored.SetInt("nLevel", 7);
            stored.SetInt("GarageOpenComplete", 1);
        }
        std::string error;
        std::unique_ptr<app::Session> session = app::Session::Start(windowtest::Offscreen(3, prefs), error);
        ASSERT_TRUE(session) << error;
        // The level's steps start half a second in; the fade takes 3 s: 4 s of quarter frames.
        for (int i = 0; i < 16; ++i) {
            session->HandleEvents();
            session->Simulate(0.25);
        }
        session->Draw();
        pictures[night] = session->GetWindow().ReadPixels();
        if (night) {
            EXPECT_NE(session->GetWorld().FindObject("Rain"), nullptr);
            EXPECT_TRUE(session->GetWorld().FindObject("Rain")->ActiveSelf()) << "it rains at night";
        }
    }
    // Both starts place the walker on the same spot: the day picture's sky pixels are the night
    // picture's sky too.
    std::vector<bool> sky(static_cast<std::size_t>(kWidth) * kHeight);
    int skyPixels = 0;
    for (std::size_t p = 0; p < sky.size(); ++p) {
        sky[p] = Sky(pictures[0][p * 4], pictures[0][p * 4 + 1], pictures[0][p * 4 + 2]);
        skyPixels += sky[p];
    }
    ASSERT_GT(skyPixels, 500);
    double day = Brightness(pictures[0], sky), night = Brightness(pictures[1], sky);
    EXPECT_GT(day, 150);
    EXPECT_LT(night, day * 0.4) << "the night sky is far darker than the day's";
}

bool Light(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }
bool Dark(int r, int g, int b) { return r < 40 && g < 40 && b < 50; }

TEST_F(GameScene, ATalkIsDrawnOverTheTalkingCamerasViewAndItsLinesAreText) {
    Object("StoryTalk/NeighbourGreets").GetComponent<game::DialogueTrigger>()->TriggerDialogue();
    Frames(2);
    engine::Camera* camera = engine::FindActiveCamera(session->GetWorld());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetGameObject().name, "TalkCamera") << "the talking camera takes over the view";
    // The panel is 920 x 220 at the bottom centre of 720 lines: (90, 240)-(550, 350) here.
    EXPECT_GT(Count(100, 250, 540, 345, Dark), 440 * 95 / 2) << "the panel is drawn";
    int line = Count(100, 248, 400, 268, Light);
    EXPECT_GT(line, 20) << "the first line is drawn";
    Object("Canvas/HUD/Talk/Line1Box/Line").GetComponent<engine::Label>()->text = "";
    session->Draw();
    EXPECT_LT(Count(100, 248, 400, 268, Light), line / 4);
}

TEST_F(GameScene, SubtitlesAreDrawnOverTheCutsceneAtTheirOpacity) {
    Object("Canvas/HUD/Cutscene").SetActive(true);
    auto* manager = Object("CutsceneDirector").GetComponent<game::timelineManager>();
    std::string error;
    auto cutscene = std::dynamic_pointer_cast<engine::TimelineAsset>(engine::AssetDatabase::Load(
        "data/timelines/street.json", engine::TypeRegistry::Instance().Find("TimelineAsset"), error));
    ASSERT_TRUE(cutscene) << error;
    manager->playCutscene(cutscene);
    Frames(60); // 1.0 s: the first subtitle at full opacity
    auto* subtitle = Object("Canvas/HUD/Cutscene/Subtitle").GetComponent<engine::Label>();
    EXPECT_NE(subtitle->text, "");
    EXPECT_FLOAT_EQ(subtitle->color.a, 1);
    EXPECT_EQ(engine::FindActiveCamera(session->GetWorld())->GetGameObject().name, "CutsceneCamera");
    // The subtitle line sits at (45, 312)-(595, 340) here.
    int text = Count(45, 312, 595, 340, Light);
    EXPECT_GT(text, 30);
    subtitle->color.a = 0;
    session->Draw();
    EXPECT_LT(Count(45, 312, 595, 340, Light), text / 4) << "a transparent subtitle is not seen";
}

} // namespace
