/*
 * Registers the outline component with its colour and line width, so that scene files can set
 * them.
 */
#include "packages/outline/Outline.h"

#include "engine/core/TypeRegistry.h"

namespace packages::outline {

void RegisterOutlineTypes() {
    engine::TypeRegistry::Instance()
        .AddComponent<Outline, engine::Behaviour>("Outline")
        .Field("color", &Outline::color)
        .Field("width", &Outline::width);
}

} // namespace packages::outline
