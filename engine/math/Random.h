#pragma once
// The engine's random numbers: one seedable generator for the whole game (main thread only).

#include <cstdint>

#include "engine/math/Math.h"

namespace engine {

class Random {
public:
    /// Restarts the sequence; the same seed gives the same numbers on every run.
    static void Seed(std::uint32_t seed);
    /// Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// Uniform float in the closed range [min, max].
    static float Range(float min, float max);
    /// Uniform float in [0, 1].
    static float Value();
    /// Uniform point inside the unit sphere (length <= 1).
    static Vec3 InsideUnitSphere();
};

} // namespace engine
