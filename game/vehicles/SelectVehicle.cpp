/*
 * Lets the number keys choose which of nine vehicles answers input, by enabling and disabling
 * components from one table. `kSwitches` ties an object and a component kind to a key; `Find`
 * turns such a pair into the live component, both for the check at creation and for `Select`. A
 * selection walks the whole table, so it needs no memory of the previous choice. Each frame writes
 * the label first, then reads the keys, then updates `uiText`.
 */
#include "game/vehicles/SelectVehicle.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/Widgets.h"
#include "game/vehicles/ForkController.h"
#include "game/vehicles/NewCarUserControl.h"
#include "game/vehicles/TelehandlerForkliftController.h"
#include "game/vehicles/VehicleBackDoors.h"

namespace game {

namespace {

using Field = engine::Handle<engine::GameObject> SelectVehicle::*;
enum class Part { Input, Fork, Boom, Doors };

// The sixteen switched components: which object, which component, and the key that selects it.
struct Switch {
    const char* field;
    // A pointer to member, so the static table holds no objects; it is resolved against `this` at
    // each use.
    Field object;
    Part part;
    int key;
};
// Entries may share a key: key 3 enables the input on `Truck` and the doors on `Trailer`. A
// component without an entry here is not touched by a selection.
const Switch kSwitches[] = {
    {"ForkLift", &SelectVehicle::ForkLift, Part::Input, 1},
    {"ForkLift", &SelectVehicle::ForkLift, Part::Fork, 1},
    {"Van", &SelectVehicle::Van, Part::Input, 2},
    {"Van", &SelectVehicle::Van, Part::Doors, 2},
    {"Truck", &SelectVehicle::Truck, Part::Input, 3},
    {"Trailer", &SelectVehicle::Trailer, Part::Doors, 3},
    {"TruckRef", &SelectVehicle::TruckRef, Part::Input, 4},
    {"TrailerRef", &SelectVehicle::TrailerRef, Part::Doors, 4},
    {"TruckBoards", &SelectVehicle::TruckBoards, Part::Input, 5},
    {"TrailerBoards", &SelectVehicle::TrailerBoards, Part::Doors, 5},
    {"Truck4x4", &SelectVehicle::Truck4x4, Part::Input, 6},
    {"Truck4x4", &SelectVehicle::Truck4x4, Part::Doors, 6},
    {"HeavyTruck", &SelectVehicle::HeavyTruck, Part::Input, 7},
    {"TruckHauler", &SelectVehicle::TruckHauler, Part::Input, 8},
    {"TelehandlerForklift", &SelectVehicle::TelehandlerForklift, Part::Input, 9},
    {"TelehandlerForklift", &SelectVehicle::TelehandlerForklift, Part::Boom, 9},
};
// The vehicle each key makes current.
const Field kCurrent[9] = {
    &SelectVehicle::ForkLift,   &SelectVehicle::Van,         &SelectVehicle::Truck,
    &SelectVehicle::TruckRef,   &SelectVehicle::TruckBoards, &SelectVehicle::Truck4x4,
    &SelectVehicle::HeavyTruck, &SelectVehicle::TruckHauler, &SelectVehicle::TelehandlerForklift};

const char* PartName(Part part) {
    switch (part) {
    case Part::Input:
        return "NewCarUserControl";
    case Part::Fork:
        return "ForkController";
    case Part::Boom:
        return "TelehandlerForkliftController";
    case Part::Doors:
        return "VehicleBackDoors";
    }
    return "";
}

// Gives null for an unset object as well as for a missing component, so callers need a single
// test.
engine::Behaviour* Find(const engine::GameObject* object, Part part) {
    if (!object) return nullptr;
    switch (part) {
    case Part::Input:
        return object->GetComponent<NewCarUserControl>();
    case Part::Fork:
        return object->GetComponent<ForkController>();
    case Part::Boom:
        return object->GetComponent<TelehandlerForkliftController>();
    case Part::Doors:
        return object->GetComponent<VehicleBackDoors>();
    }
    return nullptr;
}

} // namespace

// Stops at the first bad entry, so a rig with several gaps logs one error, for the earliest in
// table order.
void SelectVehicle::OnCreate() {
    for (const Switch& s : kSwitches) {
        const engine::GameObject* object = (this->*s.object).Get();
        if (object && Find(object, s.part)) continue;
        engine::Log::Error(
            "object '" + GetGameObject().Path() + "', component SelectVehicle: field '" + s.field +
            "': " + (object ? "has no " + std::string(PartName(s.part)) : std::string("is not set")) +
            "; that vehicle cannot be selected");
        return;
    }
}

// `key` must be 1 to 9, since `key - 1` indexes `kCurrent`: key 4 reads entry 3, `TruckRef`.
void SelectVehicle::Select(int key, bool includeTelehandlerController) {
    for (const Switch& s : kSwitches) {
        // A skipped entry keeps its enabled state; the telehandler's input has its own entry and
        // is still switched.
        if (s.part == Part::Boom && !includeTelehandlerController) continue;
        if (engine::Behaviour* b = Find((this->*s.object).Get(), s.part)) b->SetEnabled(s.key == key);
    }
    currentVehicle = this->*kCurrent[key - 1];
}

void SelectVehicle::OnStart() { Select(1, false); }

void SelectVehicle::OnFrame() {
    // The label shows the selection as it stood before this frame's keys.
    if (UICurrentCar) UICurrentCar->text = "Current vehicle: " + (currentVehicle ? currentVehicle->name : "");
    // Held keys count, so the selection is applied again on each frame of a press. Keys are tried
    // in rising order and the last one stands: with 2 and 5 held, 5 wins.
    for (int key = 1; key <= 9; ++key)
        if (engine::Input::GetKey(std::to_string(key))) Select(key);
    // Read after the keys, so unlike the label this follows a selection made in the same frame.
    if (uiText) {
        engine::Behaviour* input = Find(TelehandlerForklift.Get(), Part::Input);
        uiText->SetActive(input && input->IsEnabled());
    }
}

void RegisterSelectVehicle() {
    using S = SelectVehicle;
    engine::TypeRegistry::Instance()
        .AddComponent<S, engine::Behaviour>("SelectVehicle")
        .Field("Van", &S::Van)
        .Field("ForkLift", &S::ForkLift)
        .Field("Truck", &S::Truck)
        .Field("TruckRef", &S::TruckRef)
        .Field("TruckBoards", &S::TruckBoards)
        .Field("Trailer", &S::Trailer)
        .Field("TrailerRef", &S::TrailerRef)
        .Field("TrailerBoards", &S::TrailerBoards)
        .Field("Truck4x4", &S::Truck4x4)
        .Field("HeavyTruck", &S::HeavyTruck)
        .Field("TruckHauler", &S::TruckHauler)
        .Field("TelehandlerForklift", &S::TelehandlerForklift)
        .Field("uiText", &S::uiText)
        .Field("UICurrentCar", &S::UICurrentCar)
        .Field("currentVehicle", &S::currentVehicle);
}

} // namespace game
