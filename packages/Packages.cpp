#include "packages/Packages.h"

namespace packages {

void RegisterPackageTypes() {}

} // namespace packages
