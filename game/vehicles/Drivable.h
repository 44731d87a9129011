#pragma once
// The player's road car as a usable object: entering it (with the first-drive tutorial the
// first time ever), parking it, its lights, and the delivery zones tagged "Finish" whose
// parking gauge it fills while it stays inside them.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "game/shared/iInteraction.h"

namespace game {

class Drivable : public engine::Behaviour, public iInteraction {
public:
    /// Where the walker is placed on leaving this car.
    engine::Handle<engine::Transform> exitPt;
    /// The car's lights, switched as a whole.
    engine::Handle<engine::GameObject> lights;

    /// Loads the carried boxes and switches control to this car; the first-drive tutorial the
    /// first time any car is entered.
    void Interact() override;
    /// Engine off, the car placed on `target`, its body kinematic.
    void ParkCar(engine::Handle<engine::Transform> target);
    /// Lights off when on by their own flag, else on.
    void SwitchLights();

protected:
    void OnStart() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    /// The body becomes dynamic 0.5 s after the first activation.
    engine::Task wait();
    void CompleteDelivery(engine::Collider& zone);
};

void RegisterDrivable();

} // namespace game
