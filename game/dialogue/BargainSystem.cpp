/*
 * Runs a haggling screen that several sellers can share: a BargainTrigger hands itself to
 * BargainSystem, which keeps it in a handle and reads its prices and onBuy list from there at
 * click time. An accepted offer and a direct press of the buy button both go through the button's
 * click list, so Buy reads the offer field again to settle the price. CashController works apart
 * from this and only sets a button's flag from a price field and the cash total.
 */
#include "game/dialogue/BargainSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/text/NumberText.h"
#include "engine/ui/Widgets.h"
#include "game/dialogue/DialogueManager.h"
#include "game/gameplay/CashManager.h"
#include "packages/virtual_camera/ConversationCamera.h"

namespace game {

void BargainSystem::UpdateDialogues(std::string dialogueText, std::string dialogueText2,
                                    engine::Transform* bargainer, BargainTrigger* currentTrigger) {
    trigger = currentTrigger;
    Bargainer = bargainer;
    talk::Show(PlayerControls, false);
    talk::Show(DialogueButtons, false);
    talk::WriteLines(*dialogue1, *dialogue2, dialogueText, dialogueText2);
    talk::Present(*talkingCamera, bargainer, TalkingScreen, *dialogue1);
    StartTask(waitnextdialogue());
    ButtonPlacements();
}

void BargainSystem::ButtonPlacements() {
    engine::Button& button = *buyButton;
    // Without this, each opening would add another pair of listeners and one click would pay
    // several times.
    button.onClick.RemoveAllListeners();
    // The listeners hold a handle instead of a bare pointer, so a click after the screen is gone
    // does nothing.
    engine::Handle<BargainSystem> self(this);
    button.onClick.AddListener([self] {
        BargainSystem* screen = self.Get();
        if (!screen) return;
        if (BargainTrigger* t = screen->trigger.Get()) t->onBuy.Invoke();
    });
    button.onClick.AddListener([self] {
        if (BargainSystem* screen = self.Get()) screen->Buy();
    });
}

engine::Task BargainSystem::waitnextdialogue() { return talk::Reveal(dialogue2, DialogueButtons); }

void BargainSystem::CheckOffer() {
    BargainTrigger* seller = trigger.Get();
    if (!seller) return; // no seller's talk has been opened
    std::optional<float> offer = engine::text::TryParseFloat(offerInput->text);
    if (!offer) return;
    // With a MinValue of 50, an offer of 50 buys and 49.5 is refused.
    if (*offer >= seller->MinValue) {
        // Whether or not the button is shown or usable: every listener runs as on a click.
        buyButton->onClick.Invoke();
        return;
    }
    // Draws 0 and 1 pick the first two lines; 2 and 3 both give the candy line.
    int r = engine::Random::Range(0, 4);
    dialogue1->text = r == 0   ? "No, that is too low!"
                      : r == 1 ? "Are you in your senses?"
                               : "You can only buy candy with that money";
    dialogue2->text = "My offer still stands at " + engine::text::General(seller->SellingPrice);
    talk::Show(BargainPanel, false);
    if (engine::Transform* t = Bargainer.Get())
        if (auto* animator = t->GetGameObject().GetComponent<engine::Animator>())
            animator->SetTrigger("Decline");
}

void BargainSystem::Buy() {
    BargainTrigger* seller = trigger.Get();
    if (!seller) return;
    // An empty field, a low offer and text that is no number all pay the asking price.
    float price = seller->SellingPrice;
    if (engine::InputField* field = offerInput.Get(); field && !field->text.empty()) {
        std::optional<float> offer = engine::text::TryParseFloat(field->text);
        // With an asking price of 80 and a MinValue of 50, typing 60 pays 60, typing 40 pays 80
        // and typing 100 pays 100.
        if (offer && *offer >= seller->MinValue) price = *offer;
    }
    // The payment is a negative addition: a price of 60 is passed as -60.
    CashManager::Instance->AddCash(-price);
}

void BargainTrigger::TriggerBargain() {
    System->UpdateDialogues(dialogueText1, dialogueText2, Bargainer.Get(), this);
}

void CashController::OnFrame() {
    engine::Button* button = ApproveButton.Get();
    engine::InputField* field = inputPrice.Get();
    if (!button || !field) return;
    if (field->text.empty()) {
        button->interactable = true;
        return;
    }
    std::optional<float> price = engine::text::TryParseFloat(field->text);
    CashManager* cash = CashManager::Instance.Get();
    if (!price || !cash) return; // not a number: the flag stays as it was
    // With 100 in cash, a price of 100 keeps the button usable, while 0 and 100.5 disable it.
    button->interactable = *price > 0 && *price <= cash->totalCash;
}

} // namespace game
