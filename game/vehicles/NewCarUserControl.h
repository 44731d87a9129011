#pragma once
// The vehicle model's input: each physics step, while `carStart` is on, the touch-input
// facade's smoothed "Horizontal" steers, "Vertical" is both throttle and brake (pulling back
// brakes, then reverses) and "Jump" is the handbrake. Only the scenes set `carStart`.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class NewCarController;

class NewCarUserControl : public engine::Behaviour {
public:
    /// Input is passed on only while this is on (default off; set by the scenes).
    bool carStart = false;

protected:
    /// Finds the model on the same object; without one, logs an error and does nothing.
    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    engine::Handle<NewCarController> m_Car;
};

void RegisterNewCarUserControl();

} // namespace game
