#pragma once
// Draws the scene's rain (engine/render/RainEffect.h) over the 3D picture, under the HUD.
// Private to the window module.

#include "engine/math/Math.h"

struct ImDrawList;

namespace engine {

class World;

namespace window_detail {

/// Streaks and gloom of the first enabled rain in `world`; nothing when there is none.
/// Returns the number of streaks drawn.
int DrawRain(ImDrawList* dl, const World& world, const Vec2& size);

} // namespace window_detail
} // namespace engine
