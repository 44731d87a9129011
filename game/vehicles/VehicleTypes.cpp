#include "game/vehicles/VehicleTypes.h"

#include "game/vehicles/Drivable.h"

namespace game {

void RegisterVehicleTypes() { RegisterDrivable(); }

} // namespace game
