/*
 * Aims this object at the position of the selector's current vehicle, read anew each frame, so a
 * change of vehicle needs no call here. Without a selector or a vehicle the rotation stays as it
 * was.
 */
#include "game/vehicles/CameraLookAt.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "game/vehicles/SelectVehicle.h"

namespace game {

void CameraLookAt::OnFrame() {
    if (!selectVehicleScript || !selectVehicleScript->currentVehicle) return;
    GetTransform().LookAt(selectVehicleScript->currentVehicle->GetTransform().Position(), engine::math::kUp);
}

void RegisterCameraLookAt() {
    engine::TypeRegistry::Instance()
        .AddComponent<CameraLookAt, engine::Behaviour>("CameraLookAt")
        .Field("selectVehicleScript", &CameraLookAt::selectVehicleScript);
}

} // namespace game
