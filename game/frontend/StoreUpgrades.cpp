/*
 * Checks the store's scene data at start, labels and wires the upgrade buttons, shows the bought
 * upgrades and starts the stored music clip. A click on an upgrade button previews that upgrade
 * and binds the single buy button to its index; a click on the buy button then takes the price
 * through CashManager and stores the flag. One index ties a button, its catalogue entry and its
 * stored key together, so reordering the list changes what earlier purchases refer to. The bought
 * state is read from Prefs at each use rather than kept in a member.
 */
#include "game/frontend/StoreUpgrades.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/gameplay/CashManager.h"
#include "game/gameplay/GameManager.h"

namespace game {

using engine::Color;
using engine::Prefs;

namespace {

// The first label on the object or among its children; the store panel may still be closed.
engine::Label* LabelOf(const engine::Component& c) {
    return c.GetGameObject().GetComponentInChildren<engine::Label>(true);
}

// Looks on the button's own object and not among its children, so the image must sit beside the
// button.
engine::Image* ImageOf(const engine::Button& b) { return b.GetGameObject().GetComponent<engine::Image>(); }

// Empty handles in the list are skipped, so an object that is gone does not stop the others from
// switching.
void Show(const Upgrade& u, bool on) {
    for (const auto& o : u.Objects)
        if (engine::GameObject* g = o.Get()) g->SetActive(on);
}

} // namespace

// A key that was never stored reads as 0, which means not bought; upgrade 3 is kept under
// "Upgrade_3".
bool StoreUpgrades::IsBought(int i) {
    return Prefs::Current().GetInt("Upgrade_" + std::to_string(i), 0) >= 1;
}

// Stops at the first fault found. The methods below dereference these handles and index Upgrades
// without checks of their own, so a new requirement of theirs belongs here too.
std::string StoreUpgrades::CheckData() const {
    if (upgradeButtons.empty()) return "field 'upgradeButtons' is empty";
    if (SelectionImages.empty()) return "field 'SelectionImages' is empty";
    // Upgrades may be longer than both lists but not shorter: 4 buttons and 5 selection images
    // need at least 5 entries, because button and image positions are used as upgrade indices.
    if (Upgrades.size() < upgradeButtons.size() || Upgrades.size() < SelectionImages.size())
        return "field 'Upgrades' has fewer entries than 'upgradeButtons' or 'SelectionImages'";
    if (BGMclips.empty()) return "field 'BGMclips' is empty";
    if (!Bgm) return "field 'Bgm' is not set";
    if (!BuyButton) return "field 'BuyButton' is not set";
    for (std::size_t i = 0; i < upgradeButtons.size(); ++i) {
        const std::string at = "field 'upgradeButtons[" + std::to_string(i) + "]'";
        // This must come before the image and label tests, which dereference the handle.
        if (!upgradeButtons[i]) return at + " is not set";
        if (!ImageOf(*upgradeButtons[i])) return at + ": its object has no Image";
        if (!LabelOf(*upgradeButtons[i])) return at + ": no Label on it or its children";
    }
    for (std::size_t i = 0; i < SelectionImages.size(); ++i) {
        const std::string at = "field 'SelectionImages[" + std::to_string(i) + "]'";
        if (!SelectionImages[i]) return at + " is not set";
        if (!LabelOf(*SelectionImages[i])) return at + ": no Label on it or its children";
    }
    return {};
}

void StoreUpgrades::OnStart() {
    // A fault ends the start before any listener is added or music is played, so a badly set up
    // store logs one error and stays idle.
    if (std::string fault = CheckData(); !fault.empty()) {
        engine::Log::Error("StoreUpgrades '" + GetGameObject().Path() + "': " + fault);
        return;
    }
    for (std::size_t i = 0; i < upgradeButtons.size(); ++i) {
        engine::Label* label = LabelOf(*upgradeButtons[i]);
        AddMethod(static_cast<int>(i));
        // An upgrade named "Paint" at price 500 gets the name at 80% size and, on the next line,
        // "500$" at 60%.
        label->text =
            "<size=80%>" + Upgrades[i].name + "\n <size=60%>" + std::to_string(Upgrades[i].price) + "$";
    }
    // Only the colour is set here; SelectUpgrade does not run, so the preview and the buy button's
    // listener wait for the first click.
    ImageOf(*upgradeButtons[0])->color = SelectionColor;
    SelectButton(0);
    EnableOnlyPurchased();

    bgmclip = Prefs::Current().GetInt("BGM", 0);
    // The stored index can outlive the clip list: a stored 5 with 3 clips falls back to 0. The
    // fallback is not written back; ChangeBGM stores the next choice.
    if (bgmclip < 0 || bgmclip >= static_cast<int>(BGMclips.size())) {
        engine::Log::Warning("StoreUpgrades '" + GetGameObject().Path() + "': the stored \"BGM\" " +
                             std::to_string(bgmclip) + " is not a clip of 'BGMclips'; playing clip 0");
        bgmclip = 0;
    }
    Bgm->clip = BGMclips[static_cast<std::size_t>(bgmclip)];
    Bgm->Play();
}

void StoreUpgrades::AddMethod(int i) {
    engine::Button& button = *upgradeButtons.at(static_cast<std::size_t>(i));
    button.onClick.RemoveAllListeners();
    // The listener holds a handle and not a raw pointer, so a click after this component is
    // destroyed finds an empty handle and does nothing.
    engine::Handle<StoreUpgrades> self(this);
    button.onClick.AddListener([self, i] {
        if (StoreUpgrades* store = self.Get()) store->SelectUpgrade(i);
    });
}

void StoreUpgrades::SelectButton(int x) {
    if (x < 0 || x >= static_cast<int>(SelectionImages.size())) {
        engine::Log::Error("StoreUpgrades '" + GetGameObject().Path() + "': SelectButton(" +
                           std::to_string(x) + ") is not an entry of 'SelectionImages'");
        return;
    }
    // Every image is reset first, so the previous pick needs no remembering.
    for (auto& image : SelectionImages) {
        image->color = Color::White();
        LabelOf(*image)->color = Color::Black();
    }
    engine::Image& picked = *SelectionImages[static_cast<std::size_t>(x)];
    picked.color = SelectionColor;
    LabelOf(picked)->color = Color::White();
}

void StoreUpgrades::EnableOnlyPurchased() {
    // The shorter list sets the bound; upgrades without a selection image keep whatever state
    // their objects have.
    const std::size_t count = std::min(SelectionImages.size(), Upgrades.size());
    for (std::size_t i = 0; i < count; ++i)
        Show(Upgrades[i], IsBought(static_cast<int>(i)));
}

void StoreUpgrades::SelectUpgrade(int x) {
    for (std::size_t i = 0; i < upgradeButtons.size(); ++i) {
        engine::Button& b = *upgradeButtons[i];
        ImageOf(b)->color = Color::White();
        LabelOf(b)->color = Color::Black();
        // Returns each upgrade to its bought state, which also ends the preview of an unbought
        // upgrade picked before. The picked one must be shown after this loop, or its own turn
        // here could hide it again.
        Show(Upgrades[i], IsBought(static_cast<int>(i)));
    }
    const auto picked = static_cast<std::size_t>(x);
    engine::Button& b = *upgradeButtons[picked];
    ImageOf(b)->color = SelectionColor;
    LabelOf(b)->color = Color::White();
    Show(Upgrades[picked], true); // the preview, bought or not
    // The buy button serves all upgrades, so the listener of the previous pick has to go;
    // otherwise one click would buy both.
    BuyButton->onClick.RemoveAllListeners();
    engine::Handle<StoreUpgrades> self(this);
    BuyButton->onClick.AddListener([self, x] {
        if (StoreUpgrades* store = self.Get()) store->BuyUpgrade(x);
    });
}

void StoreUpgrades::BuyUpgrade(int x) {
    const int price = Upgrades.at(static_cast<std::size_t>(x)).price;
    // An upgrade that is bought already is sold again: the stored flag is not consulted.
    if (CashManager::Instance->totalCash >= static_cast<float>(price)) {
        // Cash equal to the price is enough. With 1000 in cash and a price of 300, adding -300
        // leaves 700, which CashManager also shows and stores.
        CashManager::Instance->AddCash(static_cast<float>(-price));
        Prefs::Current().SetInt("Upgrade_" + std::to_string(x), 1);
        GameManager::Instance->SendSecretaryMessage("Upgrade successful!");
    } else {
        GameManager::Instance->SendSecretaryMessage("Not enough cash!");
    }
}

void StoreUpgrades::ChangeBGM(int x) {
    // Scenes can call this by name even when the start stopped on a fault, so it repeats the
    // checks it depends on.
    if (BGMclips.empty() || !Bgm) {
        engine::Log::Error("StoreUpgrades '" + GetGameObject().Path() + "': no music to change");
        return;
    }
    // A step past either end lands on the opposite end and does not carry the remainder: with 3
    // clips, 1 + 5 gives 0, and 0 - 1 gives 2.
    bgmclip += x;
    const int count = static_cast<int>(BGMclips.size());
    if (bgmclip >= count)
        bgmclip = 0;
    else if (bgmclip < 0)
        bgmclip = count - 1;
    Prefs::Current().SetInt("BGM", bgmclip);
    Bgm->clip = BGMclips[static_cast<std::size_t>(bgmclip)];
    Bgm->Play();
}

void RegisterStoreUpgrades() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddRecord<Upgrade>("Upgrade")
        .Field("name", &Upgrade::name)
        .Field("price", &Upgrade::price)
        .Field("Objects", &Upgrade::Objects);
    // SelectUpgrade and BuyUpgrade are left out because they are reached through the listeners
    // added in code.
    r.AddComponent<StoreUpgrades, engine::Behaviour>("StoreUpgrades")
        .Field("Upgrades", &StoreUpgrades::Upgrades)
        .Field("upgradeButtons", &StoreUpgrades::upgradeButtons)
        .Field("SelectionImages", &StoreUpgrades::SelectionImages)
        .Field("SelectionColor", &StoreUpgrades::SelectionColor)
        .Field("BuyButton", &StoreUpgrades::BuyButton)
        .Field("BGMclips", &StoreUpgrades::BGMclips)
        .Field("Bgm", &StoreUpgrades::Bgm)
        .Method("SelectButton", &StoreUpgrades::SelectButton)
        .Method("EnableOnlyPurchased", &StoreUpgrades::EnableOnlyPurchased)
        .Method("ChangeBGM", &StoreUpgrades::ChangeBGM);
}

} // namespace game
