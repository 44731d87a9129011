// The active camera and projecting world points onto the screen.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/View.h"

namespace {

using engine::Camera;
using engine::Vec2;
using engine::Vec3;

// Covers the choice of the camera to draw from, and the path from a world point to a pixel. A view
// matrix built from a transform is combined with a projection matrix, and WorldToScreen applies
// the product and scales it to the picture size. It gives a pixel counted from the top left with
// the depth ahead of the eye, or nothing for a point behind it. Pictures here are 100 by 100, so
// the middle is always {50, 50}.
TEST(View, TheActiveCameraIsTheEnabledOneWithTheHighestDepth) {
    engine::World world;
    EXPECT_EQ(engine::FindActiveCamera(world), nullptr);
    auto& walker = world.CreateObject("Walker").AddComponent<Camera>();
    auto& tie = world.CreateObject("Tie").AddComponent<Camera>();
    EXPECT_EQ(engine::FindActiveCamera(world), &walker) << "the first of equal depths";
    auto& car = world.CreateObject("Car").AddComponent<Camera>();
    car.depth = 2;
    auto& off = world.CreateObject("Off").AddComponent<Camera>();
    off.depth = 5;
    off.SetEnabled(false);
    auto& hidden = world.CreateObject("Hidden").AddComponent<Camera>();
    hidden.depth = 9;
    hidden.GetGameObject().SetActive(false);
    // Off has depth 5 and Hidden 9, both above Car's 2, so either would win if the enabled and
    // active states were ignored.
    EXPECT_EQ(engine::FindActiveCamera(world), &car);
    car.GetGameObject().SetActive(false);
    EXPECT_EQ(engine::FindActiveCamera(world), &walker);
    walker.SetEnabled(false);
    walker.SetEnabled(true);
    EXPECT_EQ(engine::FindActiveCamera(world), &walker) << "enabled again, still the first made of equals";
    (void)tie;
}

// A camera with a 90° field of view on a square screen: a point at depth z and height y shows at
// y / z of the half-height above the middle (tan 45° = 1).
TEST(View, WorldPointsLandWhereTheFieldOfViewSays) {
    engine::World world;
    auto& eye = world.CreateObject("Eye").GetTransform();
    // The view matrix stands on the right so that it applies first, taking the point from world to
    // camera space before projection.
    engine::Mat4 vp = engine::ProjectionMatrix(90, 1, 0.1f, 100) * engine::ViewMatrix(eye);
    struct Case {
        const char* name;
        Vec3 world;
        Vec2 pixel;
        float depth;
    };
    // For {-1, -1, 2}, x / z is -0.5, so x is 50 - 25 = 25. Pixel y grows downward, so the same
    // -0.5 puts y at 50 + 25 = 75.
    const Case cases[] = {
        {"straight ahead is the middle", {0, 0, 5}, {50, 50}, 5},
        {"45 degrees right is the right edge", {5, 0, 5}, {100, 50}, 5},
        {"45 degrees up is the top edge", {0, 5, 5}, {50, 0}, 5},
        {"half way down and left", {-1, -1, 2}, {25, 75}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = engine::WorldToScreen(vp, c.world, {100, 100});
        ASSERT_TRUE(p.has_value());
        EXPECT_NEAR(p->pixel.x, c.pixel.x, 1e-3f);
        EXPECT_NEAR(p->pixel.y, c.pixel.y, 1e-3f);
        EXPECT_NEAR(p->depth, c.depth, 1e-4f);
    }
    // Dividing by a negative depth would put this point in the middle of the picture, so it has to
    // be refused rather than projected.
    EXPECT_FALSE(engine::WorldToScreen(vp, {0, 0, -1}, {100, 100}).has_value()) << "behind the eye";
}

TEST(View, TheViewFollowsTheCamerasPlaceAndTurn) {
    engine::World world;
    auto& eye = world.CreateObject("Eye").GetTransform();
    eye.SetPosition({10, 2, 0});
    eye.SetEulerAngles({0, 90, 0}); // looking along +x
    engine::Mat4 vp = engine::ProjectionMatrix(90, 1, 0.1f, 100) * engine::ViewMatrix(eye);
    auto ahead = engine::WorldToScreen(vp, {13, 2, 0}, {100, 100});
    ASSERT_TRUE(ahead);
    EXPECT_NEAR(ahead->pixel.x, 50, 1e-3f);
    EXPECT_NEAR(ahead->pixel.y, 50, 1e-3f);
    // The point is at x 13 and the eye at x 10, which leaves 3 along the view direction.
    EXPECT_NEAR(ahead->depth, 3, 1e-4f);
    // Turned to +x, the camera's right is -z.
    auto right = engine::WorldToScreen(vp, {13, 2, -3}, {100, 100});
    ASSERT_TRUE(right);
    // 3 to the right at depth 3 is 45 degrees, the edge of a 90 degree view.
    EXPECT_NEAR(right->pixel.x, 100, 1e-3f);
}

TEST(View, AnOrthographicViewShowsItsHalfWidthEitherSide) {
    engine::Mat4 p = engine::OrthographicMatrix(40, 2, 0.1f, 100);
    // Half width 40 with aspect 2 gives half height 20, so this point is the top right corner and
    // both ratios come out as 1.
    engine::Vec4 edge = p * engine::Vec4(40, 20, 50, 1);
    EXPECT_NEAR(edge.x / edge.w, 1, 1e-5f);
    EXPECT_NEAR(edge.y / edge.w, 1, 1e-5f) << "half height = half width / aspect";
}

} // namespace
