// The computer, order cards, packing countdown and delivery point.

#include <gtest/gtest.h>

#include "engine/prefs/Prefs.h"
#include "game/GameTypes.h"
#include "tests/testkit/Game.h"
#include "tests/testkit/game/HubScene.h"

using namespace engine;
using namespace game;
using hubtest::HubScene;

namespace {

// Drives an order from the computer's panel to the finished package and checks what the player
// would see on the way. A test builds a HubScene in the fixture's world, makes cards through the
// orders component and clicks an accept button; the hub then counts the packing time down as the
// world is stepped. When the time runs out, or DeliverInstant cuts it short, a box, the delivery
// point and the route appear. Frames are fixed at 1/60 s, so 60 steps make one second of packing.
constexpr double kFrame = 1.0 / 60.0;

class Orders : public ::testing::Test {
protected:
    // Advances the fixture's world only; a test that builds a World of its own has to step that
    // one itself.
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            world.Step(kFrame);
    }
    /// Makes the demo card and clicks its accept button as the player would.
    void AcceptDemo(HubScene& s) {
        s.pcPanel->SetActive(true); // the player sees the cards on the open panel
        s.orders->GeneratedemoOrder();
        auto cards = s.Cards();
        // A failed ASSERT returns from this helper only, so the calling test runs on after it. The
        // helper must return void for the macro to compile.
        ASSERT_FALSE(cards.empty());
        ASSERT_TRUE(cards.back()->acceptBtn->Click());
    }
    // Has to stay above world, which refers into it: members are initialised in the order of their
    // declaration.
    testkit::Game running{game::RegisterGameTypes}; // a fresh, empty store
    World& world = running.GetWorld();
};

TEST_F(Orders, TheFirstUseOfTheComputerHintsOnceAndHidesItsMarker) {
    HubScene s(world);
    s.pc->Interact();
    EXPECT_TRUE(s.pcPanel->ActiveSelf());
    EXPECT_FALSE(s.pcHud->ActiveSelf());
    EXPECT_EQ(s.secretaryText->text, "Accept the delivery order");
    EXPECT_EQ(Prefs::Current().GetInt("PC_Accessed", 0), 1);
    // Text and panel are both reset, so that a repeated hint would be visible and the reopening
    // can only come from the second Interact.
    s.secretaryText->text = "";
    s.pcPanel->SetActive(false);
    s.pc->Interact();
    EXPECT_TRUE(s.pcPanel->ActiveSelf());
    EXPECT_EQ(s.secretaryText->text, "") << "no hint at the second use";
}

TEST_F(Orders, ACardShowsTheOrderAndItsAcceptButtonStartsPackingThenHints) {
    HubScene s(world);
    s.pcPanel->SetActive(true);
    s.orders->GeneratedemoOrder();
    auto cards = s.Cards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->OrderInfo->text, "Deliver: Food");
    EXPECT_EQ(cards[0]->reward->text, "120");
    EXPECT_EQ(cards[0]->riskStatus->text, "Risk: Medium");
    ASSERT_TRUE(cards[0]->acceptBtn->Click());
    EXPECT_TRUE(s.hub->isPackaging);
    EXPECT_EQ(s.packagingText->text, "Packing Food in ");
    EXPECT_TRUE(s.infoBox->ActiveSelf());
    EXPECT_EQ(s.secretaryText->text,
              "Great! Deliverables take time, you can speed it up by using metal shards");
    EXPECT_EQ(s.Cards().size(), 1u) << "the card goes at the end of the frame";
    world.Step(kFrame);
    EXPECT_TRUE(s.Cards().empty());
}

