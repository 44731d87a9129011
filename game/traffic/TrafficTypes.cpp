/*
 * Chains the registration functions of the traffic and pedestrian sources, so a caller needs only
 * this one function.
 */
#include "game/traffic/TrafficTypes.h"

#include "game/traffic/CameraVisiblityChecker.h"
#include "game/traffic/InspectorTools.h"
#include "game/traffic/NPC.h"
#include "game/traffic/Vehicle.h"

namespace game {

void RegisterTrafficTypes() {
    RegisterInspectorTools();
    RegisterVehicleAndSensor();
    RegisterPedestrians();
    RegisterCameraVisiblityChecker();
}

} // namespace game
