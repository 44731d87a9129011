#pragma once
// Haggling with a seller: the screen opens like a talk screen and adds an offer field. An offer
// at or above the seller's lowest accepted price is a purchase at the offered price; a lower one
// is refused with a random line, the asking price is repeated and the seller shakes its head.
// Every purchase fires the seller's onBuy list, then pays through the cash owner. The price
// guard keeps an approve button usable only while its field is empty or within the cash.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class Label;
class Transform;
} // namespace engine

namespace packages::virtual_camera {
class ConversationCamera;
}

namespace game {

class BargainTrigger;

class BargainSystem : public engine::Behaviour {
public:
    /// Root of the screen; shown when a seller's talk opens.
    engine::Handle<engine::GameObject> TalkingScreen;
    /// Parent of the screen's buttons; hidden at opening, shown at the end of the reveal.
    engine::Handle<engine::GameObject> DialogueButtons;
    /// The walking controls; hidden at opening (the car's are left alone).
    engine::Handle<engine::GameObject> PlayerControls;
    /// Hidden when an offer is refused; only the scene's listeners show it.
    engine::Handle<engine::GameObject> BargainPanel;
    /// First line (the refusal after a low offer) and second line (the asking price after it).
    engine::Handle<engine::Label> dialogue1;
    engine::Handle<engine::Label> dialogue2;
    engine::Handle<packages::virtual_camera::ConversationCamera> talkingCamera;
    /// Its listeners are the scene's own; never bound here.
    engine::Handle<engine::Button> bargainButton;
    /// Bound at every opening: the seller's onBuy, then the payment.
    engine::Handle<engine::Button> buyButton;
    /// Its listeners are the scene's own; never bound here.
    engine::Handle<engine::Button> denyButton;
    /// The typed offer.
    engine::Handle<engine::InputField> offerInput;

    /// The seller whose talk is on screen, and its transform (run time).
    engine::Handle<BargainTrigger> trigger;
    engine::Handle<engine::Transform> Bargainer;

    /// Opens the seller's talk.
    void UpdateDialogues(std::string dialogueText, std::string dialogueText2, engine::Transform* bargainer,
                         BargainTrigger* currentTrigger);
    /// Judges the typed offer: a purchase (the buy button's whole click list) or a refusal.
    /// An empty or unreadable offer changes nothing.
    void CheckOffer();

private:
    void ButtonPlacements();
    engine::Task waitnextdialogue();
    /// Pays the purchase price: the typed offer when it is acceptable, else the asking price.
    void Buy();
};

class BargainTrigger : public engine::Behaviour {
public:
    engine::Handle<BargainSystem> System;
    std::string dialogueText1;
    std::string dialogueText2;
    /// The seller: framed by the talking camera; its animator plays "Decline".
    engine::Handle<engine::Transform> Bargainer;
    /// Lowest accepted offer (an equal offer is accepted).
    float MinValue = 0;
    /// Asking price: paid when no acceptable offer is typed, and repeated after a refusal.
    float SellingPrice = 0;
    /// Fired at every purchase, before the payment.
    engine::EventList onBuy;

    void TriggerBargain();
};

class CashController : public engine::Behaviour {
public:
    /// The price field it watches.
    engine::Handle<engine::InputField> inputPrice;
    /// The button whose interactable flag it sets.
    engine::Handle<engine::Button> ApproveButton;

protected:
    void OnFrame() override;
};

} // namespace game
