/*
 * Passes the player's axes to the vehicle model on the same object, once per physics step.
 */
#include "game/vehicles/NewCarUserControl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "game/vehicles/NewCarController.h"

namespace game {

void NewCarUserControl::OnCreate() {
    m_Car = GetGameObject().GetComponent<NewCarController>();
    if (!m_Car)
        engine::Log::Error("object '" + GetGameObject().Path() +
                           "', component NewCarUserControl: needs a NewCarController on the same object");
}

void NewCarUserControl::OnPhysicsStep() {
    // Skipping `Move` leaves the wheels' last torques and steer angles standing, as the model
    // clears none itself.
    if (!carStart || !m_Car) return;
    const float h = engine::Input::GetAxis("Horizontal");
    const float v = engine::Input::GetAxis("Vertical");
    const float handbrake = engine::Input::GetAxis("Jump");
    // `Move` clamps the two `v` arguments to opposite ranges: 0.6 gives throttle 0.6 and no brake,
    // -0.6 gives no throttle and brake 0.6.
    m_Car->Move(h, v, v, handbrake);
}

void RegisterNewCarUserControl() {
    engine::TypeRegistry::Instance()
        .AddComponent<NewCarUserControl, engine::Behaviour>("NewCarUserControl")
        .Field("carStart", &NewCarUserControl::carStart);
}

} // namespace game
