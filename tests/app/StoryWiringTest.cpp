// The shipped game scene's story wiring where it could break without a sound: the shop's carry
// strap (price gate, capacity, cash) and the party order's zone, which opens only while two boxes
// are in the hands.

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/gameplay/CashManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/OrderGenerator.h"
#include "game/gameplay/level_steps/EventPasser.h"
#include "tests/testkit/Run.h"
#include "tests/testkit/TempDir.h"

namespace {

// Starts the shipped game scene in a real runtime at a chosen level, cash and hand capacity, then
// drives it by hand: a test changes the hub or clicks a button, steps some frames, and checks
// objects, prefs and the captured log. ShippedStory writes the keys before the runtime starts,
// since the game reads its progress from them. The managers are reached through their static
// Instance pointers, so they belong to the scene that is currently running. Effects are checked
// after a few steps, not straight after the action.
constexpr double kFrame = 1.0 / 60.0;

/// The game scene started on a level with stored keys; frames are stepped by the test.
class ShippedStory {
public:
    ShippedStory(int level, float cash, int handCapacity) {
        {
            // Scoped so that this object is gone before the runtime opens the same file.
            engine::Prefs stored{dir.File("prefs.db")};
            stored.SetInt("nLevel", level);
            stored.SetFloat("Cash", cash);
            stored.SetInt("HandCapacity", handCapacity);
            stored.SetInt("GarageOpenComplete", 1);
        }
        engine::RuntimeSettings s;
        s.assets = testkit::Source("assets");
        s.prefsFile = dir.File("prefs.db");
        s.registerTypes = game::RegisterGameTypes;
        engine::FirstScene first;
        first.buildIndex = 3;
        std::string error;
        runtime = engine::Runtime::Start(s, first, error);
        if (!runtime) ADD_FAILURE() << error;
        // The callback holds this object's address, which is why the destructor has to detach it.
        sink = engine::Log::AttachSink(
            [this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    }
    // Detaching in the body comes before any member is destroyed. Members go in reverse order, so
    // `lines` dies before `runtime`, and a line logged during the runtime's shutdown would
    // otherwise be added to a dead vector.
    ~ShippedStory() { engine::Log::DetachSink(sink); }

    // Any positive time gives at least one step, and a part of a frame counts as a whole one. 0.1
    // s is about six steps; rounding in the sum can add another.
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += kFrame)
            runtime->Step(kFrame);
    }
    // Finds switched-off objects too, as the party test needs for its crate. A wrong path throws,
    // which GoogleTest reports as a failure, so callers get a reference they needn't check.
    engine::GameObject& Object(const std::string& path) {
        engine::GameObject* g = runtime->GetWorld().FindObject(path);
        if (!g) throw std::runtime_error("no object " + path);
        return *g;
    }
    // Compares the whole line, so the hint must be given in full. The lines are never cleared: a
    // hit says it was spoken at some time, not just now.
    bool Said(const std::string& hint) const {
        return std::find(lines.begin(), lines.end(), "Secretary: " + hint) != lines.end();
    }
    /// Fills the hands and uses one more box, as DeliverBox does: the shop panel opens.
    void UseABoxWithFullHands() {
        game::GameManager& hub = *game::GameManager::Instance;
        // Set to the current capacity rather than to a fixed number, so it still works after a
        // strap has raised it.
        hub.boxInHandCount = hub.boxInHandCapacity;
        engine::GameObject& box = runtime->GetWorld().CreateObject("LooseBox");
        hub.HoldBoxInHand(&box);
    }

