#pragma once
// Falling rain drawn over the picture while the component is enabled on an active object: thin
// slanted streaks in screen space, placed from the scene's scaled time so that the same frame
// always shows the same drops.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class World;

class RainEffect : public Behaviour {
public:
    /// Streaks on screen at once (0..2000).
    int drops = 500;
    /// Streak colour (alpha = opacity).
    Color color{0.78f, 0.82f, 0.9f, 0.55f};
    /// Fall speed (picture heights per second).
    float speed = 1.4f;
    /// Streak length (picture heights).
    float length = 0.05f;
    /// Sideways drift per unit of fall (wind).
    float slant = 0.15f;
    /// Darkening of the whole picture under the rain (0..1).
    float gloom = 0.15f;

    /// Most streaks drawn, whatever a scene asks for.
    static constexpr int kMaxDrops = 2000;

    /// The first enabled rain on an active object in `world`, or nullptr.
    static const RainEffect* Find(const World& world);
};

} // namespace engine