TEST_F(Orders, TheCountdownRunsDownThenTheBoxRouteAndDeliveryPointAppearForFiveGear) {
    HubScene s(world); // demo order: 10 s of packing
    AcceptDemo(s);
    world.Step(kFrame);
    EXPECT_EQ(s.packageTimeText->text, "10");
    // One frame takes 1/60 s of the 10 s, which is 1/600 of the bar. The text above still reads 10
    // with about 9.98 s left, so it is not cut down to whole seconds.
    EXPECT_NEAR(s.packFiller->Value(), 1 - 1 / 600.0f, 1e-4);
    Steps(299); // 5 s in
    EXPECT_EQ(s.packageTimeText->text, "5");
    EXPECT_NEAR(s.packFiller->Value(), 0.5f, 1e-3);
    EXPECT_EQ(s.BoxCount(), 0);
    Steps(299); // one frame short of 10 s
    EXPECT_TRUE(s.hub->isPackaging);
    EXPECT_FALSE(s.deliveryPoint->ActiveSelf());
    // Frames so far are 1 + 299 + 299 = 599. Two more make 601, one beyond the exact 600, so
    // rounding in the summed frame times cannot decide the result.
    Steps(2);
    EXPECT_FALSE(s.hub->isPackaging);
    EXPECT_FALSE(s.infoBox->ActiveSelf());
    EXPECT_EQ(s.BoxCount(), 1);
    EXPECT_TRUE(s.deliveryPoint->ActiveSelf());
    EXPECT_TRUE(s.route->IsShowing());
    EXPECT_EQ(s.route->destination.Get(), &s.deliveryPoint->GetTransform());
    EXPECT_EQ(s.route->start.Get(), s.hub->ActivePlayer.Get());
    EXPECT_NEAR(s.hub->totalGear, 7, 1e-5);
}

TEST_F(Orders, TheBoxKeepsTheTemplatesRotationAtTheSpawnPointsPlace) {
    HubScene s(world);
    s.hub->DeliverInstant();
    GameObject* box = nullptr;
    // Only root objects are searched, so a box left under some parent would not be found and the
    // assertion below would fail.
    for (GameObject* g : world.RootObjects())
        if (g->name == "Box") box = g;
    ASSERT_TRUE(box);
    float x = box->GetTransform().Position().x;
    // Both places are accepted, because the test does not control which spawn point is used.
    EXPECT_TRUE(x == 5 || x == -5) << x;
    EXPECT_NEAR(box->GetTransform().EulerAngles().y, 30, 1e-3);
    EXPECT_TRUE(box->ActiveInHierarchy()) << "the clone is a root, active even though its template is not";
}

TEST_F(Orders, AtTimeScaleZeroTheCountdownStandsStill) {
    HubScene s(world);
    AcceptDemo(s);
    world.GetTime().timeScale = 0;
    // 1200 frames would be 20 s at normal speed, twice the packing time, yet the full 10 s must
    // remain.
    Steps(1200);
    EXPECT_TRUE(s.hub->isPackaging);
    EXPECT_FLOAT_EQ(s.hub->packagingTime, 10);
}

TEST_F(Orders, AnInstantMapOrderRoutesAtAcceptanceAndAgainAtTheEnd) {
    hubtest::Options o;
    o.showMapInstant = true;
    o.demoPackSeconds = 1;
    HubScene s(world, o);
    AcceptDemo(s);
    EXPECT_TRUE(s.route->IsShowing()) << "routed at acceptance";
    // Clears the route shown at acceptance; otherwise the last check would pass without a second
    // routing.
    s.route->StopRoute();
    Steps(62);
    EXPECT_TRUE(s.route->IsShowing()) << "routed again when packing ends";
}

TEST_F(Orders, ASecondAcceptanceRestartsTheCountdownAndOnlyOneBoxComes) {
    HubScene s(world);
    AcceptDemo(s);
    Steps(300);
    // With a single entry in the list the random draw has only one possible result.
    s.orders->orders = {
        {HubScene::MakeOrder(4, OrderType::Electronics, false), &s.secondPoint->GetTransform()}};
    s.orders->GenerateRandomOrder();
    s.Cards().back()->acceptBtn->Click();
    EXPECT_FLOAT_EQ(s.hub->packagingTime, 4);
    EXPECT_EQ(s.packagingText->text, "Packing Electronics in ");
    // These 5 s outlast the new order's 4 s. Together with the 300 frames before, they also reach
    // the 10 s of the replaced order, whose point must still be off.
    Steps(300);
    EXPECT_EQ(s.BoxCount(), 1);
    EXPECT_TRUE(s.secondPoint->ActiveSelf());
    EXPECT_FALSE(s.deliveryPoint->ActiveSelf()) << "the replaced order's point stays off";
}