    // Declared first and so destroyed last: the folder with the prefs file outlives the runtime
    // that uses it.
    testkit::TempDir dir;
    std::unique_ptr<engine::Runtime> runtime;
    std::vector<std::string> lines;
    engine::Log::SinkId sink = 0;
};

constexpr int kBigOrderLevel = 9;

TEST(StoryWiring, TheShopsCarryStrapIsBoughtOnlyWithEnoughCashAndRaisesTheHandCapacity) {
    struct Case {
        const char* name;
        float cash;
        int capacity;
        float cashAfter;
        int capacityAfter;
        // Also tells whether the refusal is spoken, since the panel stays open exactly in the case
        // where the cash is short.
        bool panelOpenAfter;
    } cases[] = {
        {"with 399$ the strap is refused and nothing changes", 399, 1, 399, 1, true},
        {"with exactly 400$ it is bought, paid and the panel closes", 400, 1, 0, 2, false},
        {"with 1000$ at capacity 2 the second strap makes it 3", 1000, 2, 600, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShippedStory game(kBigOrderLevel, c.cash, c.capacity);
        game.Run(0.2);
        game.UseABoxWithFullHands();
        engine::GameObject& shop = game.Object("Canvas/HUD/ShopPanel");
        ASSERT_TRUE(shop.ActiveInHierarchy());
        // True even at 399$: the result says the button took the click, not that anything was
        // bought.
        EXPECT_TRUE(game.Object("Canvas/HUD/ShopPanel/Buy").GetComponent<engine::Button>()->Click());
        game.Run(0.1);
        EXPECT_FLOAT_EQ(game::CashManager::Instance->totalCash, c.cashAfter);
        EXPECT_EQ(game::GameManager::Instance->boxInHandCapacity, c.capacityAfter);
        // The raised capacity has to reach the prefs as well as the live field, or the next start
        // would lose the strap.
        EXPECT_EQ(game.runtime->GetPrefs().GetInt("HandCapacity", -1), c.capacityAfter);
        EXPECT_EQ(shop.ActiveSelf(), c.panelOpenAfter);
        EXPECT_EQ(game.Said("Not enough cash!"), c.panelOpenAfter);
    }
}

TEST(StoryWiring, TwoStrapsAreForSaleAtMostSoNoCashIsSpentPastTheHighestCapacity) {
    // Two straps at 400$ leave 1200$, enough for a third, so it is the capacity limit and not the
    // cash that ends the sale.
    ShippedStory game(kBigOrderLevel, 2000, 1);
    game.Run(0.2);
    engine::GameObject& buy = game.Object("Canvas/HUD/ShopPanel/Buy");
    for (int i = 0; i < 2; ++i) {
        game.UseABoxWithFullHands();
        ASSERT_TRUE(buy.ActiveInHierarchy()) << "strap " << i + 1;
        buy.GetComponent<engine::Button>()->Click();
        game.Run(0.1);
    }
    game.UseABoxWithFullHands();
    // Asks for the button's own flag; a closed panel around it would not satisfy this.
    EXPECT_FALSE(buy.ActiveSelf()) << "the shop has no third strap";
    EXPECT_FLOAT_EQ(game::CashManager::Instance->totalCash, 1200);
    EXPECT_EQ(game::GameManager::Instance->boxInHandCapacity, 3);
}

// The order cards on the computer.
int Cards(game::GameManager& hub) {
    int n = 0;
    for (auto* card : hub.PCPanel->GetComponentsInChildren<game::OrderDetails>(true))
        n += card->IsDestroyPending() ? 0 : 1;
    return n;
}

TEST(StoryWiring, ThePartyZoneOpensOnlyOnceTwoBoxesAreInTheHands) {
    // Capacity 2 means the strap is already owned, so two boxes fit without the shop.
    ShippedStory game(kBigOrderLevel, 0, 2);
    game.Run(1.0);
    // The level's first (town) delivery pays: the party order comes, its zone still shut.
    game::GameManager& hub = *game::GameManager::Instance;
    engine::GameObject& point = game.Object("DemoDeliveryPoint");
    engine::GameObject& zone = game.Object("DemoDeliveryPoint/Zone");
    point.SetActive(true); // as the party order's packing leaves it
    engine::GameObject& crate = game.Object("StoryBigOrder/PartyCrate");
    EXPECT_FALSE(crate.ActiveSelf());
    // Only the difference is checked later, so cards already there at the level's start don't
    // matter.
    const int cardsBefore = Cards(hub);
    // Fires the payment event directly, in place of driving a whole delivery.
    game.Object("DeliveryPaid").GetComponent<game::animationBasics>()->callEvent();
    game.Run(0.1);
    EXPECT_TRUE(crate.ActiveSelf()) << "the party's second box is out";
    EXPECT_FALSE(zone.ActiveSelf());
    EXPECT_TRUE(game.Said(
        "Paid! The party order is on the computer and pays 150$. Pick up both boxes; when your "
        "hands are full, buy the strap in the shop. Short of cash? Another town order is waiting too."));
    // The party card and a town card: a player who spent the level's first pay can still earn the strap.
    EXPECT_EQ(Cards(hub), cardsBefore + 2);

    // The count goes to 1 of 2 here; the crate below makes it 2, and only then may the zone open.
    hub.HoldBoxInHand(&game.runtime->GetWorld().CreateObject("Box1"));
    game.Run(0.5);
    EXPECT_FALSE(zone.ActiveSelf()) << "one box in the hands";
    hub.HoldBoxInHand(&crate);
    game.Run(0.5);
    EXPECT_EQ(hub.boxInHandCount, 2);
    EXPECT_TRUE(zone.ActiveSelf()) << "two boxes in the hands";
    EXPECT_TRUE(
        game.Said("Both boxes are in your hands. Load them into the van and drive to the neighbour."));
}

} // namespace
