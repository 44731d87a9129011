/*
 * Links the player's car to GameManager, which holds the parking gauge and the switch of control.
 * Interact enters the car; the trigger callbacks act on delivery zones alone: entry empties the
 * gauge and shows the icon, each stay report fills it, and at 1 CompleteDelivery finishes the step
 * and turns the zone off. The body is made dynamic after a short wait and kinematic again by
 * ParkCar.
 */
#include "game/vehicles/Drivable.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/level_steps/EventPasser.h"
#include "packages/car_physics/CarController.h"
#include "packages/outline/Outline.h"

namespace game {

namespace {

// Turns a missing component into an error that names the object's path, instead of a null pointer
// used later.
template <class T>
T& Require(const engine::GameObject& object, const char* what) {
    T* found = object.GetComponent<T>();
    if (!found) throw engine::MissingReferenceError(object.Path() + " has no " + what);
    return *found;
}

/// A delivery zone: a trigger on an object tagged "Finish".
bool IsDeliveryZone(const engine::Collider& other) {
    return other.IsTrigger() && other.GetGameObject().tag == "Finish";
}

} // namespace

void Drivable::OnStart() { StartTask(wait()); }

engine::Task Drivable::wait() {
    co_await engine::WaitSeconds{0.5f};
    Require<engine::Rigidbody>(GetGameObject(), "rigid body").SetKinematic(false);
}

void Drivable::Interact() {
    GameManager& hub = *GameManager::Instance;
    // All that the entry needs is checked first: a car is entered whole or not at all.
    auto& outline = Require<packages::outline::Outline>(GetGameObject(), "outline");
    hub.CheckCanEnter(GetGameObject());
    hub.LoadBoxesInCar();
    hub.EnterVehicle(&GetGameObject());
    outline.SetEnabled(false);
    engine::Prefs& prefs = engine::Prefs::Current();
    // One key serves all cars: once it is set, later entries end here, before the messages and the
    // demo order point.
    if (prefs.HasKey("CarStarted")) return;
    prefs.SetInt("CarStarted", 1);
    hub.ShowInterstitial();
    hub.SendSecretaryMessage("Use minimap to drive to destination");
    hub.SetDemoOrderPoint();
    hub.ShowInterstitial();
}

void Drivable::ParkCar(engine::Handle<engine::Transform> target) {
    // The body is made kinematic last, so that it then stays on the target without rolling or
    // falling.
    Require<packages::car_physics::CarController>(GetGameObject(), "car controller").StopEngine();
    GetTransform().SetPositionAndRotation(target->Position(), target->Rotation());
    Require<engine::Rigidbody>(GetGameObject(), "rigid body").SetKinematic(true);
}

void Drivable::SwitchLights() { lights->SetActive(!lights->ActiveSelf()); }

void Drivable::OnTriggerEnter(engine::Collider& other) {
    if (!IsDeliveryZone(other)) return;
    GameManager& hub = *GameManager::Instance;
    // A visit that was broken off leaves the gauge part full, since OnTriggerExit only hides the
    // icon; each entry therefore starts over.
    hub.ResetParkingFill();
    hub.parkingIcon->SetActive(true);
}

void Drivable::OnTriggerStay(engine::Collider& other) {
    if (!IsDeliveryZone(other)) return;
    // One report per pair of touching colliders: a car with two colliders inside fills twice as fast.
    if (GameManager::Instance->DoParkingFill() >= 1.0f) CompleteDelivery(other);
}

void Drivable::OnTriggerExit(engine::Collider& other) {
    if (!IsDeliveryZone(other)) return;
    GameManager::Instance->parkingIcon->SetActive(false);
}

void Drivable::CompleteDelivery(engine::Collider& zone) {
    GameManager& hub = *GameManager::Instance;
    // Done before the event is raised, so its listeners find the gauge reset and the icon gone.
    hub.ResetParkingFill();
    hub.parkingIcon->SetActive(false);
    hub.SendSecretaryMessage("Delivery complete");
    engine::GameObject& zoneObject = zone.GetGameObject();
    // The passer is optional: a zone without one still completes, only no event is raised.
    if (auto* passer = zoneObject.GetComponent<EventPasser>()) passer->eventstoPass.Invoke();
    // Its later reports of this step are dropped, so the delivery completes once.
    zoneObject.SetActive(false);
}

void RegisterDrivable() {
    engine::TypeRegistry::Instance()
        .AddComponent<Drivable, engine::Behaviour>("Drivable")
        .Field("exitPt", &Drivable::exitPt)
        .Field("lights", &Drivable::lights)
        .Method("Interact", &Drivable::Interact)
        .Method("ParkCar", &Drivable::ParkCar)
        .Method("SwitchLights", &Drivable::SwitchLights);
}

} // namespace game
