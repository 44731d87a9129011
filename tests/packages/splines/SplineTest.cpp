#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/World.h"
#include "packages/splines/SplineFollower.h"

using namespace engine;
using packages::splines::SplineFollower;
using packages::splines::SplineRoad;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A closed road of 32 points on a circle of radius 10 around (5, 0, 5), starting at +x and
// turning toward +z.
SplineRoad& Circle(World& world) {
    auto& road = world.CreateObject("Ring").AddComponent<SplineRoad>();
    road.GetTransform().SetPosition({5, 0, 5});
    std::vector<Vec3> pts;
    for (int i = 0; i < 32; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / 32;
        pts.push_back({10 * std::cos(a), 0, 10 * std::sin(a)});
    }
    road.SetPoints(pts);
    road.closed = true;
    return road;
}

} // namespace

TEST(SplineRoad, ACircleMeasuresItsCircumference) {
    World world;
    SplineRoad& road = Circle(world);
    EXPECT_NEAR(road.Length(), 2 * kPi * 10, 0.02);
    // A quarter of the way round is the point at +z, half way the point at -x.
    Vec3 quarter = road.Evaluate(0.25), half = road.Evaluate(0.5);
    EXPECT_NEAR(quarter.x, 5, 0.02);
    EXPECT_NEAR(quarter.z, 15, 0.02);
    EXPECT_NEAR(half.x, -5, 0.02);
    EXPECT_NEAR(half.z, 5, 0.02);
    // Travel there is along the tangent: -x at the quarter point.
    EXPECT_NEAR(road.Direction(0.25).x, -1, 1e-3);
}

TEST(SplineRoad, ProjectionGivesTheFractionOfTheNearestPoint) {
    World world;
    SplineRoad& road = Circle(world);
    struct Case {
        const char* name;
        float angle, distance; // where the probe stands: angle (rad) and distance from the centre
        double from, to, expected;
    };
    const Case cases[] = {
        {"a point outside the ring at an eighth of the way", kPi / 4, 14, 0, 1, 0.125},
        {"a point inside the ring at three quarters", 1.5f * kPi, 6, 0, 1, 0.75},
        {"a point on the ring at a third", 2 * kPi / 3, 10, 0, 1, 1.0 / 3},
        {"a search window that ends before the nearest point stops at its end", kPi, 10, 0, 0.25, 0.25},
        {"a search window that starts after it stops at its start", 0.8f * kPi, 12, 0.5, 1, 0.5},
        {"the start of a closed road is also its end", 1.9f * kPi, 10, 0.5, 1, 0.95},
    };
    for (const Case& c : cases) {
        Vec3 probe{5 + c.distance * std::cos(c.angle), 3, 5 + c.distance * std::sin(c.angle)};
        EXPECT_NEAR(road.Project(probe, c.from, c.to), c.expected, 2e-3) << c.name;
    }
}

TEST(SplineRoad, TravelWrapsOnAClosedRoadAndStopsAtTheEndsOfAnOpenOne) {
    World world;
    SplineRoad& ring = Circle(world);
    float len = ring.Length();
    EXPECT_NEAR(ring.Travel(0.9, 0.2 * len), 0.1, 1e-6);
    EXPECT_NEAR(ring.Travel(0.1, -0.2 * len), 0.9, 1e-6);

    auto& line = world.CreateObject("Line").AddComponent<SplineRoad>();
    line.SetPoints({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}});
    EXPECT_NEAR(line.Length(), 20, 1e-3);
    EXPECT_EQ(line.Travel(0.9, 5), 1.0);
    EXPECT_EQ(line.Travel(0.1, -5), 0.0);
    EXPECT_NEAR(line.Evaluate(0.75).z, 15, 1e-3);
    // Control points are in world space: the road's object moves them.
    line.GetTransform().SetPosition({3, 0, 0});
    EXPECT_NEAR(line.GetPoint(1).x, 3, 1e-6);
    EXPECT_NEAR(line.Evaluate(0.5).x, 3, 1e-5);
}

TEST(SplineFollower, CarriesItsObjectAlongTheRoadFacingTheWayItGoes) {
    World world;
    SplineRoad& road = Circle(world);
    auto& car = world.CreateObject("Car");
    auto& follower = car.AddComponent<SplineFollower>();
    follower.followSpeed = road.Length() / 4; // a quarter of the ring per second
    car.GetTransform().SetPosition({15.5f, 0, 5});
    follower.SetSpline(&road);
    EXPECT_NEAR(follower.Percent(), 0, 1e-3);
    for (int i = 0; i < 10; ++i)
        world.Step(0.1);
    // One second: at the +z point, facing -x.
    EXPECT_NEAR(follower.Percent(), 0.25, 1e-3);
    EXPECT_NEAR(car.GetTransform().Position().z, 15, 0.05);
    EXPECT_NEAR(car.GetTransform().Forward().x, -1, 1e-2);

    // Backward it faces the other way and the fraction falls.
    follower.direction = SplineFollower::Direction::Backward;
    world.Step(0.1);
    EXPECT_NEAR(follower.Percent(), 0.225, 1e-3);
    EXPECT_NEAR(car.GetTransform().Forward().x, std::sin(2 * kPi * 0.225f), 1e-2);

    // With follow off nothing moves; SetPercent places at once.
    follower.follow = false;
    Vec3 before = car.GetTransform().Position();
    world.Step(0.1);
    EXPECT_EQ(car.GetTransform().Position(), before);
    follower.SetPercent(0.5);
    EXPECT_NEAR(car.GetTransform().Position().x, -5, 0.02);
}
