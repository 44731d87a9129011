// GameManager: carrying boxes, the switch between walking and driving, and the parking gauge.

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"
#include "game/character/ActiveCharacter.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/PosRotSet.h"
#include "game/vehicles/Drivable.h"
#include "packages/car_physics/CarController.h"
#include "packages/car_physics/ChaseCamera.h"
#include "packages/hud_markers/HudMarkers.h"
#include "packages/minimap/Minimap.h"

namespace game {

namespace {

// Turns a nullable lookup result into a reference, so callers can chain a call on it directly.
// When nothing was found it throws with the object's path, then " has no ", then the text in what,
// so that text should read as a noun such as "rigid body".
template <class T>
T& Require(T* found, const engine::GameObject& where, const char* what) {
    if (!found) throw engine::MissingReferenceError(where.Path() + " has no " + what);
    return *found;
}

/// The shown skin: the first active one of the scene.
ActiveCharacter& ShownSkin() {
    // Searched afresh on each call and not cached, so a change of skin is picked up by the next
    // caller.
    auto* skin = engine::World::Current().FindObjectOfType<ActiveCharacter>();
    if (!skin) throw engine::MissingReferenceError("no active ActiveCharacter in the scene");
    return *skin;
}

/// The minimap camera carried by an object (on it or below it, shown or not).
packages::minimap::MinimapCamera& MinimapCameraOf(const engine::GameObject& carrier) {
    return Require(carrier.GetComponentInChildren<packages::minimap::MinimapCamera>(true), carrier,
                   "minimap camera");
}

} // namespace

// Counts the box and destroys its world object while the hand has room. With a capacity of 2, the
// first two calls raise the count to 1 and 2; the third opens the shop panel and leaves its box in
// the world.
void GameManager::HoldBoxInHand(engine::Handle<engine::GameObject> boxSpawned) {
    if (boxInHandCount >= boxInHandCapacity) {
        ShopPanel->SetActive(true);
        return;
    }
    // Comes before the destruction and the count, because ShownSkin throws when no skin is active
    // and the box must then stay as it was.
    ShownSkin().EnableHandRig();
    engine::World::Current().Destroy(*boxSpawned);
    boxInHandCount += 1;
}

// Adds one slot up to a limit of 3 and stores the result: 2 becomes 3, while 3 + 1 = 4 is clamped
// back to 3.
void GameManager::IncreaseHandCapacity() {
    boxInHandCapacity = std::clamp(boxInHandCapacity + 1, 0, 3);
    engine::Prefs::Current().SetInt("HandCapacity", boxInHandCapacity);
}

void GameManager::LoadBoxesInCar() {
    // Looked up before the count is cleared, so a missing skin throws with the boxes still counted
    // as carried.
    ActiveCharacter& skin = ShownSkin();
    boxInHandCount = 0;
    skin.DisableHandRig();
}

// Makes the throwing lookups that EnterVehicle relies on and discards their results. A new
// reference that EnterVehicle needs belongs here too, or a failure could leave the player half
// switched over.
void GameManager::CheckCanEnter(const engine::GameObject& car) const {
    Require(car.GetComponent<engine::Rigidbody>(), car, "rigid body");
    Require(car.GetComponent<packages::car_physics::CarController>(), car, "car controller");
    MinimapCameraOf(car);
    ShownSkin();
    // Using each reference throws, naming its field, when it is not set.
    (void)*HumanModel, (void)*VehicleCanvas, (void)*CarCamera, (void)*CharacterControls;
    (void)*navsystem, (void)*MapRenderer, (void)*RouteManager;
}

void GameManager::EnterVehicle(engine::Handle<engine::GameObject> car) {
    engine::GameObject& object = *car;
    CheckCanEnter(object); // nothing changes for a car that cannot be entered
    // A kinematic body ignores forces, so the car has to be made dynamic before it can be driven.
    Require(object.GetComponent<engine::Rigidbody>(), object, "rigid body").SetKinematic(false);
    auto& controller =
        Require(object.GetComponent<packages::car_physics::CarController>(), object, "car controller");
    // Remembered for ExitVehicle, which needs the car's exit point, and for SwitchLights.
    lastCar = object.GetComponent<Drivable>();
    controller.StartEngine();
    controller.canControl = true;
    ActivePlayer = &object.GetTransform();
    HumanModel->SetActive(false);
    VehicleCanvas->SetActive(true);
    CarCamera->playerCar = &controller;
    CarCamera->GetGameObject().SetActive(true);
    CharacterControls->SetActive(false);
    // From here on, navigation, minimap and route all follow the car. ExitVehicle points the same
    // four references back at the walker, so the two methods have to be changed together.
    navsystem->playerController = &object.GetTransform();
    navsystem->playerCamera = VehicleCamera;
    MapRenderer->cameraToShow = &MinimapCameraOf(object);
    RouteManager->start = &object.GetTransform();
}

// Undoes the view, control and navigation changes of EnterVehicle. It leaves lastCar set, so
// SwitchLights still reaches the car after the player has got out.
void GameManager::ExitVehicle() {
    if (!lastCar) return; // no car entered yet
    engine::GameObject& walker = *HumanModel;
    // EnterVehicle switched the walker off; setposrot switches it on itself before it moves it to
    // the car's exit point.
    Require(walker.GetComponent<PosRotSet>(), walker, "PosRotSet").setposrot(lastCar->exitPt);
    walker.SetActive(true);
    VehicleCanvas->SetActive(false);
    CarCamera->GetGameObject().SetActive(false);
    CharacterControls->SetActive(true);
    navsystem->playerController = &walker.GetTransform();
    navsystem->playerCamera = TpsCamera;
    MapRenderer->cameraToShow = &MinimapCameraOf(walker);
    RouteManager->start = &walker.GetTransform();
}

void GameManager::SwitchLights() {
    if (lastCar) lastCar->SwitchLights();
}

// Clears the time and the gauge together, as DoParkingFill continues from the stored time and
// would otherwise resume a former attempt.
void GameManager::ResetParkingFill() {
    currentParkingDuration = 0;
    parkingFill->SetFillAmount(0);
}

// Adds one frame's time and returns the gauge's new fill, so it should run once per frame; two
// calls in a frame would count that frame twice. With a parkingDuration of 2 s, 0.5 s of
// accumulated time sets the fill to 0.25.
float GameManager::DoParkingFill() {
    currentParkingDuration += engine::Time::DeltaTime();
    parkingFill->SetFillAmount(currentParkingDuration / parkingDuration);
    return parkingFill->FillAmount();
}

void RegisterGameManagerCar() {
    engine::TypeRegistry::Instance()
        .Extend<GameManager>("car")
        .Field("navsystem", &GameManager::navsystem)
        .Field("CarCamera", &GameManager::CarCamera)
        .Method("HoldBoxInHand", &GameManager::HoldBoxInHand)
        .Method("IncreaseHandCapacity", &GameManager::IncreaseHandCapacity)
        .Method("LoadBoxesInCar", &GameManager::LoadBoxesInCar)
        .Method("EnterVehicle", &GameManager::EnterVehicle)
        .Method("ExitVehicle", &GameManager::ExitVehicle)
        .Method("SwitchLights", &GameManager::SwitchLights)
        .Method("ResetParkingFill", &GameManager::ResetParkingFill)
        .Method("DoParkingFill", &GameManager::DoParkingFill);
}

} // namespace game
