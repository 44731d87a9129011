// The shipped scenes played through their own buttons: the packing box's "deliver now", the
// tutorial's Back and Next, the computer panel's Close with its ad, the watch-ad panel and the
// daily reward's day buttons. Frames are fixed steps; each game's store lives in the test's folder.

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Headless.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/Json.h"
#include "engine/net/WebRequest.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/frontend/StoreUpgrades.h"
#include "game/gameplay/DeliverBox.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/PC.h"
#include "game/services/connectionChecker.h"
#include "packages/ad_mediation/AdMediation.h"
#include "packages/minimap/Minimap.h"
#include "tests/server/TestServer.h"
#include "tests/testkit/Run.h"
#include "tests/testkit/TempDir.h"

namespace {

using engine::GameObject;
using testkit::Source;

constexpr double kFrame = 1.0 / 60;
constexpr int kGameScene = 3;

class ShippedScene : public ::testing::Test {
protected:
    ~ShippedScene() override { packages::ad_mediation::AdMediation::Reset(); }

    /// Starts the shipped scene of a build index on this test's store; false when it cannot.
    bool Start(int buildIndex) {
        game.reset();
        packages::ad_mediation::AdMediation::Reset();
        engine::RuntimeSettings settings;
        settings.assets = Source("assets");
        settings.prefsFile = dir.File("prefs.db");
        settings.registerTypes = [] { game::RegisterGameTypes(); };
        std::string error;
        game = engine::Runtime::Start(settings, {{}, buildIndex}, error);
        EXPECT_TRUE(game) << error;
        return game != nullptr;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            game->WaitForReads();
            game->Step(kFrame);
        }
    }
    engine::World& World() { return game->GetWorld(); }
    GameObject* At(const std::string& path) {
        GameObject* g = World().FindObject(path);
        EXPECT_NE(g, nullptr) << "no object at " << path;
        return g;
    }
    /// A player's click on the button at `path`: true when it ran.
    bool Click(const std::string& path) {
        GameObject* g = At(path);
        auto* button = g ? g->GetComponent<engine::Button>() : nullptr;
        EXPECT_NE(button, nullptr) << "no button at " << path;
        return button && button->Click();
    }
    /// Packed boxes in the town (the template stays inactive).
    int Boxes() {
        int n = 0;
        for (GameObject* g : World().Objects())
            if (g->GetComponent<game::DeliverBox>() && g->ActiveInHierarchy()) ++n;
        return n;
    }
    /// Opens the computer (as the look ray's USE does) and accepts the tutorial's card.
    void AcceptTheDemoOrder() {
        GameObject* computer = At("Computer");
        ASSERT_NE(computer, nullptr);
        computer->GetComponent<game::PC>()->Interact();
        ASSERT_TRUE(Click("Canvas/HUD/PCPanel/OrdersWindow/OrderCard/Accept"));
        Frames(1);
        ASSERT_TRUE(game::GameManager::Instance->isPackaging);
    }

    testkit::TempDir dir;
    std::unique_ptr<engine::Runtime> game;
};

TEST_F(ShippedScene, DeliverNowEndsPackingAtOnceAndLeavesTheOrderAsTheCountdownWould) {
    struct Case {
        const char* name;
        float storedGear; // below 0: none stored, the scene's 25
        bool deliverNow;  // else the countdown (the food order's 5 s) runs out
        float gearAfter;
        const char* gearShown;
    };
    const Case cases[] = {
        {"deliver now takes 5 of the 25 shards and brings the box at once", -1, true, 20, "20"},
        {"the countdown's end takes the same 5 shards and leaves the same order", -1, false, 20, "20"},
        {"with 3 shards deliver now still brings the box and leaves none", 3, true, 0, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir.File("prefs.db"));
        if (c.storedGear >= 0) engine::Prefs(dir.File("prefs.db")).SetFloat("Gear", c.storedGear);
        ASSERT_TRUE(Start(kGameScene));
        Frames(3);
        EXPECT_FALSE(Click("Canvas/HUD/PackingBox/DeliverNow")) << "out of reach while nothing is packed";
        EXPECT_EQ(Boxes(), 0);
        AcceptTheDemoOrder();
        game::GameManager& hub = *game::GameManager::Instance;
        if (c.deliverNow) {
            EXPECT_TRUE(Click("Canvas/HUD/PackingBox/DeliverNow"));
            EXPECT_EQ(Boxes(), 1) << "the box comes within the click";
        } else {
            Frames(200);
            EXPECT_EQ(Boxes(), 0) << "still packing after 3.3 s";
            Frames(120);
        }
        EXPECT_EQ(Boxes(), 1);
        EXPECT_FALSE(hub.isPackaging);
        EXPECT_FALSE(At("Canvas/HUD/PackingBox")->ActiveSelf());
        GameObject* point = At("DemoDeliveryPoint");
        EXPECT_TRUE(point->ActiveSelf()) << "the delivery zone waits for the car";
        const auto& route = *World().FindObject("Minimap")->GetComponent<packages::minimap::MinimapRoute>();
        EXPECT_TRUE(route.IsShowing());
        EXPECT_EQ(route.destination.Get(), &point->GetTransform());
        EXPECT_FLOAT_EQ(hub.totalGear, c.gearAfter);
        EXPECT_EQ(At("Canvas/HUD/Gear")->GetComponent<engine::Label>()->text, c.gearShown);
        EXPECT_FLOAT_EQ(engine::Prefs::Current().GetFloat("Gear", -1), c.gearAfter);

        Frames(400); // past the order's packing time: nothing is packed twice
        EXPECT_EQ(Boxes(), 1);
        EXPECT_FLOAT_EQ(hub.totalGear, c.gearAfter);
    }
}

