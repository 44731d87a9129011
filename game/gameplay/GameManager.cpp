/*
 * Restores level, cash, gear and garage name from Prefs when the scene starts, then serves scene
 * events that switch levels, tutorial pages, ads and hints. An order enters through
 * ShowDeliveryTimer, OnFrame counts its packing time down, and FinishPacking produces the box, the
 * route and the delivery point; DeliverInstant takes the same path early. The flag isPackaging
 * decides whether the countdown runs, and acceptedOrder must be filled before packing can finish.
 * Cash belongs to CashManager and is only mirrored here, while gear is kept and stored by this
 * class.
 */
#include "game/gameplay/GameManager.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/text/NumberText.h"
#include "engine/ui/Widgets.h"
#include "game/gameplay/CashManager.h"
#include "game/services/AdManager.h"
#include "game/services/Analytics.h"
#include "game/shared/Lists.h"
#include "packages/minimap/Minimap.h"

namespace game {

using engine::Prefs;
namespace text = engine::text;

void GameManager::OnCreate() {
    // The first hub stays registered; a later one destroys its own object and leaves Instance
    // alone.
    if (Instance && Instance.Get() != this) {
        engine::World::Current().Destroy(GetGameObject());
        return;
    }
    Instance = this;
}

void GameManager::OnStart() {
    // The ad manager may be absent, so each use of it here is guarded and the game runs on without
    // ads.
    AdManager* ads = AdManager::Instance();
    if (ads) {
        ads->HideMrec();
        ads->ShowInterstitial(nullptr);
    }
    Prefs& prefs = Prefs::Current();
    // The scene's own values serve as defaults, so they count only while nothing is stored under
    // these keys.
    totalCash = prefs.GetFloat("Cash", totalCash);
    totalGear = prefs.GetFloat("Gear", totalGear);
    boxInHandCapacity = prefs.GetInt("HandCapacity", 1);
    cashText->text = text::F2(totalCash);
    gearText->text = text::F2(totalGear);
    currentLevel = prefs.GetInt("nLevel", 0);
    if (currentLevel < 0) {
        // A damaged or edited store: the game stays playable from the first level.
        engine::Log::Warning("Stored value 'nLevel' (" + std::to_string(currentLevel) +
                             ") is not a level; using the default 0");
        currentLevel = 0;
    }
    // A player who has finished the last level has a number past the list: with 5 levels, a stored
    // 5 becomes 4 and the last level is shown again. The stored number is left as it is.
    if (currentLevel >= static_cast<int>(Levels.size())) currentLevel = static_cast<int>(Levels.size()) - 1;
    ElementOf(Levels, currentLevel, "Levels")->SetActive(true);
    GarageTitle->text = prefs.GetString("GarageName", "FOR SALE");
    if (ads && Analytics::instance)
        Analytics::instance->ProgressionEvent("level_start", std::to_string(currentLevel));
}

// ---- levels and hints ----

void GameManager::SendSecretaryMessage(std::string message) {
    // Logged first because the next line moves the text out of the message.
    engine::Log::Info("Secretary: " + message); // hints show in playthrough logs too
    SecretaryMessage->text = std::move(message);
    SecretaryPanel->SetActive(true);
    notificationSound->Play();
}

void GameManager::NextLevel() {
    if (Analytics::instance) {
        // Both reports go out before SkipLevel raises currentLevel: on level 2 they name 3 as
        // started and 2 as completed.
        Analytics::instance->ProgressionEvent("level_start", std::to_string(currentLevel + 1));
        Analytics::instance->ProgressionEvent("level_complete", std::to_string(currentLevel));
    }
    SkipLevel();
}

void GameManager::SkipLevel() {
    currentLevel = currentLevel + 1;
    // The raw number is stored without a clamp, so finishing level 4 of 5 stores 5, and levels
    // added later continue from there.
    Prefs::Current().SetInt("nLevel", currentLevel);
    for (auto& level : Levels)
        level->SetActive(false);
    // Past the last level none is switched on until the next scene start clamps the index.
    if (currentLevel < static_cast<int>(Levels.size()))
        Levels[static_cast<std::size_t>(currentLevel)]->SetActive(true);
}

void GameManager::ShowDemo() {
    // SaveDemo stores 1, after which the panel stays closed until the key is deleted.
    if (Prefs::Current().GetInt("Demo", 0) == 0) DemoPanel->SetActive(true);
}

void GameManager::ChangeDemo(int x) {
    currentDemo = currentDemo + x;
    // The upper clamp runs before the lower one, so an empty list, which gives -1 here, still ends
    // at 0. With 4 pages, stepping on from page 3 stays on 3.
    if (currentDemo >= static_cast<int>(Demos.size())) currentDemo = static_cast<int>(Demos.size()) - 1;
    if (currentDemo < 0) currentDemo = 0;
    for (auto& page : Demos)
        page->SetActive(false);
    ElementOf(Demos, currentDemo, "Demos")->SetActive(true);
}

void GameManager::SaveDemo() { Prefs::Current().SetInt("Demo", 1); }

void GameManager::ShowMREC() {
    if (AdManager* ads = AdManager::Instance()) ads->ShowMrec();
}

void GameManager::HideMREC() {
    if (AdManager* ads = AdManager::Instance()) ads->HideMrec();
}

void GameManager::ShowInterstitial() {
    if (AdManager* ads = AdManager::Instance()) ads->ShowInterstitial(nullptr);
}

void GameManager::ChangeTimeScale(float f) { engine::Time::SetTimeScale(f); }

// Removes only the stored value; members loaded at the start keep theirs. Deleting "nLevel" leaves
// the current level on, and the next start uses 0 unless a level change stores the key again.
void GameManager::DeleteKey(std::string keyname) { Prefs::Current().DeleteKey(keyname); }

// ---- cash and gear ----

void GameManager::AddCash(float f) {
    CashManager::Instance->AddCash(f);
    // The total is copied back and not added up here, so the floor at 0 applied by CashManager
    // carries over.
    totalCash = CashManager::Instance->totalCash;
    cashText->text = text::F1(totalCash);
}

void GameManager::AddGear(float f) {
    // Unlike cash, gear is changed from the member and not from the stored value, so a "Gear"
    // value written elsewhere during play is overwritten here. With 3 gear, a charge of 5 leaves
    // 0.
    totalGear = totalGear + f;
    if (totalGear <= 0) totalGear = 0;
    gearText->text = text::F0(totalGear);
    Prefs::Current().SetFloat("Gear", totalGear);
}

// ---- computer, orders and packing ----

void GameManager::ShowPCPanel() {
    if (AdManager* ads = AdManager::Instance()) ads->ShowMrec();
    PCPanel->SetActive(true);
}

void GameManager::ShowDeliveryTimer(OrdersQueue orderdata, std::string packageDetails, float packageTime) {
    acceptedOrder = std::move(orderdata);
    packagingTime = packageTime;
    // Keeps the full time as the divisor for the bar while packagingTime runs down.
    tempPackTime = packageTime;
    packagingText->text = std::move(packageDetails);
    deliveryInfoBox->SetActive(true);
    isPackaging = true;
}

void GameManager::OnFrame() {
    // ShowDeliveryTimer raises this flag and SpawnAdeliverable clears it.
    if (!isPackaging) return;
    packagingTime -= engine::Time::DeltaTime();
    // With a 30 second order, 12 seconds in, the text shows 18 and the bar stands at 18 / 30 =
    // 0.6.
    packageTimeText->text = text::F0(packagingTime);
    // An order without a packing time ends at once, with the bar empty.
    packFiller->SetValue(tempPackTime > 0 ? packagingTime / tempPackTime : 0.0f);
    // Runs once per order, since finishing clears isPackaging and the next frame returns early.
    if (packagingTime <= 0) FinishPacking();
}

void GameManager::FinishPacking() {
    SpawnAdeliverable();
    SetRouteDes(acceptedOrder.deliveryPoint);
    // The order's delivery point has to be set by now, as it is dereferenced here to switch its
    // object on.
    acceptedOrder.deliveryPoint->GetGameObject().SetActive(true);
    // The fee does not block the delivery: with less than 5 gear the total simply drops to 0.
    AddGear(-5);
}

void GameManager::SpawnAdeliverable() {
    // Clearing the countdown belongs to this method, so a direct call from a scene event also ends
    // a running one, but without the route or the gear charge.
    isPackaging = false;
    packagingTime = 0;
    deliveryInfoBox->SetActive(false);
    int index = engine::Random::Range(0, static_cast<int>(spawnPoints.size()));
    engine::Vec3 at = ElementOf(spawnPoints, index, "spawnPoints")->Position();
    engine::GameObject& template_ = *box;
    // The spawn point gives only the position; the clone keeps the template's rotation.
    engine::World::Current().Clone(template_, at, template_.GetTransform().Rotation());
}

void GameManager::DeliverInstant() {
    // While packing, paying for speed must still leave the order deliverable: the box, the route
    // and the delivery point, as at the countdown's end.
    if (isPackaging) {
        // FinishPacking charges the 5 gear itself, so the return keeps the fee from being taken
        // twice.
        FinishPacking();
        return;
    }
    // With no packing under way there is no order to route to, so only the box is produced and
    // charged.
    SpawnAdeliverable();
    AddGear(-5);
}

void GameManager::SetRouteDes(engine::Handle<engine::Transform> pos) {
    // The route starts from whatever ActivePlayer is at this call, walker or car, and both ends
    // are set before StartRoute.
    RouteManager->start = ActivePlayer;
    RouteManager->destination = pos;
    RouteManager->StartRoute();
}

void GameManager::RemoveRouteDes() { RouteManager->StopRoute(); }

void GameManager::SetDemoOrderPoint() { SetRouteDes(demoOrderPoint); }

void RegisterGameManager() {
    // navsystem, CarCamera, weatherHandler and rainEffect are registered with the subsystems
    // that own them (the car switch and the sky).
    engine::TypeRegistry::Instance()
        .AddComponent<GameManager, engine::Behaviour>("GameManager")
        .Field("ActivePlayer", &GameManager::ActivePlayer)
        .Field("joystick", &GameManager::joystick)
        .Field("interactionButton", &GameManager::interactionButton)
        .Field("Levels", &GameManager::Levels)
        .Field("GarageTitle", &GameManager::GarageTitle)
        .Field("DemoPanel", &GameManager::DemoPanel)
        .Field("Demos", &GameManager::Demos)
        .Field("CharacterControls", &GameManager::CharacterControls)
        .Field("VehicleCanvas", &GameManager::VehicleCanvas)
        .Field("HumanModel", &GameManager::HumanModel)
        .Field("TpsCamera", &GameManager::TpsCamera)
        .Field("VehicleCamera", &GameManager::VehicleCamera)
        .Field("RouteManager", &GameManager::RouteManager)
        .Field("MapRenderer", &GameManager::MapRenderer)
        .Field("SecretaryPanel", &GameManager::SecretaryPanel)
        .Field("SecretaryMessage", &GameManager::SecretaryMessage)
        .Field("notificationSound", &GameManager::notificationSound)
        .Field("PCPanel", &GameManager::PCPanel)
        .Field("cashText", &GameManager::cashText)
        .Field("gearText", &GameManager::gearText)
        .Field("totalCash", &GameManager::totalCash)
        .Field("totalGear", &GameManager::totalGear)
        .Field("deliveryInfoBox", &GameManager::deliveryInfoBox)
        .Field("box", &GameManager::box)
        .Field("packagingText", &GameManager::packagingText)
        .Field("packageTimeText", &GameManager::packageTimeText)
        .Field("packFiller", &GameManager::packFiller)
        .Field("spawnPoints", &GameManager::spawnPoints)
        .Field("demoOrderPoint", &GameManager::demoOrderPoint)
        .Field("ShopPanel", &GameManager::ShopPanel)
        .Field("parkingIcon", &GameManager::parkingIcon)
        .Field("parkingFill", &GameManager::parkingFill)
        .Field("parkingDuration", &GameManager::parkingDuration)
        .Method("SendSecretaryMessage", &GameManager::SendSecretaryMessage)
        .Method("NextLevel", &GameManager::NextLevel)
        .Method("SkipLevel", &GameManager::SkipLevel)
        .Method("ShowDemo", &GameManager::ShowDemo)
        .Method("ChangeDemo", &GameManager::ChangeDemo)
        .Method("SaveDemo", &GameManager::SaveDemo)
        .Method("ShowMREC", &GameManager::ShowMREC)
        .Method("HideMREC", &GameManager::HideMREC)
        .Method("ShowInterstitial", &GameManager::ShowInterstitial)
        .Method("ChangeTimeScale", &GameManager::ChangeTimeScale)
        .Method("DeleteKey", &GameManager::DeleteKey)
        .Method("AddCash", &GameManager::AddCash)
        .Method("AddGear", &GameManager::AddGear)
        .Method("ShowPCPanel", &GameManager::ShowPCPanel)
        .Method("SpawnAdeliverable", &GameManager::SpawnAdeliverable)
        .Method("DeliverInstant", &GameManager::DeliverInstant)
        .Method("SetRouteDes", &GameManager::SetRouteDes)
        .Method("RemoveRouteDes", &GameManager::RemoveRouteDes)
        .Method("SetDemoOrderPoint", &GameManager::SetDemoOrderPoint);
}

} // namespace game
