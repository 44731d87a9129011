/*
 * Gathers the registration of the vehicle components into one call, so that a caller need not know
 * the single types. Each component brings its own register function, which names the type and its
 * fields to the type registry; a new one must be added to this list.
 */
#include "game/vehicles/VehicleTypes.h"

#include "game/vehicles/CameraLookAt.h"
#include "game/vehicles/Drivable.h"
#include "game/vehicles/ForkCam.h"
#include "game/vehicles/ForkController.h"
#include "game/vehicles/NewCarController.h"
#include "game/vehicles/NewCarUserControl.h"
#include "game/vehicles/Reset.h"
#include "game/vehicles/SelectVehicle.h"
#include "game/vehicles/TelehandlerForkliftController.h"
#include "game/vehicles/VehicleBackDoors.h"
#include "game/vehicles/kinematicHinge.h"

namespace game {

void RegisterVehicleTypes() {
    RegisterDrivable();
    RegisterNewCarController();
    RegisterNewCarUserControl();
    RegisterForkController();
    RegisterTelehandlerForkliftController();
    RegisterKinematicHinge();
    RegisterVehicleBackDoors();
    RegisterForkCam();
    RegisterSelectVehicle();
    RegisterCameraLookAt();
    RegisterReset();
}

} // namespace game
