/*
 * Checks the scalar helpers of engine::math against tables of worked values. Most tests hold a
 * local array of named cases and run each through the function, with SCOPED_TRACE adding the
 * case's name to a failure. EXPECT_FLOAT_EQ allows four float steps, EXPECT_EQ allows none, and
 * the smoothing tests use EXPECT_NEAR. Those smoothing tests also carry a velocity variable from
 * call to call, because the function reads it and writes it back.
 */
#include "engine/math/Math.h"

#include <climits>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

namespace math = engine::math;

// Every row runs through both forms, which differ only when t leaves 0 to 1: from 0 to 10, t = 2
// gives 10 clamped and 20 unclamped, and t = -0.5 gives 0 and -5.
TEST(ScalarLerp, ClampsTAndHitsTheEndsExactly) {
    struct Case {
        const char* name;
        float a, b, t;
        float clamped;
        float unclamped;
    };
    const Case cases[] = {
        {"a quarter of the way", 0, 10, 0.25f, 2.5f, 2.5f},
        {"counting down", 10, 0, 0.25f, 7.5f, 7.5f},
        {"past the end", 0, 10, 2, 10, 20},
        {"before the start", 0, 10, -0.5f, 0, -5},
        {"t of one gives b exactly", 0.1f, 0.7f, 1, 0.7f, 0.7f},
        {"t of zero gives a exactly", 0.1f, 0.7f, 0, 0.1f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(math::Lerp(c.a, c.b, c.t), c.clamped);
        EXPECT_FLOAT_EQ(math::LerpUnclamped(c.a, c.b, c.t), c.unclamped);
    }
    // Exact equality, unlike the loop above. Computing a + (b - a) * t can miss b in the last bit
    // even at t = 1, and EXPECT_FLOAT_EQ would let that pass.
    EXPECT_EQ(math::Lerp(0.1f, 0.7f, 1), 0.7f);
}

TEST(Clamp, KeepsValuesInsideTheRange) {
    struct Case {
        const char* name;
        float v, lo, hi, expected;
    };
    const Case cases[] = {
        {"inside is unchanged", 5, 0, 10, 5},
        {"below rises to lo", -1, 0, 10, 0},
        {"above drops to hi", 11, 0, 10, 10},
        {"on the edge is unchanged", 10, 0, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(math::Clamp(c.v, c.lo, c.hi), c.expected);
        // The same rows serve for int arguments. All their values are whole numbers, so the casts
        // lose nothing; a row with a fraction would change its meaning here.
        EXPECT_EQ(math::Clamp(static_cast<int>(c.v), static_cast<int>(c.lo), static_cast<int>(c.hi)),
                  static_cast<int>(c.expected));
    }
    EXPECT_EQ(math::Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(math::Clamp01(0.3f), 0.3f);
    EXPECT_EQ(math::Clamp01(1.5f), 1.0f);
}

// The fraction is (v - a) / (b - a), so the reversed range gives (2.5 - 10) / (0 - 10) = 0.75.
// With a == b that division would be 0 / 0 or 7 / 0, and clamping the infinite second one would
// give 1. Expecting 0 for both rows means an empty range has to be caught before dividing.
TEST(InverseLerp, FindsTheClampedFraction) {
    struct Case {
        const char* name;
        float a, b, v, expected;
    };
    const Case cases[] = {
        {"the middle is a half", 0, 10, 5, 0.5f},
        {"a reversed range counts from a", 10, 0, 2.5f, 0.75f},
        {"below the range clamps to 0", 0, 10, -5, 0},
        {"above the range clamps to 1", 0, 10, 15, 1},
        {"an empty range gives 0 at its point", 3, 3, 3, 0},
        {"an empty range gives 0 elsewhere", 3, 3, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(math::InverseLerp(c.a, c.b, c.v), c.expected);
    }
}

// Negative values wrap upward, unlike std::fmod, which keeps the sign: -10 over 360 gives -10 +
// 360 = 350, not -10. Zero and negative lengths have no range to wrap into and give 0.
TEST(Repeat, WrapsIntoTheLength) {
    struct Case {
        const char* name;
        float v, length, expected;
    };
    const Case cases[] = {
        {"past one length", 370, 360, 10},          {"just below zero", -10, 360, 350},
        {"two whole lengths give 0", 720, 360, 0},  {"exactly one length gives 0", 360, 360, 0},
        {"minus one length gives 0", -360, 360, 0}, {"zero stays zero", 0, 360, 0},
        {"a fractional length", 5.5f, 2, 1.5f},     {"a negative fraction", -0.5f, 2, 1.5f},
        {"a zero length gives 0", 3, 0, 0},         {"a negative length gives 0", 3, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(math::Repeat(c.v, c.length), c.expected);
    }
    // Rounding may land on the length itself, but never outside [0, length].
    const float tiny = math::Repeat(-1e-8f, 360);
    // Floats just below 360 are about 3e-5 apart, so 360 - 1e-8 rounds to 360 itself. That is why
    // the upper bound is inclusive here.
    EXPECT_GE(tiny, 0.0f);
    EXPECT_LE(tiny, 360.0f);
}

// The expected values are target - current wrapped into (-180, 180]. From 10 to 350 the difference
// 340 becomes -20, and 181 becomes -179. Exactly half a turn comes out as +180 from either side,
// so swapping the arguments flips the sign except there.
TEST(DeltaAngle, GivesTheShortestSignedTurn) {
    struct Case {
        const char* name;
        float current, target, expected;
    };
    const Case cases[] = {
        {"back across zero", 10, 350, -20},
        {"forward across zero", 350, 10, 20},
        {"a half turn is +180", 0, 180, 180},
        {"a half turn back is also +180", 180, 0, 180},
        {"minus a half turn is +180", 0, -180, 180},
        {"just past a half turn goes the other way", 0, 181, -179},
        {"just short of a half turn", 0, 179.5f, 179.5f},
        {"whole turns are ignored", 1080, 10, 10},
        {"a turn and a half is a half turn", 0, 540, 180},
        {"a full turn apart is 0", 90, -270, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(math::DeltaAngle(c.current, c.target), c.expected);
    }
}

// The tolerance grows with the values: 0.5 passes near a million, while 0.00001 already fails near
// 1. Next to zero a relative tolerance shrinks to nothing, so a tiny absolute one takes over,
// which accepts 1.4e-45 and rejects 1e-40.
TEST(Approximately, AllowsRelativeAndTinyAbsoluteError) {
    struct Case {
        const char* name;
        float a, b;
        bool expected;
    };
    const Case cases[] = {
        {"equal values", 1, 1, true},
        {"two zeros", 0, 0, true},
        {"one float step apart near 1", 1, 1.00000012f, true},
        {"ten millionths apart near 1", 1, 1.00001f, false},
        {"half a unit apart near a million", 1e6f, 1e6f + 0.5f, true},
        {"two units apart near a million", 1e6f, 1e6f + 2, false},
        {"the smallest denormal is near zero", 0, 1.401298e-45f, true},
        {"a small normal is not near zero", 0, 1e-40f, false},
        {"opposite signs", -1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(math::Approximately(c.a, c.b), c.expected);
        // Swapped arguments must agree, so the tolerance may not depend on only one of the two
        // values.
        EXPECT_EQ(math::Approximately(c.b, c.a), c.expected);
    }
}

// Two rows rule out adding 0.5 and flooring in float: 0.49999997 + 0.5 rounds to 1, and 8388609 +
// 0.5 rounds to 8388610. Converting an out-of-range float or a NaN to int is undefined in C++, so
// the last three rows need handling before the cast.
TEST(RoundToInt, RoundsHalvesToEven) {
    struct Case {
        const char* name;
        float v;
        int expected;
    };
    const Case cases[] = {
        {"a half rounds down to 0", 0.5f, 0},
        {"one and a half rounds up to 2", 1.5f, 2},
        {"two and a half rounds down to 2", 2.5f, 2},
        {"minus a half rounds to 0", -0.5f, 0},
        {"minus one and a half rounds to -2", -1.5f, -2},
        {"minus two and a half rounds to -2", -2.5f, -2},
        {"12.5 rounds to 12", 12.5f, 12},
        {"37.5 rounds to 38", 37.5f, 38},
        {"62.5 rounds to 62", 62.5f, 62},
        {"just below a half rounds down", 0.49999997f, 0},
        {"just above a half rounds up", 0.50000006f, 1},
        {"a plain fraction rounds to nearest", 3.7f, 4},
        {"a negative fraction rounds to nearest", -3.7f, -4},
        {"an odd integer above 2^23 is kept", 8388609.0f, 8388609},
        {"zero", 0, 0},
        {"too large saturates", 1e10f, INT_MAX},
        {"too small saturates", -1e10f, INT_MIN},
        {"not a number gives 0", std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(math::RoundToInt(c.v), c.expected);
    }
}

// The comparison is exact, so a step that reaches the target must return the target itself. A
// negative maxDelta moves away from it, but at zero distance there is no direction to move in, and
// the value stays.
TEST(ScalarMoveTowards, StepsAtMostMaxDelta) {
    struct Case {
        const char* name;
        float current, target, maxDelta, expected;
    };
    const Case cases[] = {
        {"a short step up", 0, 10, 3, 3},
        {"a short step down", 10, 0, 3, 7},
        {"a long step lands on the target", 0, 10, 20, 10},
        {"a step equal to the distance lands on the target", 0.25f, 0.75f, 0.5f, 0.75f},
        {"already there stays there", 5, 5, 1, 5},
        {"a negative step moves away", 0, 10, -2, -2},
        {"a negative step when already there stays put", 5, 5, -1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(math::MoveTowards(c.current, c.target, c.maxDelta), c.expected);
    }
}

// First row traced: omega = 2 / smoothTime = 2, x = omega * deltaTime = 0.2, and the offset from
// the target is -10. The step term is (0 + 2 * -10) * 0.1 = -2, so the velocity is (0 - 2 * -2) *
// 0.8189472 = 3.27579 and the value 10 + (-10 - 2) * 0.8189472 = 0.17263. In the overshoot row the
// formula alone would give about 18.2, so the result is held at 10 and the velocity cleared.
TEST(SmoothDamp, OneStepFollowsTheSpringFormula) {
    struct Case {
        const char* name;
        float current, target, velocity, smoothTime, deltaTime;
        float expected, expectedVelocity;
    };
    const Case cases[] = {
        // omega 2, x 0.2, decay 1 / 1.22108 = 0.8189472
        {"from rest toward a higher target", 0, 10, 0, 1, 0.1f, 0.1726341f, 3.2757886f},
        // omega 4, x 0.4, decay 1 / 1.49184 = 0.6703132
        {"moving the wrong way toward a lower target", 5, 0, -2, 0.5f, 0.1f, 4.5581296f, -6.1668812f},
        // smooth time raised to 0.0001: omega 20000, decay 1.1418952e-7
        {"a zero smooth time is raised to the minimum", 0, 10, 0, 0, 1.0f / 60, 9.9996182f, 7.6126344f},
        {"an overshoot stops on the target", 9.99f, 10, 100, 1, 0.1f, 10, 0},
        {"a zero time step changes nothing", 3, 10, 7, 1, 0, 3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SmoothDamp changes this in place, so it works on a copy and the case stays const.
        float velocity = c.velocity;
        EXPECT_NEAR(math::SmoothDamp(c.current, c.target, velocity, c.smoothTime, c.deltaTime), c.expected,
                    2e-5f);
        EXPECT_NEAR(velocity, c.expectedVelocity, 2e-4f);
    }
}

TEST(SmoothDamp, ConvergesWithoutOvershootOverManyFrames) {
    struct Case {
        const char* name;
        float from, to, smoothTime;
    };
    const Case cases[] = {
        {"rising with a short smooth time", 0, 10, 0.3f},
        {"falling with a short smooth time", 10, -5, 0.3f},
        {"rising with a long smooth time", 0, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Multiplying by the direction lets one pair of checks serve rising and falling cases.
        // Falling from 10 to 9.9 gives -0.1 * -1 = 0.1, which counts as forward.
        const float direction = c.to > c.from ? 1.0f : -1.0f;
        float value = c.from, velocity = 0;
        // 1200 frames of 1/60 s are 20 s, ten times the longest smooth time in the table. Velocity
        // lives outside this loop because resetting it would restart every frame from rest.
        for (int frame = 0; frame < 1200; ++frame) {
            const float next = math::SmoothDamp(value, c.to, velocity, c.smoothTime, 1.0f / 60);
            ASSERT_GE((next - value) * direction, 0.0f) << "frame " << frame << " moved backwards";
            ASSERT_LE((next - c.to) * direction, 0.0f) << "frame " << frame << " overshot";
            value = next;
        }
        EXPECT_NEAR(value, c.to, 1e-3f);
    }
}

TEST(SmoothDamp, LongerSmoothTimeMovesLessPerFrame) {
    // Only the early frames: later the quick one is nearly there and slows below the slow one.
    float quick = 0, quickVelocity = 0, slow = 0, slowVelocity = 0;
    for (int frame = 0; frame < 10; ++frame) {
        const float quickNext = math::SmoothDamp(quick, 10, quickVelocity, 0.2f, 1.0f / 60);
        const float slowNext = math::SmoothDamp(slow, 10, slowVelocity, 2, 1.0f / 60);
        ASSERT_LT(slowNext - slow, quickNext - quick) << "frame " << frame;
        // Both values advance only after the comparison, which needs the old ones to measure this
        // frame's steps.
        quick = quickNext;
        slow = slowNext;
    }
    EXPECT_GT(slow, 0.0f);
    EXPECT_LT(slow, quick);
}

// The result is not wrapped: the value heads for from plus the shortest turn. From 350 to 10 that
// is 350 + 20 = 370, and for a target of 750 it is 0 + 30 = 30.
TEST(SmoothDampAngle, TakesTheShorterWayRound) {
    struct Case {
        const char* name;
        float from, to, end;
    };
    const Case cases[] = {
        {"350 to 10 rises through 360", 350, 10, 370},
        {"10 to 350 falls through 0", 10, 350, -10},
        {"a target whole turns away stops at its nearest copy", 0, 750, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken from end, not to: in the first row the target 10 is below 350, yet the value must
        // rise.
        const float direction = c.end > c.from ? 1.0f : -1.0f;
        float value = c.from, velocity = 0;
        for (int frame = 0; frame < 600; ++frame) {
            const float next = math::SmoothDampAngle(value, c.to, velocity, 0.3f, 1.0f / 60);
            ASSERT_GE((next - value) * direction, 0.0f) << "frame " << frame << " turned the long way";
            ASSERT_LE((next - c.end) * direction, 0.0f) << "frame " << frame << " overshot";
            value = next;
        }
        EXPECT_NEAR(value, c.end, 1e-3f);
    }
}

} // namespace