TEST_F(Orders, DeliverInstantWhilePackingFinishesTheOrderAndOtherwiseOnlyMakesABox) {
    struct Case {
        const char* name;
        bool packing;
        bool pointOn, routed;
    };
    const Case cases[] = {{"while packing the order becomes deliverable at once", true, true, true},
                          {"while not packing only a box is made", false, false, false}};
    for (const auto& c : cases) {
        Prefs::SetCurrent(nullptr);
        // A separate world for the case keeps boxes and spent gear from carrying over into the
        // next one.
        World w;
        HubScene s(w);
        if (c.packing) {
            s.pcPanel->SetActive(true);
            s.orders->GeneratedemoOrder();
            s.Cards().back()->acceptBtn->Click();
        }
        s.hub->DeliverInstant();
        EXPECT_FALSE(s.hub->isPackaging) << c.name;
        EXPECT_EQ(s.BoxCount(), 1) << c.name;
        EXPECT_NEAR(s.hub->totalGear, 7, 1e-5) << c.name;
        EXPECT_EQ(s.deliveryPoint->ActiveSelf(), c.pointOn) << c.name;
        EXPECT_EQ(s.route->IsShowing(), c.routed) << c.name;
        // 700 frames are about 11.7 s, beyond the demo order's 10 s, so a countdown still running
        // after the instant delivery would have made its box by now.
        for (int i = 0; i < 700; ++i)
            w.Step(kFrame);
        EXPECT_EQ(s.BoxCount(), 1) << c.name << ": no second box later";
    }
}

TEST_F(Orders, DeliverInstantWithLittleGearLeavesNone) {
    hubtest::Options o;
    o.startingGear = 4;
    HubScene s(world, o);
    s.hub->DeliverInstant();
    // The charge of five exceeds the 4 in stock; the total stops at 0 and does not become -1.
    EXPECT_EQ(s.hub->totalGear, 0);
    EXPECT_EQ(s.gearText->text, "0");
}

TEST_F(Orders, AnOrderWithoutPackingTimeEndsAtOnceWithAnEmptyBar) {
    HubScene s(world);
    s.orders->demoOrder.orderData = HubScene::MakeOrder(0, OrderType::Unknown, false);
    AcceptDemo(s);
    world.Step(kFrame);
    EXPECT_FALSE(s.hub->isPackaging);
    EXPECT_EQ(s.BoxCount(), 1);
    // Time left divided by total time would be 0/0 here, and a NaN would fail this comparison as
    // well.
    EXPECT_FLOAT_EQ(s.packFiller->Value(), 0);
    EXPECT_TRUE(s.deliveryPoint->ActiveSelf());
}

TEST_F(Orders, RandomOrdersMakeOneCardEachAndMayRepeat) {
    HubScene s(world);
    for (int i = 0; i < 3; ++i)
        s.orders->GenerateRandomOrder();
    world.Step(kFrame);
    auto cards = s.Cards();
    ASSERT_EQ(cards.size(), 3u);
    for (auto* card : cards) {
        const std::string& info = card->OrderInfo->text;
        EXPECT_TRUE(info == "Deliver: Electronics" || info == "Deliver: Clothes") << info;
        // A second listener would make one click accept the order twice.
        EXPECT_EQ(card->acceptBtn->onClick.RuntimeListenerCount(), 1u);
    }
}

TEST_F(Orders, RemoveRouteDesHidesTheRoute) {
    HubScene s(world);
    s.hub->SetDemoOrderPoint();
    EXPECT_TRUE(s.route->IsShowing());
    EXPECT_EQ(s.route->Points().size(), 2u);
    s.hub->RemoveRouteDes();
    EXPECT_FALSE(s.route->IsShowing());
}

} // namespace
