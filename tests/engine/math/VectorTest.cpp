/*
 * Checks the Vec3 and Color helpers of engine::math with tables of named cases. Vector results go
 * through Near, which accepts a small distance between actual and expected and prints both through
 * Show when it fails. Angles and colour channels are compared as plain floats, and one further
 * check asks for an exact landing where closeness is not enough.
 */
#include "engine/math/Math.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using engine::Color;
using engine::Vec3;
namespace math = engine::math;

std::string Show(const Vec3& v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-6f) {
    // A NaN component makes the length NaN and this comparison false, so such a result fails
    // rather than slipping through.
    if (glm::length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Show(actual) << " is not " << Show(expected);
}

// The 3-4-5 row works out as (3 * 4 + 4 * 3) / (5 * 5) = 0.96, whose arc cosine is 16.26 degrees.
// In the nearly parallel row the cosine is only 5e-7 below 1, where one float step shifts the
// angle by about 0.003 degrees. That is far more than the 1e-5 allowed, so a plain float arc
// cosine is too coarse.
TEST(VectorAngle, MeasuresDegreesBetweenDirections) {
    struct Case {
        const char* name;
        Vec3 a;
        Vec3 b;
        float expected;
        float tolerance;
    };
    // The zero limit applies to the product of the lengths: 1e-8 * 1e-8 = 1e-16 is below 1e-15 and
    // gives 0, while 1e-7 * 1e-7 = 1e-14 is above it and still gives 90.
    const Case cases[] = {
        {"perpendicular axes are 90 apart", {1, 0, 0}, {0, 1, 0}, 90, 1e-4f},
        {"opposite directions are 180 apart", {1, 0, 0}, {-1, 0, 0}, 180, 1e-4f},
        {"a diagonal is 45 from its axis", {1, 0, 0}, {1, 1, 0}, 45, 1e-4f},
        {"a 3-4-5 pair has cosine 0.96", {3, 4, 0}, {4, 3, 0}, 16.260205f, 1e-4f},
        {"parallel vectors of different length are 0 apart", {2, 0, 0}, {3, 0, 0}, 0, 1e-4f},
        {"nearly parallel vectors keep their small angle", {1, 0, 0}, {1, 0.001f, 0}, 0.0572958f, 1e-5f},
        {"a zero vector gives 0", {0, 0, 0}, {0, 1, 0}, 0, 0},
        {"lengths multiplying below 1e-15 give 0", {1e-8f, 0, 0}, {0, 1e-8f, 0}, 0, 0},
        {"tiny vectors above that limit still have an angle", {1e-7f, 0, 0}, {0, 1e-7f, 0}, 90, 1e-4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(math::Angle(c.a, c.b), c.expected, c.tolerance);
    }
}

// The limit is inclusive, so a length of exactly 0.00001 gives zero. In the huge row 1e30 squared
// is 1e60, past the float maximum of about 3.4e38, so the length cannot be found by squaring the
// components in float.
TEST(Normalized, GivesUnitLengthOrZeroForTinyVectors) {
    struct Case {
        const char* name;
        Vec3 input;
        Vec3 expected;
    };
    const Case cases[] = {
        {"a 3-4-5 vector", {3, 4, 0}, {0.6f, 0.8f, 0}},
        {"a negative axis", {0, -5, 0}, {0, -1, 0}},
        {"zero stays zero", {0, 0, 0}, {0, 0, 0}},
        {"a length of exactly 0.00001 counts as zero", {0.00001f, 0, 0}, {0, 0, 0}},
        {"twice that length is normalised", {0.00002f, 0, 0}, {1, 0, 0}},
        {"a huge vector does not overflow", {1e30f, 1e30f, 0}, {0.70710678f, 0.70710678f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Near(math::Normalized(c.input), c.expected));
    }
}

// The diagonal row has a distance of 5, so a step of 2.5 covers half of it and gives (1.5, 2, 0).
// When current equals target the distance is 0, and dividing by it for a direction would give NaN.
TEST(VectorMoveTowards, StepsAtMostMaxDeltaAndLandsExactly) {
    struct Case {
        const char* name;
        Vec3 current;
        Vec3 target;
        float maxDelta;
        Vec3 expected;
    };
    const Case cases[] = {
        {"a short step along an axis", {0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},
        {"a step along a diagonal keeps the direction", {0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2, 0}},
        {"a long step lands on the target", {1, 1, 1}, {2, 2, 2}, 20, {2, 2, 2}},
        {"a step equal to the distance lands on the target", {0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},
        {"already there stays there", {7, 8, 9}, {7, 8, 9}, 1, {7, 8, 9}},
        {"a negative step moves away", {0, 0, 0}, {10, 0, 0}, -1, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Near(math::MoveTowards(c.current, c.target, c.maxDelta), c.expected));
    }
    // Landing must be exact, not merely close, so callers can compare with ==.
    EXPECT_EQ(math::MoveTowards(Vec3(0.1f, 0.2f, 0.3f), Vec3(0.7f, 0.9f, 1.3f), 10), Vec3(0.7f, 0.9f, 1.3f));
}

TEST(VectorAndColorLerp, ClampT) {
    struct Case {
        const char* name;
        float t;
        Vec3 expected;
    };
    // Starting at the origin makes each expected vector simply t * b, with t first clamped to 0 to
    // 1.
    const Vec3 a(0, 0, 0), b(2, 4, 8);
    const Case cases[] = {
        {"halfway", 0.5f, {1, 2, 4}},
        {"a quarter", 0.25f, {0.5f, 1, 2}},
        {"t below zero stays at the start", -1, {0, 0, 0}},
        {"t above one stops at the end", 3, {2, 4, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Near(math::Lerp(a, b, c.t), c.expected));
    }

    struct ColorCase {
        const char* name;
        Color a;
        Color b;
        float t;
        Color expected;
    };
    // Black and white share an alpha of 1, so the first row cannot show alpha blending. The Clear
    // row can, as its alpha has to rise to 0.25 along with the other channels.
    const ColorCase colorCases[] = {
        {"black to white halfway is grey", Color::Black(), Color::White(), 0.5f, {0.5f, 0.5f, 0.5f, 1}},
        {"alpha blends too", Color::Clear(), Color::White(), 0.25f, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"t above one stops at the end",
         Color::Black(),
         {0.2f, 0.4f, 0.6f, 0.8f},
         2,
         {0.2f, 0.4f, 0.6f, 0.8f}},
        {"t below zero stays at the start",
         {0.2f, 0.4f, 0.6f, 0.8f},
         Color::White(),
         -2,
         {0.2f, 0.4f, 0.6f, 0.8f}},
    };
    for (const ColorCase& c : colorCases) {
        SCOPED_TRACE(c.name);
        const Color got = math::Lerp(c.a, c.b, c.t);
        EXPECT_FLOAT_EQ(got.r, c.expected.r);
        EXPECT_FLOAT_EQ(got.g, c.expected.g);
        EXPECT_FLOAT_EQ(got.b, c.expected.b);
        EXPECT_FLOAT_EQ(got.a, c.expected.a);
    }
}

} // namespace
