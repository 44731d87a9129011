// Haggling: judging offers, the refusal lines, the purchase price, and the price guard.

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/math/Random.h"
#include "engine/text/NumberText.h"
#include "tests/game/dialogue/TalkScene.h"

using namespace engine;
using game::BargainTrigger;
using game::CashController;
using talktest::TalkScene;

namespace {

class Haggling : public ::testing::Test {
protected:
    // The animator sits on the speaker's own object, next to the trigger, where the refusal test
    // looks it up. Its "Decline" trigger leads to the "Decline" state, which makes the shake of
    // the head visible as a state name. The second line drops the fraction of the price, so 812.5
    // reads "Yours for 812".
    BargainTrigger& Seller(const std::string& name, float minValue, float price) {
        Transform& at = s.Speaker(name, {2, 0, 8});
        auto& animator = at.GetGameObject().AddComponent<Animator>();
        auto controller = std::make_shared<AnimatorController>();
        controller->states = {{"Idle", 1, true}, {"Decline", 1, false}};
        controller->transitions = {{"", "Decline", AnimatorController::Condition::Trigger, "Decline", 0}};
        animator.SetController(controller);
        auto& t = at.GetGameObject().AddComponent<BargainTrigger>();
        t.System = s.bargain;
        t.dialogueText1 = "Nice bike, isn't it?";
        t.dialogueText2 = "Yours for " + std::to_string(static_cast<int>(price));
        t.Bargainer = &at;
        t.MinValue = minValue;
        t.SellingPrice = price;
        return t;
    }
    /// Sets the stored cash to `amount`.
    void Cash(float amount) { s.cash->AddCash(amount - s.cash->totalCash); }
    World world;
    // Declared after the world because it is built from it; members are destroyed in reverse
    // order, so the scene also goes before the world does.
    TalkScene s{world};
};

// The lowest price of 500 is itself accepted, while 499.99 is not. The asking price of 800 is no
// upper limit: an offer of 900 costs 900.
TEST_F(Haggling, AnOfferAtOrAboveTheLowestPriceIsAPurchaseAtTheOfferedPrice) {
    struct Case {
        const char* name;
        std::string offer;
        bool bought;
        float paid;
    };
    const Case cases[] = {
        {"the lowest accepted offer is paid as typed", "500", true, 500},
        {"a cent below it is refused and costs nothing", "499.99", false, 0},
        {"an offer above the asking price is charged as typed", "900", true, 900},
        {"white space and a sign are read", "  +650 ", true, 650},
    };
    for (const auto& c : cases) {
        BargainTrigger& seller = Seller("Seller", 500, 800);
        int bought = 0;
        // The listener holds a reference to this round's counter, so the seller must not outlive
        // the round. That is why it is destroyed and a frame is run before the next case.
        seller.onBuy.AddListener([&] { ++bought; });
        seller.TriggerBargain();
        Cash(2000);
        s.offer->text = c.offer;
        s.bargain->CheckOffer();
        EXPECT_EQ(bought, c.bought ? 1 : 0) << c.name;
        EXPECT_FLOAT_EQ(s.cash->totalCash, 2000 - c.paid) << c.name;
        world.Destroy(seller.GetGameObject());
        s.Run(0.25);
    }
}

TEST_F(Haggling, ALowOfferIsRefusedWithARandomLineTheAskingPriceAndAShakeOfTheHead) {
    BargainTrigger& seller = Seller("Seller", 500, 800);
    seller.TriggerBargain();
    // Two seconds bring on the second line and the buttons, so the checks after the loop can show
    // that a refusal leaves them in place.
    s.Run(2.0);
    // A fixed seed keeps the counts below the same from run to run.
    Random::Seed(7);
    std::map<std::string, int> lines;
    for (int i = 0; i < 400; ++i) {
        // The refusal closes the panel, so it is opened again in each round; otherwise the check
        // at the end of the round would pass on the previous refusal's work.
        s.bargainPanel->SetActive(true);
        s.offer->text = "120";
        s.bargain->CheckOffer();
        ++lines[s.bargainLine1.label->text];
        EXPECT_FALSE(s.bargainPanel->ActiveSelf());
    }
    // The size is checked before the counts, because looking up a missing line with [] would add
    // it to the map. Of 400 refusals over four equal draws, each single line should get about 100
    // and the doubled one about 200, and the limits leave room around those values.
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_GT(lines["No, that is too low!"], 60);
    EXPECT_GT(lines["Are you in your senses?"], 60);
    EXPECT_GT(lines["You can only buy candy with that money"], 160) << "two of the four draws";
    EXPECT_LT(lines["You can only buy candy with that money"], 240);
    EXPECT_EQ(s.bargainLine2.label->text, "My offer still stands at 800");
    EXPECT_TRUE(s.bargainLine2.box->ActiveSelf()) << "the lines change in place";
    EXPECT_TRUE(s.bargainButtons->ActiveSelf());
    auto* animator = seller.GetGameObject().GetComponent<Animator>();
    // The refusal only sets the trigger; the animator has to advance before the state changes.
    animator->Advance(0.1f);
    EXPECT_EQ(animator->CurrentState(), "Decline");
    EXPECT_FLOAT_EQ(s.cash->totalCash, 0);
}

// A refusal would change the first line and close the panel, so the opening line and the open
// panel show that no judgement took place. White space inside a number, as in "5 00", makes it
// unreadable, unlike the leading and trailing spaces accepted above. One opening serves the three
// offers, as none of them closes the panel.
TEST_F(Haggling, AnEmptyOrUnreadableOfferIsNotJudged) {
    BargainTrigger& seller = Seller("Seller", 500, 800);
    int bought = 0;
    seller.onBuy.AddListener([&] { ++bought; });
    seller.TriggerBargain();
    for (const char* offer : {"", "lots", "5 00"}) {
        s.offer->text = offer;
        s.bargain->CheckOffer();
        EXPECT_EQ(s.bargainLine1.label->text, "Nice bike, isn't it?") << "'" << offer << "'";
        EXPECT_TRUE(s.bargainPanel->ActiveSelf()) << "'" << offer << "'";
    }
    EXPECT_EQ(bought, 0);
}

// The button falls back to the asking price of 800 when the field holds nothing it can accept: 300
// is below the lowest price of 500, so it costs 800, while 650 is paid as typed.
TEST_F(Haggling, TheBuyButtonPaysTheTypedOfferOnlyWhenItIsAcceptable) {
    struct Case {
        const char* name;
        std::string field;
        float paid;
    };
    const Case cases[] = {
        {"an empty field pays the asking price", "", 800},
        {"a low offer still in the field pays the asking price", "300", 800},
        {"an acceptable offer pays the offer", "650", 650},
        {"text that is no number pays the asking price", "a lot", 800},
    };
    BargainTrigger& seller = Seller("Seller", 500, 800);
    seller.TriggerBargain();
    // The buttons appear two seconds after the opening, and Click is expected to succeed here.
    // Tests that call Invoke on the event skip this wait.
    s.Run(2.0);
    for (const auto& c : cases) {
        Cash(1000);
        s.offer->text = c.field;
        EXPECT_TRUE(s.buyButton->Click()) << c.name;
        EXPECT_FLOAT_EQ(s.cash->totalCash, 1000 - c.paid) << c.name;
    }
}

TEST_F(Haggling, APurchaseAtTheAskingPriceGoesThroughWithTooLittleCashAndLeavesNone) {
    BargainTrigger& seller = Seller("Seller", 500, 800);
    // Starting at -1 separates a listener that was not called from one that saw no cash.
    float cashAtBuy = -1;
    seller.onBuy.AddListener([&] { cashAtBuy = s.cash->totalCash; });
    Cash(300);
    seller.TriggerBargain();
    s.buyButton->onClick.Invoke();
    EXPECT_FLOAT_EQ(cashAtBuy, 300) << "onBuy fires before the payment";
    // 300 - 800 would be -500; the stored cash stops at 0 instead.
    EXPECT_FLOAT_EQ(s.cash->totalCash, 0);
    EXPECT_EQ(s.cash->cashtext->text, "0$");
}

// The listener placed on the button runs first, then the second seller's list, then the payment:
// the log still reads 1000 and the balance ends at 1000 - 400 = 600. If opening the second seller
// left the first one's listener on the button, "Add 1" would appear and a further 200 would be
// gone.
TEST_F(Haggling, TwoSellersInTurnLeaveTheBuyButtonToTheSecondOnce) {
    testkit::Probe& probe = s.Probe("Probe");
    s.buyButton->onClick.AddSceneListener(probe, "Name", Argument::String("scene"));
    BargainTrigger& first = Seller("First", 100, 200);
    BargainTrigger& second = Seller("Second", 300, 400);
    first.onBuy.AddSceneListener(probe, "Add", Argument::Int(1));
    second.onBuy.AddSceneListener(probe, "Add", Argument::Int(2));
    second.onBuy.AddListener(
        [&] { probe.calls.push_back("cash " + std::to_string(int(s.cash->totalCash))); });
    Cash(1000);
    first.TriggerBargain();
    second.TriggerBargain();
    EXPECT_EQ(s.camera->trackingTarget.Get(), &second.GetTransform());
    EXPECT_FALSE(s.playerControls->ActiveSelf());
    EXPECT_TRUE(s.carControls->ActiveSelf()) << "the haggling screen leaves the car's controls alone";
    s.buyButton->onClick.Invoke();
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Name scene", "Add 2", "cash 1000"}));
    EXPECT_FLOAT_EQ(s.cash->totalCash, 600) << "one payment, at the second seller's price";
}

// With a decimal comma, "499,99" is just under the lowest price and is refused, and the asking
// price is written as "812,5". In "1.650,5" the point groups thousands, so 1650.5 is paid.
TEST_F(Haggling, OffersAndPricesAreReadAndWrittenInTheDeviceCulture) {
    Culture::SetCurrent(Culture::DecimalComma());
    BargainTrigger& seller = Seller("Seller", 500, 812.5f);
    seller.TriggerBargain();
    Cash(2000);
    s.offer->text = "499,99";
    s.bargain->CheckOffer();
    EXPECT_EQ(s.bargainLine2.label->text, "My offer still stands at 812,5");
    s.offer->text = "1.650,5";
    s.bargain->CheckOffer();
    EXPECT_FLOAT_EQ(s.cash->totalCash, 2000 - 1650.5f);
    // The culture is shared by the whole process, so it is put back for the tests that follow.
    Culture::SetCurrent(Culture::Invariant());
}

class PriceGuard : public Haggling {};

TEST_F(PriceGuard, TheApproveButtonIsUsableOnlyForAnEmptyFieldOrAPriceWithinTheCash) {
    struct Case {
        const char* name;
        std::string field;
        bool before;
        bool usable;
    };
    // In the first six cases `before` is the opposite of `usable`, so the guard has to write the
    // flag to pass. In the last two they are equal, because there the flag must be left alone.
    const Case cases[] = {
        {"an empty field", "", false, true},
        {"nothing is not a price", "0", true, false},
        {"a negative price", "-5", true, false},
        {"a price within the cash", "25", false, true},
        {"exactly the cash", "100", false, true},
        {"half a unit over the cash", "100.5", true, false},
        {"text that is no number keeps the flag as it was (on)", "abc", true, true},
        {"text that is no number keeps the flag as it was (off)", "abc", false, false},
    };
    auto& guard = world.CreateObject("Guard").AddComponent<CashController>();
    auto& approve = world.CreateObject("Approve").AddComponent<Button>();
    guard.inputPrice = s.offer;
    guard.ApproveButton = &approve;
    Cash(100);
    for (const auto& c : cases) {
        approve.interactable = c.before;
        s.offer->text = c.field;
        // The guard does its check during a frame, so the text and the starting flag are set first
        // and one step is run before reading the result.
        world.Step(1.0 / 60);
        EXPECT_EQ(approve.interactable, c.usable) << c.name;
    }
}

} // namespace
