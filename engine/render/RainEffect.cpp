/*
 * Looks up the rain component that a world currently has enabled.
 */
#include "engine/render/RainEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

const RainEffect* RainEffect::Find(const World& world) { return world.FirstEnabled<RainEffect>(); }

} // namespace engine
