// The game hub: start-up, levels, hints, tutorial pages, cash and gear.

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/GameTypes.h"
#include "game/gameplay/level_steps/NeededCashTrigger.h"
#include "tests/testkit/Game.h"
#include "tests/testkit/game/HubScene.h"

using namespace engine;
using namespace game;
using hubtest::ActiveLevels;
using hubtest::HubScene;

namespace {

// Builds a hub scene over a fresh store, acts on the hub or its cash manager, and reads back
// stored values, texts and active levels. The hub's start has already run when the HubScene
// constructor returns, so the preferences it loads must be written, and a log capture opened,
// before that. The fixture's game supplies the shared world and must stay declared ahead of the
// reference taken from it. Table tests that need a clean start per case drop the current store
// with SetCurrent(nullptr) and build a World of their own.
class Hub : public ::testing::Test {
protected:
    Prefs& prefs() { return Prefs::Current(); }
    testkit::Game running{game::RegisterGameTypes}; // a fresh, empty store
    World& world = running.GetWorld();
};

TEST_F(Hub, AFirstRunStartsAtLevelZeroWithNoCashAndTheDefaultSign) {
    HubScene s(world);
    EXPECT_EQ(ActiveLevels(s), (std::vector<int>{0}));
    EXPECT_EQ(s.garageTitle->text, "FOR SALE");
    EXPECT_EQ(s.hub->boxInHandCapacity, 1);
    EXPECT_EQ(s.cashManagerText->text, "0$");
    // The start itself writes the cash key, even though nothing was stored before.
    EXPECT_TRUE(prefs().HasKey("Cash"));
    EXPECT_EQ(s.cashText->text, "0.00") << "the stored 0 wins over the scene's starting cash";
    EXPECT_EQ(s.gearText->text, "12.00");
    EXPECT_EQ(s.secretaryText->text, "Level 0 begins") << "the first level fired its start event";
    EXPECT_EQ(s.walker->GetTransform().Position(), s.levelStarts[0]->Position());
    s.hub->ShowDemo();
    EXPECT_TRUE(s.demoPanel->ActiveSelf());
}

TEST_F(Hub, TheStoredValuesAreLoadedAndTheStoredLevelIsClampedToTheLast) {
    struct Case {
        const char* name;
        int stored;
        int levels;
        int expected;
    };
    // Valid levels run from 0 to the count minus 1, so with five levels both 5 and 7 become 4, and
    // -3 becomes 0. Only the negative value is reported; a number past the end is clamped
    // silently.
    const Case cases[] = {{"a stored level in range is used", 2, 5, 2},
                          {"level 7 of five levels gives level 4", 7, 5, 4},
                          {"exactly the count gives the last", 5, 5, 4},
                          {"a negative stored level gives level 0 with a warning", -3, 5, 0}};
    for (const auto& c : cases) {
        LogCapture log;
        Prefs::SetCurrent(nullptr);
        prefs().SetInt("nLevel", c.stored);
        prefs().SetFloat("Cash", 60);
        prefs().SetFloat("Gear", 3.25f);
        prefs().SetInt("HandCapacity", 3);
        prefs().SetString("GarageName", "Speedy");
        World w;
        hubtest::Options o;
        o.levels = c.levels;
        HubScene s(w, o);
        EXPECT_EQ(ActiveLevels(s), (std::vector<int>{c.expected})) << c.name;
        EXPECT_EQ(s.hub->currentLevel, c.expected) << c.name;
        EXPECT_EQ(s.cashText->text, "60.00") << c.name;
        EXPECT_EQ(s.gearText->text, "3.25") << c.name;
        EXPECT_EQ(s.hub->boxInHandCapacity, 3) << c.name;
        EXPECT_EQ(s.garageTitle->text, "Speedy") << c.name;
        const auto warnings = log.Texts(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), c.stored < 0 ? 1u : 0u) << c.name;
        if (c.stored < 0) {
            // The warning must quote the raw stored value, not the level it was clamped to.
            EXPECT_NE(warnings[0].find("'nLevel' (-3)"), std::string::npos) << c.name << ": " << warnings[0];
        }
    }
}

