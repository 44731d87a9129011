#include "engine/math/Random.h"

#include <cmath>
#include <random>

namespace engine {

namespace {

// Fixed so that a game that never seeds still plays the same way every run.
constexpr std::uint32_t kDefaultSeed = 0;

std::mt19937& Generator() {
    static std::mt19937 generator(kDefaultSeed);
    return generator;
}

std::uint32_t Next() { return static_cast<std::uint32_t>(Generator()()); }

// Top 24 bits over 2^24 - 1: evenly spaced floats with both 0 and 1 reachable.
float NextUnit() { return static_cast<float>(Next() >> 8) / 16777215.0f; }

} // namespace

void Random::Seed(std::uint32_t seed) { Generator().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Multiply-and-shift with rejection of the few low products that would favour some values;
    // written out so every standard library gives the same sequence.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    std::uint64_t product = static_cast<std::uint64_t>(Next()) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
        const std::uint32_t threshold = (0u - span) % span; // 2^32 mod span
        while (low < threshold) {
            product = static_cast<std::uint64_t>(Next()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(product >> 32));
}

float Random::Range(float min, float max) {
    // std::lerp is exact at both ends, so min and max themselves can come out; max < min also works.
    return std::lerp(min, max, NextUnit());
}

float Random::Value() { return NextUnit(); }

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        // Separate statements fix the draw order (argument order is unspecified).
        const float x = 2.0f * NextUnit() - 1.0f;
        const float y = 2.0f * NextUnit() - 1.0f;
        const float z = 2.0f * NextUnit() - 1.0f;
        const Vec3 p(x, y, z);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

} // namespace engine
