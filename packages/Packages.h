#pragma once

namespace packages {

/// Registers every package component type for scene files.
void RegisterPackageTypes();

} // namespace packages