TEST_F(ShippedScene, TheTutorialPagesGoBackAndForthWithinTheirEnds) {
    struct Case {
        const char* name;
        std::vector<const char*> clicks;
        int page;
    };
    const Case cases[] = {
        {"Back on the first page stays there", {"Back"}, 0},
        {"Back after Next shows the first page again", {"Next", "Back"}, 0},
        {"Next past the last page stays on it and Back goes one back", {"Next", "Next", "Next", "Back"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir.File("prefs.db"));
        ASSERT_TRUE(Start(kGameScene));
        Frames(3);
        ASSERT_TRUE(At("Canvas/HUD/DemoPanel")->ActiveInHierarchy()) << "a first run opens the pages";
        for (const char* button : c.clicks) {
            EXPECT_TRUE(Click(std::string("Canvas/HUD/DemoPanel/") + button)) << button;
            Frames(1);
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(At("Canvas/HUD/DemoPanel/Page" + std::to_string(i))->ActiveSelf(), i == c.page)
                << "page " << i;
    }
}

TEST_F(ShippedScene, ClosingTheComputerTakesAwayTheAdItOpenedWith) {
    ASSERT_TRUE(Start(kGameScene));
    Frames(90); // the ad network answers after 1 s
    auto managers = packages::ad_mediation::AdMediation::Managers();
    ASSERT_FALSE(managers.empty());
    std::shared_ptr<packages::ad_mediation::AdView> mrec;
    for (const auto& view : managers.back()->Views())
        if (view->Size() == packages::ad_mediation::BannerSize::MediumRectangle) mrec = view;
    ASSERT_TRUE(mrec);
    EXPECT_FALSE(mrec->IsActive()) << "the scene's start hides it";

    At("Computer")->GetComponent<game::PC>()->Interact();
    EXPECT_TRUE(mrec->IsActive());
    EXPECT_TRUE(Click("Canvas/HUD/PCPanel/Close"));
    EXPECT_FALSE(At("Canvas/HUD/PCPanel")->ActiveSelf());
    EXPECT_FALSE(mrec->IsActive());
}

TEST_F(ShippedScene, BothButtonsOfTheWatchAdPanelCloseIt) {
    struct Case {
        const char* name;
        int buildIndex;
    };
    // The first loading screen's services are the ones a run keeps; the game scene has its own
    // copy for runs that start there.
    const Case cases[] = {{"the services of the first scene", 0},
                          {"the game scene's own services", kGameScene}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start(c.buildIndex));
        Frames(1);
        for (const char* button : {"Watch", "Later"}) {
            game::connectionChecker::Instance->ShowWatchPanelButton("Watch a short video for 100$ cash!");
            ASSERT_TRUE(At("Services/WatchAdPanel")->ActiveSelf());
            GameObject* b = nullptr;
            for (auto* child : At("Services/WatchAdPanel")->GetTransform().Children())
                if (child->GetGameObject().GetComponent<engine::Button>() &&
                    child->GetGameObject().GetComponentInChildren<engine::Label>()->text == button)
                    b = &child->GetGameObject();
            ASSERT_NE(b, nullptr) << "no button captioned " << button;
            EXPECT_TRUE(b->GetComponent<engine::Button>()->Click()) << button;
            EXPECT_FALSE(At("Services/WatchAdPanel")->ActiveSelf()) << button;
        }
    }
}

TEST_F(ShippedScene, EveryButtonOfEveryBuildIndexDoesSomething) {
    // Loading refuses a listener that names an unknown class or method, with file, object and
    // field; past that, a button without listeners a few frames in is one a player presses for
    // nothing. Two are bound when the player acts: the interaction button (the look ray binds it
    // to what is seen) and the store's Buy (bound when an upgrade is picked).
    testkit::TestServer server; // the menu asks the time service
    engine::WebSettings::Reset();
    engine::WebSettings::AllowPlainHttpForTests(true);
    engine::WebSettings::Current().timeServiceHost = server.Host();
    engine::WebSettings::Current().waitForReplies = true;
    const std::string build = testkit::ReadFile(Source("assets/scenes/build.json"));
    std::string error;
    auto list = engine::json::Parse(build, error);
    ASSERT_TRUE(list) << error;
    const int count = static_cast<int>(list->Find("scenes")->AsArray().size());
    EXPECT_EQ(count, 5) << "loading, menu, loading, game, vehicle rig";
    for (int index = 0; index < count; ++index) {
        SCOPED_TRACE("build index " + std::to_string(index));
        std::filesystem::remove(dir.File("prefs.db"));
        ASSERT_TRUE(Start(index));
        Frames(3);
        std::vector<const engine::Button*> boundLater;
        if (auto* hub = World().FindObjectOfType<game::GameManager>(true))
            boundLater.push_back(hub->interactionButton.Get());
        if (auto* store = World().FindObjectOfType<game::StoreUpgrades>(true))
            boundLater.push_back(store->BuyButton.Get());
        std::vector<std::string> dead;
        for (GameObject* g : World().Objects())
            for (auto* b : g->GetComponents<engine::Button>())
                if (std::find(boundLater.begin(), boundLater.end(), b) == boundLater.end() &&
                    b->onClick.SceneListenerCount() + b->onClick.RuntimeListenerCount() == 0)
                    dead.push_back(g->Path());
        EXPECT_TRUE(dead.empty()) << "buttons that do nothing: " << ::testing::PrintToString(dead);
    }
    game.reset();
    engine::WebSettings::Reset();
}

// The menu run headless against the local time server, with an input script that presses day
// buttons of the reward panel.
class DailyRewardRun : public ::testing::Test {
protected:
    DailyRewardRun() {
        engine::WebSettings::Reset();
        engine::WebSettings::AllowPlainHttpForTests(true);
        engine::WebSettings::Current().timeServiceHost = server.Host();
    }
    ~DailyRewardRun() override { engine::WebSettings::Reset(); }

    /// One launch of the menu at `now` that clicks `days` (paths under the panel) at frame 4.
    std::map<std::string, std::string> Launch(engine::DateTime now, const std::vector<std::string>& days) {
        server.SetClock(now);
        {
            std::ofstream script(dir.File("input.json"));
            script << R"({"events": [)";
            for (std::size_t i = 0; i < days.size(); ++i)
                script << (i ? ", " : "") << R"({"frame": 4, "click": "Canvas/DailyRewardPanel/)" << days[i]
                       << R"("})";
            script << "]}";
        }
        testkit::RunResult r =
            testkit::RunMain(app::RunHeadless, "delivery-headless",
                             {"--build-index", "1", "--assets", Source("assets"), "--frames", "6", "--input",
                              dir.File("input.json").string(), "--prefs", dir.File("prefs.db").string(),
                              "--dump-state", dir.File("state.json").string()});
        EXPECT_EQ(r.code, 0) << r.err;
        std::string error;
        auto state = engine::json::Parse(testkit::ReadFile(dir.File("state.json")), error);
        std::map<std::string, std::string> shown; // path: first label text, or "on" / "off"
        if (!state) {
            ADD_FAILURE() << error;
            return shown;
        }
        for (const auto& o : state->Find("objects")->AsArray()) {
            const std::string& path = o.Find("path")->AsString();
            shown[path] = o.Find("activeSelf")->AsBool() ? "on" : "off";
            if (const engine::Value* widgets = o.Find("widgets"))
                for (const auto& w : widgets->AsArray())
                    if (w.Find("type")->AsString() == "Label")
                        shown[path + ":text"] = w.Find("text")->AsString();
        }
        return shown;
    }
    float StoredCash() { return engine::Prefs(dir.File("prefs.db")).GetFloat("Cash", -1); }

    testkit::TestServer server;
    testkit::TempDir dir;
};

TEST_F(DailyRewardRun, TheUnlockedDayPaysItsCashOnceAndClosesThePanel) {
    const engine::DateTime first = *engine::DateTime::FromParts(2024, 3, 9, 18, 5, 42);
    auto shown = Launch(first, {"Day1"});
    EXPECT_FLOAT_EQ(StoredCash(), 50);
    EXPECT_EQ(shown["Canvas/Cash:text"], "50$");
    EXPECT_EQ(shown["Canvas/DailyRewardPanel"], "off");

    // A day later the second day is the one that can be pressed; the first pays nothing more.
    shown = Launch({first.seconds + 24 * 3600}, {"Day1", "Day2"});
    EXPECT_FLOAT_EQ(StoredCash(), 150);
    EXPECT_EQ(shown["Canvas/Cash:text"], "150$");
    EXPECT_EQ(shown["Canvas/DailyRewardPanel"], "off");
}

} // namespace