// Each case empties one list, either through the options before the scene is built or inside the
// action afterwards. The message must name the list, so that a scene set up wrongly can be traced
// to the field.
TEST_F(Hub, AnEmptyListReadByIndexSaysWhichListIsEmpty) {
    struct Case {
        const char* name;
        std::function<void(hubtest::Options&)> shape;
        std::function<void(HubScene&)> act; // null: the start itself reads the list
        std::string mustMention;
    };
    const Case cases[] = {
        {"a hub without levels", [](hubtest::Options& o) { o.levels = 0; }, nullptr,
         "the list 'Levels' is empty"},
        {"tutorial pages without pages", [](hubtest::Options& o) { o.demos = 0; },
         [](HubScene& s) { s.hub->ChangeDemo(1); }, "the list 'Demos' is empty"},
        {"a box with no spawn point", [](hubtest::Options&) {},
         [](HubScene& s) {
             s.hub->spawnPoints.clear();
             s.hub->SpawnAdeliverable();
         },
         "the list 'spawnPoints' is empty"},
        {"a random order with no orders", [](hubtest::Options&) {},
         [](HubScene& s) {
             s.orders->orders.clear();
             s.orders->GenerateRandomOrder();
         },
         "the list 'orders' is empty"},
    };
    for (const auto& c : cases) {
        Prefs::SetCurrent(nullptr);
        LogCapture log;
        World w;
        hubtest::Options o;
        c.shape(o);
        HubScene s(w, o);
        std::string message;
        // A call made by the test lets std::out_of_range reach the caller. A failure during the
        // start does not escape the HubScene constructor and appears as a single logged error
        // instead. If an action throws nothing, the message stays empty and the final check fails.
        if (c.act) {
            try {
                c.act(s);
            } catch (const std::out_of_range& e) {
                message = e.what();
            }
        } else {
            const auto errors = log.Texts(LogLevel::Error);
            ASSERT_EQ(errors.size(), 1u) << c.name;
            message = errors[0];
            EXPECT_NE(message.find("GameManager on 'Hub"), std::string::npos) << c.name << ": " << message;
        }
        EXPECT_NE(message.find(c.mustMention), std::string::npos) << c.name << ": " << message;
    }
}

TEST_F(Hub, NextLevelAndSkipLevelStoreAndSwitchOneLevelOn) {
    prefs().SetInt("nLevel", 1);
    HubScene s(world);
    s.hub->NextLevel();
    EXPECT_EQ(prefs().GetInt("nLevel", -1), 2);
    EXPECT_EQ(ActiveLevels(s), (std::vector<int>{2}));
    // The scene has levels 0 to 2, so this stores 3 with no level to switch on, and the next skip
    // stores 4. The stored number is not held to the count here; that happens when a hub starts
    // and loads it.
    s.hub->SkipLevel(); // from the last of three levels
    EXPECT_EQ(prefs().GetInt("nLevel", -1), 3);
    EXPECT_TRUE(ActiveLevels(s).empty()) << "past the last level none is on";
    s.hub->SkipLevel();
    EXPECT_EQ(prefs().GetInt("nLevel", -1), 4);
}

TEST_F(Hub, ALevelSwitchedOnLaterNeitherMovesThePlayerNorFiresItsStart) {
    HubScene s(world);
    // Moving the walker off its starting place and emptying the hint make either unwanted effect
    // visible: the first level's start does both.
    s.walker->GetTransform().SetPosition({7, 0, 7});
    s.secretaryText->text = "";
    s.hub->NextLevel();
    world.Step(1.0 / 60); // level 1's LevelManager starts now
    EXPECT_EQ(s.walker->GetTransform().Position(), Vec3(7, 0, 7));
    EXPECT_EQ(s.secretaryText->text, "");
}

TEST_F(Hub, ChangeDemoMovesWithinThePages) {
    HubScene s(world);
    struct Step {
        int x;
        int expectedPage;
    };
    // The steps build on each other and stop at the ends instead of wrapping: 0 + 5 is held to
    // page 2, 2 - 9 to page 0, and 0 + 1 gives page 1.
    const Step steps[] = {{5, 2}, {-9, 0}, {1, 1}};
    for (const auto& st : steps) {
        s.hub->ChangeDemo(st.x);
        EXPECT_EQ(s.hub->currentDemo, st.expectedPage);
        // Exactly one page may be active, so the page left behind must have been switched off.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.demos[static_cast<std::size_t>(i)]->ActiveSelf(), i == st.expectedPage);
    }
}

// The "Demo" key decides: once SaveDemo has run, ShowDemo leaves the panel closed, and deleting
// the key makes it open again.
TEST_F(Hub, TheTutorialPagesOpenOnlyUntilSavedAndAgainAfterTheKeyIsDeleted) {
    HubScene s(world);
    s.hub->SaveDemo();
    s.hub->ShowDemo();
    EXPECT_FALSE(s.demoPanel->ActiveSelf());
    s.hub->DeleteKey("Demo");
    s.hub->ShowDemo();
    EXPECT_TRUE(s.demoPanel->ActiveSelf());
}

TEST_F(Hub, ASecretaryHintSetsTheTextShowsThePanelAndPlaysTheSound) {
    HubScene s(world);
    // Counted from here because the start may already have played the sound; the first level's
    // start event sends a hint too.
    int plays = s.notification->PlayCount();
    s.hub->SendSecretaryMessage("Hello");
    EXPECT_EQ(s.secretaryText->text, "Hello");
    EXPECT_TRUE(s.secretaryPanel->ActiveSelf());
    EXPECT_EQ(s.notification->PlayCount(), plays + 1);
}

