/*
 * Checks the engine's random numbers in two ways: exact values and repeated sequences for known
 * seeds, and the bounds and spread of many draws. The generator is shared static state, so each
 * test seeds it before drawing; that makes the statistical checks give the same result on every
 * run and in any test order. Adding or reordering draws inside a test changes all the numbers that
 * follow.
 */
#include "engine/math/Random.h"

#include <climits>
#include <map>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::Random;
using engine::Vec3;

// Each call uses up exactly one generator output, so the four checks depend on their order. For
// the first, 2357136044 / 2^32 is about 0.549, and ten times that rounds down to 5.
TEST(Random, SeedZeroGivesTheSameNumbersOnEveryStandardLibrary) {
    // The 32-bit generator outputs for seed 0 start 2357136044, 2546248239, 3071714933, 3626093760.
    Random::Seed(0);
    EXPECT_EQ(Random::Range(0, 10), 5);              // 2357136044 * 10 >> 32
    EXPECT_NEAR(Random::Value(), 0.5928446f, 1e-7f); // (2546248239 >> 8) / (2^24 - 1)
    EXPECT_EQ(Random::Range(0, 10), 7);              // 3071714933 * 10 >> 32
    EXPECT_EQ(Random::Range(-5, 5), 3);              // -5 + (3626093760 * 10 >> 32)
}

TEST(Random, SameSeedRepeatsTheSequence) {
    // Seeds and then mixes the four kinds of draw, so a kind that kept state across a reseed would
    // break the comparison.
    const auto draw = [](std::uint32_t seed) {
        Random::Seed(seed);
        std::vector<float> values;
        for (int i = 0; i < 100; ++i) {
            // Whole numbers below 1000 are exact in a float, so the cast hides no difference.
            values.push_back(static_cast<float>(Random::Range(0, 1000)));
            values.push_back(Random::Value());
            values.push_back(Random::Range(-5.0f, 5.0f));
            const Vec3 p = Random::InsideUnitSphere();
            values.insert(values.end(), {p.x, p.y, p.z});
        }
        return values;
    };
    const std::vector<float> first = draw(1234);
    EXPECT_EQ(draw(1234), first);
    EXPECT_NE(draw(1235), first);
}

TEST(Random, IntegerRangeIsHalfOpenAndEven) {
    struct Case {
        const char* name;
        int min, max;
        int lowest, highest; // allowed results, inclusive
        bool everyValue;     // small ranges: each value must come up about equally often
    };
    const Case cases[] = {
        {"0 to 4 gives 0..3 and never 4", 0, 4, 0, 3, true},
        {"a negative range", -3, -1, -3, -2, true},
        {"an empty range gives its minimum", 5, 5, 5, 5, true},
        {"a reversed range gives its minimum", 7, 3, 7, 7, true},
        {"the top of the int range does not overflow", INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX - 1, true},
        {"the whole int range", INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1, false},
    };
    constexpr int kDraws = 10000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Random::Seed(7);
        std::map<int, int> counts;
        for (int i = 0; i < kDraws; ++i) {
            const int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.lowest);
            ASSERT_LE(v, c.highest);
            ++counts[v];
        }
        if (c.everyValue) {
            const long long values = static_cast<long long>(c.highest) - c.lowest + 1;
            // A value that never came up has no entry in the map, so the loop below could not
            // notice it; the size check does.
            ASSERT_EQ(static_cast<long long>(counts.size()), values);
            // For 0 to 4 there are 4 values, so each is expected 2500 times, give or take 250.
            const double expected = static_cast<double>(kDraws) / values;
            for (const auto& [value, count] : counts) {
                EXPECT_NEAR(count, expected, expected * 0.1) << "value " << value;
            }
        } else {
            // The whole int range is too wide to count each value. The map is sorted, so its first
            // and last keys are the extremes drawn, and they must lie on both sides of zero.
            EXPECT_LT(counts.begin()->first, 0);
            EXPECT_GT(counts.rbegin()->first, 0);
        }
    }
}

TEST(Random, FloatRangeIsClosed) {
    struct Case {
        const char* name;
        float min, max;
        float lowest, highest;
    };
    const Case cases[] = {
        {"2 to 3", 2, 3, 2, 3},
        {"around zero", -1, 1, -1, 1},
        {"an empty range gives its value", 5, 5, 5, 5},
        {"a reversed range stays between its ends", 3, 2, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Random::Seed(11);
        double sum = 0;
        for (int i = 0; i < 10000; ++i) {
            const float v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.lowest);
            ASSERT_LE(v, c.highest);
            sum += v;
        }
        // The mean may be off by 2% of the width: 2.5 ± 0.02 for 2 to 3. The 1e-9 keeps the
        // tolerance above zero for the empty range.
        EXPECT_NEAR(sum / 10000, (c.lowest + c.highest) / 2.0, 0.02 * (c.highest - c.lowest) + 1e-9);
    }
}

TEST(Random, ValueIsUniformInZeroToOne) {
    Random::Seed(3);
    int belowQuarter = 0;
    for (int i = 0; i < 10000; ++i) {
        const float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        if (v < 0.25f) ++belowQuarter;
    }
    // A quarter of 10000 draws is 2500. The standard deviation is about 43, so 250 leaves wide
    // room.
    EXPECT_NEAR(belowQuarter, 2500, 250);
}

TEST(Random, InsideUnitSphereFillsTheBallEvenly) {
    Random::Seed(5);
    int octants[8] = {};
    int innerHalf = 0;
    constexpr int kDraws = 10000;
    for (int i = 0; i < kDraws; ++i) {
        const Vec3 p = Random::InsideUnitSphere();
        ASSERT_LE(glm::length(p), 1.0f);
        // Packs the three signs into an index from 0 to 7: a point with negative x and z and
        // positive y lands in 1 + 4 = 5.
        ++octants[(p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0) + (p.z < 0 ? 4 : 0)];
        if (glm::length(p) < 0.5f) ++innerHalf;
    }
    for (int octant = 0; octant < 8; ++octant)
        EXPECT_NEAR(octants[octant], kDraws / 8, 250) << octant;
    // A uniform ball has 1/8 of its volume within half the radius.
    EXPECT_NEAR(innerHalf, kDraws / 8, 250);
}

} // namespace
