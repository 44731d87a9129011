#pragma once
// The vehicle test rig's camera: turns each frame to face the selector's current vehicle, with
// the world's up as its up.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class SelectVehicle;

class CameraLookAt : public engine::Behaviour {
public:
    engine::Handle<SelectVehicle> selectVehicleScript;

protected:
    void OnFrame() override;
};

void RegisterCameraLookAt();

} // namespace game