TEST_F(Hub, WithoutTheAdsFacadeTheStartReportsNothing) {
    LogCapture log;
    HubScene s(world);
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find("[Analytics]"), std::string::npos) << line.text;
    // Shows that the start ran through to loading the cash, so the absence of log lines is not due
    // to a start that broke off.
    EXPECT_EQ(s.cashText->text, "0.00");
}

TEST_F(Hub, ChangeTimeScaleSetsTheGlobalTimeScale) {
    HubScene s(world);
    s.hub->ChangeTimeScale(0.5f);
    EXPECT_FLOAT_EQ(world.GetTime().timeScale, 0.5f);
}

TEST_F(Hub, ASecondHubInTheSceneDestroysItsOwnObject) {
    HubScene s(world);
    auto& second = world.CreateObject("SecondHub");
    second.AddComponent<GameManager>();
    // The second hub gets a frame to start in and finds the place taken. Its whole object goes,
    // not just the component, and Instance still points to the first hub.
    world.Step(1.0 / 60);
    EXPECT_EQ(GameManager::Instance.Get(), s.hub);
    EXPECT_EQ(world.FindObject("SecondHub"), nullptr);
}

// ---- cash and gear ----

TEST_F(Hub, CashChangesFloorAtZeroAndShowInTheirFormats) {
    prefs().SetFloat("Cash", 100);
    HubScene s(world);
    EXPECT_EQ(s.cashManagerText->text, "100$");
    // Changes through the cash manager and through the hub must end in the same total and the same
    // stored value: 100 - 60 = 40, then 40 + 20 = 60, then 72.5, and -500 stops at 0.
    s.cash->AddCash(-60); // a store purchase
    EXPECT_FLOAT_EQ(prefs().GetFloat("Cash", -1), 40);
    s.hub->AddCash(20); // a reward
    EXPECT_FLOAT_EQ(prefs().GetFloat("Cash", -1), 60);
    // After a change the hub's own text has one decimal, while at the start it has two ("60.00").
    // The cash manager's text drops decimals that are not needed.
    EXPECT_EQ(s.cashText->text, "60.0");
    EXPECT_FLOAT_EQ(s.cash->totalCash, 60);
    EXPECT_EQ(s.cashManagerText->text, "60$");
    s.hub->AddCash(12.5f);
    EXPECT_EQ(s.cashManagerText->text, "72.5$");
    s.cash->AddCash(-500);
    EXPECT_FLOAT_EQ(s.cash->totalCash, 0);
    EXPECT_EQ(s.cashManagerText->text, "0$");
}

TEST_F(Hub, GearFloorsAtZeroAndShowsWithoutDecimals) {
    struct Case {
        const char* name;
        float start, change;
        float expected;
        const char* shown;
    };
    // Only the text loses the fraction: 12.4 - 5 shows as "7", while the total and the stored
    // value stay at 7.4. The comparisons allow a small tolerance because 12.4 has no exact float
    // form.
    const Case cases[] = {{"5 taken from 3 leaves 0", 3, -5, 0, "0"},
                          {"5 taken from 12.4 leaves 7.4, shown 7", 12.4f, -5, 7.4f, "7"},
                          {"a gain adds", 2, 3, 5, "5"}};
    for (const auto& c : cases) {
        Prefs::SetCurrent(nullptr);
        World w;
        hubtest::Options o;
        // Takes effect because the store was just dropped; a stored "Gear" value would be loaded
        // instead.
        o.startingGear = c.start;
        HubScene s(w, o);
        s.hub->AddGear(c.change);
        EXPECT_NEAR(s.hub->totalGear, c.expected, 1e-5) << c.name;
        EXPECT_EQ(s.gearText->text, c.shown) << c.name;
        EXPECT_NEAR(Prefs::Current().GetFloat("Gear", -1), c.expected, 1e-5) << c.name;
    }
}

// The comparison includes equality: 50 in hand opens a gate that needs 50, and one more refuses
// it. On refusal the event does not fire, so the counter stays at 1, and the hint explains why.
TEST_F(Hub, TheCashGateOpensAtExactlyTheNeededCash) {
    prefs().SetFloat("Cash", 50);
    HubScene s(world);
    auto& gate = world.CreateObject("Gate").AddComponent<NeededCashTrigger>();
    int opened = 0;
    gate.avialableEvent.AddListener([&] { ++opened; });
    gate.neededCash = 50;
    gate.CheckCash();
    EXPECT_EQ(opened, 1);
    gate.neededCash = 51;
    gate.CheckCash();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(s.secretaryText->text, "Not enough cash!");
    EXPECT_FLOAT_EQ(s.cash->totalCash, 50) << "the gate spends nothing";
}

} // namespace
