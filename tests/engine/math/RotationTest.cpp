/*
 * Checks the engine's rotation functions against tables of named cases, in degrees, with +x right,
 * +y up and +z forward. The helpers at the top compare rotations by the angle between them, not by
 * components, because a quaternion and its negation turn things the same way; they return
 * assertion results so that a failure prints both values. Many expected rotations are built with
 * math::Euler, so the later tests lean on the first one, which checks Euler against plain vectors.
 * If that test fails, look there first.
 */
#include "engine/math/Math.h"

#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using engine::Quat;
using engine::Vec3;
namespace math = engine::math;

std::string Show(const Vec3& v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

// Prints w first, then x, y and z.
std::string Show(const Quat& q) {
    std::ostringstream out;
    out << "(w " << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ")";
    return out.str();
}

// Angle of the rotation taking a to b (degrees), via atan2 so small angles stay precise.
double DegreesBetween(const Quat& a, const Quat& b) {
    // The conjugate undoes a, so r is the turn left over on the way to b. It is worked out in
    // double to keep rounding below the tolerances used here.
    const glm::dquat r = glm::conjugate(glm::dquat(a.w, a.x, a.y, a.z)) * glm::dquat(b.w, b.x, b.y, b.z);
    // For a unit quaternion this length is the sine of half the angle, and w is the cosine.
    const double vector = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // Taking the absolute value of w makes a quaternion and its negation equal and keeps the
    // result within 0 to 180. For identity against a yaw of 90, both arguments are about 0.707, so
    // atan2 gives 45 degrees, doubled to 90. A common scale factor cancels out in atan2.
    return 2.0 * std::atan2(vector, std::abs(r.w)) * 180.0 / 3.14159265358979323846;
}

::testing::AssertionResult SameRotation(const Quat& actual, const Quat& expected, double degrees = 1e-3) {
    const double off = DegreesBetween(actual, expected);
    if (off <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << Show(actual) << " is " << off << " degrees from " << Show(expected);
}

::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    if (glm::length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Show(actual) << " is not " << Show(expected);
}

// Per-component angle distance, treating 0 and 360 as the same.
::testing::AssertionResult SameAngles(const Vec3& actual, const Vec3& expected, float tolerance = 1e-3f) {
    for (int i = 0; i < 3; ++i) {
        // Takes the shorter way round the circle: 359.9995 against 0 gives a difference of 0.0005,
        // not nearly 360.
        const double diff = std::fmod(std::abs(static_cast<double>(actual[i]) - expected[i]), 360.0);
        if (std::min(diff, 360.0 - diff) > tolerance)
            return ::testing::AssertionFailure() << Show(actual) << " is not " << Show(expected);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InReadBackRange(const Vec3& e) {
    // Pitch covers only the half circle from 270 through 0 to 90, since steeper pitches are
    // expressed by turning yaw and roll. 360 itself is refused on each axis, so a tiny negative
    // angle that rounds up to 360 when wrapped fails.
    const bool xOk = (e.x >= 0 && e.x <= 90) || (e.x >= 270 && e.x < 360);
    const bool yOk = e.y >= 0 && e.y < 360;
    const bool zOk = e.z >= 0 && e.z < 360;
    if (xOk && yOk && zOk) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Show(e) << " is outside the read-back ranges";
}

using engine::math::kForward;
using engine::math::kRight;
using engine::math::kUp;

TEST(Euler, TurnsVectorsWithTheEngineAxesAndOrder) {
    struct Case {
        const char* name;
        Vec3 degrees;
        Vec3 input;
        Vec3 expected;
    };
    // The last three cases fix the order as roll, pitch, yaw. Forward pitched by 30 is (0, -0.5,
    // 0.866), and a yaw of 45 then splits 0.866 into 0.612 on x and on z. Rolling right by 90
    // gives up, which a pitch of 90 tips onto +z; pitching first would leave right alone and end
    // at +y.
    const Case cases[] = {
        {"yaw of 90 turns forward to the right", {0, 90, 0}, kForward, {1, 0, 0}},
        {"yaw of -90 turns forward to the left", {0, -90, 0}, kForward, {-1, 0, 0}},
        {"yaw leaves up alone", {0, 90, 0}, kUp, kUp},
        {"pitch of 90 tilts the nose down", {90, 0, 0}, kForward, {0, -1, 0}},
        {"roll of 90 lifts the right side up", {0, 0, 90}, kRight, {0, 1, 0}},
        {"pitch is applied before yaw", {30, 45, 0}, kForward, {0.6123724f, -0.5f, 0.6123724f}},
        {"roll is applied before pitch", {90, 0, 90}, kRight, {0, 0, 1}},
        {"roll is applied before yaw", {0, 90, 90}, kRight, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Quat q = math::Euler(c.degrees);
        EXPECT_TRUE(Near(q * c.input, c.expected));
        // The overload taking three floats must match the vector one with zero tolerance. That can
        // be met because products of floats are exact in double, so for equal quaternions the
        // vector part cancels to exactly 0.
        EXPECT_TRUE(SameRotation(math::Euler(c.degrees.x, c.degrees.y, c.degrees.z), q, 0));
    }
}

TEST(AngleAxis, TurnsAboutAnyAxis) {
    struct Case {
        const char* name;
        float degrees;
        Vec3 axis;
        Vec3 input;
        Vec3 expected;
    };
    // The axis need not have unit length, and a zero axis, which cannot be normalised, must give
    // no rotation instead of NaN.
    const Case cases[] = {
        {"a long up axis works like a unit one", 90, {0, 2, 0}, kForward, {1, 0, 0}},
        {"a turn about right tilts the nose down", 90, {1, 0, 0}, kForward, {0, -1, 0}},
        {"a negative turn about forward dips the right side", -90, {0, 0, 1}, kRight, {0, -1, 0}},
        {"a third of a turn about the diagonal cycles the axes", 120, {1, 1, 1}, kRight, {0, 1, 0}},
        {"zero degrees changes nothing", 0, {0, 1, 0}, {1, 2, 3}, {1, 2, 3}},
        {"a zero axis gives no rotation", 90, {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Near(math::AngleAxis(c.degrees, c.axis) * c.input, c.expected));
    }
}

TEST(ToEuler, ReadsBackInTheEngineRangesAndRebuildsTheSameRotation) {
    struct Case {
        const char* name;
        Vec3 built;
        Vec3 expected;
        float scale = 1;
    };
    // Past 90 the pitch folds back and the other two angles gain 180: {100, 30, 40} reads as {180
    // - 100, 30 + 180, 40 + 180}. At straight down or up, yaw and roll turn about the same axis,
    // so roll reads 0 and yaw takes both: 30 - 20 = 10 looking down, 30 + 20 = 50 looking up.
    const Case cases[] = {
        {"no rotation reads zero", {0, 0, 0}, {0, 0, 0}},
        {"all three axes read back as given", {30, 45, 60}, {30, 45, 60}},
        {"a slight nose-up pitch stays as is", {350, 10, 0}, {350, 10, 0}},
        {"a negative pitch wraps into 270..360", {-10, 0, 0}, {350, 0, 0}},
        {"a negative yaw wraps into 0..360", {0, -90, 0}, {0, 270, 0}},
        {"a negative roll wraps into 0..360", {0, 0, -30}, {0, 0, 330}},
        {"a yaw past a full turn wraps", {45, 400, 0}, {45, 40, 0}},
        {"a full turn of yaw reads zero", {0, 360, 0}, {0, 0, 0}},
        {"a half turn of yaw stays on yaw", {0, 180, 0}, {0, 180, 0}},
        {"pitch past 90 flips yaw and roll", {100, 0, 0}, {80, 180, 180}},
        {"pitch past 90 with yaw and roll", {100, 30, 40}, {80, 210, 220}},
        {"pitch past -90 flips yaw and roll", {-100, 0, 0}, {280, 180, 180}},
        {"straight down with yaw keeps roll at zero", {90, 30, 0}, {90, 30, 0}},
        {"straight down folds roll into yaw", {90, 30, 20}, {90, 10, 0}},
        {"straight up folds roll into yaw the other way", {-90, 30, 20}, {270, 50, 0}},
        {"straight up alone", {270, 0, 0}, {270, 0, 0}},
        {"an unnormalised quaternion reads the same angles", {30, 45, 60}, {30, 45, 60}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scaling multiplies the four components, not the angle, so it only makes the quaternion
        // non-unit. The rebuilt rotation below is compared with the unscaled one.
        const Quat q = math::Euler(c.built) * c.scale;
        const Vec3 read = math::ToEuler(q);
        EXPECT_TRUE(InReadBackRange(read));
        EXPECT_TRUE(SameAngles(read, c.expected));
        EXPECT_TRUE(SameRotation(math::Euler(read), math::Euler(c.built)));
    }
}

TEST(ToEuler, EveryRotationOnAGridRoundTrips) {
    // The values at 89.99 and 90.01 sit just beside the pole, where yaw and roll are hardest to
    // tell apart. The grid gives 12 * 8 * 8 = 768 rotations.
    const float pitches[] = {-180, -135, -90, -89.99f, -45, 0, 30, 89.99f, 90, 90.01f, 135, 180};
    const float turns[] = {-180, -90, -30, 0, 45, 90, 170, 270};
    for (float x : pitches)
        for (float y : turns)
            for (float z : turns) {
                SCOPED_TRACE(Show(Vec3(x, y, z)));
                const Quat q = math::Euler(x, y, z);
                const Vec3 read = math::ToEuler(q);
                ASSERT_TRUE(InReadBackRange(read));
                // Compares rotations, not angles, since different angles can describe one
                // rotation, as {100, 30, 40} and {80, 210, 220} do.
                ASSERT_TRUE(SameRotation(math::Euler(read), q));
            }
}

TEST(ToEuler, DoorSwungOneDegreeAtATimeReadsItsYaw) {
    // Accumulated float products, as a game would build them frame by frame.
    Quat door = math::kIdentity;
    for (int step = 1; step <= 180; ++step) {
        // Each product adds a little rounding error that is never corrected, hence the wider
        // tolerance of 0.01 below. Pitch and roll must stay at 0 all the way to 180, where the
        // half turn could also be written as a pitch and a roll of 180.
        door = math::AngleAxis(1, kUp) * door;
        SCOPED_TRACE(step);
        ASSERT_TRUE(SameAngles(math::ToEuler(door), Vec3(0, static_cast<float>(step), 0), 0.01f));
    }
}

TEST(LookRotation, FacesForwardWithUpAsCloseAsPossible) {
    struct Case {
        const char* name;
        Vec3 forward;
        Vec3 up;
        Vec3 expectedEuler;
    };
    // Only the part of up at right angles to forward counts, so (0, 1, 1) with forward +z acts as
    // (0, 1, 0). A forward of length 1e-6 is treated as zero; normalised, it would have given a
    // yaw of 90.
    const Case cases[] = {
        {"forward along +z with up +y is no rotation", {0, 0, 1}, {0, 1, 0}, {0, 0, 0}},
        {"forward along +x is a quarter turn right", {1, 0, 0}, {0, 1, 0}, {0, 90, 0}},
        {"forward along -z turns round and keeps up", {0, 0, -1}, {0, 1, 0}, {0, 180, 0}},
        {"a long diagonal forward is normalised", {3, 0, 3}, {0, 1, 0}, {0, 45, 0}},
        {"forward down at 45 degrees pitches the nose down", {0, -1, 1}, {0, 1, 0}, {45, 0, 0}},
        {"pitched and turned forward has no roll", {0.6123724f, -0.5f, 0.6123724f}, {0, 1, 0}, {30, 45, 0}},
        {"up along +x rolls a quarter turn left", {0, 0, 1}, {1, 0, 0}, {0, 0, 270}},
        {"up leaning toward forward still gives a level up", {0, 0, 1}, {0, 1, 1}, {0, 0, 0}},
        {"a long up vector works like a unit one", {1, 0, 0}, {0, 5, 0}, {0, 90, 0}},
        {"zero forward gives no rotation", {0, 0, 0}, {0, 1, 0}, {0, 0, 0}},
        {"an almost zero forward gives no rotation", {1e-6f, 0, 0}, {0, 1, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameRotation(math::LookRotation(c.forward, c.up), math::Euler(c.expectedEuler)));
    }
}

// With up parallel to forward, or zero, nothing fixes the roll. The test therefore asks only for a
// unit quaternion that faces forward and leaves the roll open.
TEST(LookRotation, ForwardAlongUpStillFacesForward) {
    struct Case {
        const char* name;
        Vec3 forward;
        Vec3 up;
    };
    const Case cases[] = {
        {"looking straight up", {0, 1, 0}, {0, 1, 0}},
        {"looking straight down", {0, -3, 0}, {0, 1, 0}},
        {"forward equal to up along +z", {0, 0, 1}, {0, 0, 2}},
        {"forward opposite to up along -z", {0, 0, -1}, {0, 0, 1}},
        {"a diagonal forward along a diagonal up", {1, 1, 0}, {2, 2, 0}},
        {"a zero up vector", {1, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Quat q = math::LookRotation(c.forward, c.up);
        // Also catches NaN, which fails any nearness check, should a zero-length cross product be
        // normalised.
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
        EXPECT_TRUE(Near(q * kForward, glm::normalize(c.forward)));
    }
}

TEST(Slerp, BlendsAlongTheShorterArcWithClampedT) {
    struct Case {
        const char* name;
        Quat a;
        Quat b;
        float t;
        Quat expected;
        // Tightened to 1e-4 for the nearly equal pair, whose ends are only 0.01 degrees apart, so
        // the midpoint is just 0.005 from either end.
        double tolerance = 1e-3;
    };
    const Quat quarter = math::Euler(0, 90, 0);
    // The negated quarter turn is the same rotation with a negative dot product. Blended without
    // flipping its sign, it would go the long way round and reach -135 at the midpoint instead of
    // 45.
    const Case cases[] = {
        {"halfway to a quarter turn is an eighth", math::kIdentity, quarter, 0.5f, math::Euler(0, 45, 0)},
        {"a third of the way to a quarter turn", math::kIdentity, quarter, 1.0f / 3, math::Euler(0, 30, 0)},
        {"t below zero stays at the start", math::kIdentity, quarter, -1, math::kIdentity},
        {"t above one stops at the end", math::kIdentity, quarter, 2, quarter},
        {"a negated end takes the short way", math::kIdentity, -quarter, 0.5f, math::Euler(0, 45, 0)},
        {"heading to 270 goes back through 315", math::kIdentity, math::Euler(0, 270, 0), 0.5f,
         math::Euler(0, 315, 0)},
        {"nearly equal rotations still blend", math::Euler(0, 10, 0), math::Euler(0, 10.01f, 0), 0.5f,
         math::Euler(0, 10.005f, 0), 1e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Quat q = math::Slerp(c.a, c.b, c.t);
        // Keeps the result usable as a rotation, also where the ends nearly coincide and the sine
        // of the angle between them is close to 0.
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
        EXPECT_TRUE(SameRotation(q, c.expected, c.tolerance));
    }
}

TEST(QuatAngle, MeasuresTheTurnBetweenRotations) {
    struct Case {
        const char* name;
        Quat a;
        Quat b;
        float expected;
    };
    const Quat tilted = math::Euler(30, 45, 60);
    // Results stay within 0 to 180. For a quarter pitch against a quarter yaw the dot product is
    // 0.5, and twice its arc cosine is 120. Very small turns are reported as 0: a tenth of a
    // degree is swallowed and one degree is not, so callers cannot use this to measure finer
    // differences.
    const Case cases[] = {
        {"a quarter turn is 90", math::kIdentity, math::Euler(0, 90, 0), 90},
        {"three quarters one way is a quarter the other", math::kIdentity, math::Euler(0, 270, 0), 90},
        {"10 and 350 are 20 apart", math::Euler(0, 10, 0), math::Euler(0, 350, 0), 20},
        {"a half turn is 180", math::kIdentity, math::Euler(0, 180, 0), 180},
        {"a quarter pitch and a quarter yaw are 120 apart", math::Euler(90, 0, 0), math::Euler(0, 90, 0),
         120},
        {"a rotation and its negation are the same", tilted, -tilted, 0},
        {"a tenth of a degree counts as equal", math::kIdentity, math::Euler(0, 0.1f, 0), 0},
        {"one degree is measured", math::kIdentity, math::Euler(0, 1, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(math::Angle(c.a, c.b), c.expected, 1e-3f);
    }
}

TEST(RotateTowards, TurnsAtMostTheStepAlongTheShortestArc) {
    struct Case {
        const char* name;
        Quat from;
        Quat to;
        float maxDegrees;
        Quat expected;
        // True where the target itself must come back, equal in each component; a result that is
        // merely close, or negated, fails.
        bool exact;
    };
    const Quat quarter = math::Euler(0, 90, 0);
    // A step of 120 exceeds the 90 degrees left, so it stops on the target. Toward 270 the short
    // way is 90 degrees backwards, so a step of 30 ends at 330. A negative step counts as zero and
    // does not back away from the target.
    const Case cases[] = {
        {"a small step turns part way", math::kIdentity, quarter, 30, math::Euler(0, 30, 0), false},
        {"a pitch is reached along one arc", math::kIdentity, math::Euler(90, 0, 0), 45,
         math::Euler(45, 0, 0), false},
        {"the short way round is taken", math::kIdentity, math::Euler(0, 270, 0), 30, math::Euler(0, 330, 0),
         false},
        {"a step past the target lands on it exactly", math::kIdentity, quarter, 120, quarter, true},
        {"already there stays exactly there", quarter, quarter, 0, quarter, true},
        {"a zero step stays put", math::kIdentity, quarter, 0, math::kIdentity, false},
        {"a negative step never turns away", math::kIdentity, quarter, -10, math::kIdentity, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Quat q = math::RotateTowards(c.from, c.to, c.maxDegrees);
        if (c.exact) {
            EXPECT_EQ(q, c.expected) << Show(q);
        } else {
            EXPECT_TRUE(SameRotation(q, c.expected));
        }
    }
}

} // namespace
