#pragma once

namespace packages::car_physics {

/// Registers the package's enumeration and components for scene files.
void RegisterCarPhysicsTypes();

} // namespace packages::car_physics
