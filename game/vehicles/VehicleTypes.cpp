#include "game/vehicles/VehicleTypes.h"

#include "game/vehicles/Drivable.h"
#include "game/vehicles/NewCarController.h"
#include "game/vehicles/NewCarUserControl.h"

namespace game {

void RegisterVehicleTypes() {
    RegisterDrivable();
    RegisterNewCarController();
    RegisterNewCarUserControl();
}

} // namespace game
