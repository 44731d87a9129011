#pragma once
// The vehicle test rig's selector: the number keys 1 to 9 pick one of nine vehicles, switching
// on that vehicle's input (and its fork, boom or back doors) and switching off those of the
// others, so that exactly one vehicle answers the keyboard. A label shows the current one.
//
//   1 ForkLift (input, ForkController)     6 Truck4x4 (input, back doors)
//   2 Van (input, back doors)              7 HeavyTruck (input)
//   3 Truck (input), Trailer's doors       8 TruckHauler (input)
//   4 TruckRef (input), TrailerRef's doors 9 TelehandlerForklift (input, its controller)
//   5 TruckBoards (input), TrailerBoards's doors

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {
class Label;
}

namespace game {

class SelectVehicle : public engine::Behaviour {
public:
    engine::Handle<engine::GameObject> Van;
    engine::Handle<engine::GameObject> ForkLift;
    engine::Handle<engine::GameObject> Truck;
    engine::Handle<engine::GameObject> TruckRef;
    engine::Handle<engine::GameObject> TruckBoards;
    engine::Handle<engine::GameObject> Trailer;
    engine::Handle<engine::GameObject> TrailerRef;
    engine::Handle<engine::GameObject> TrailerBoards;
    engine::Handle<engine::GameObject> Truck4x4;
    engine::Handle<engine::GameObject> HeavyTruck;
    engine::Handle<engine::GameObject> TruckHauler;
    engine::Handle<engine::GameObject> TelehandlerForklift;
    /// Shown exactly while the telehandler's input is enabled.
    engine::Handle<engine::GameObject> uiText;
    /// Shows "Current vehicle: " and the current vehicle's name; optional.
    engine::Handle<engine::Label> UICurrentCar;
    /// The selected vehicle (read by CameraLookAt).
    engine::Handle<engine::GameObject> currentVehicle;

protected:
    /// Reports (once) any vehicle or door object that is unset or lacks its component.
    void OnCreate() override;
    /// The key-1 selection, leaving the telehandler's controller as the scene set it.
    void OnStart() override;
    void OnFrame() override;

private:
    void Select(int key, bool includeTelehandlerController = true);
};

void RegisterSelectVehicle();

} // namespace game
