#include "packages/Packages.h"

#include "packages/minimap/Minimap.h"
#include "packages/outline/Outline.h"

namespace packages {

void RegisterPackageTypes() {
    minimap::RegisterMinimapTypes();
    outline::RegisterOutlineTypes();
}

} // namespace packages
