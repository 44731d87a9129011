#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"

using namespace engine;

// A camera at the origin looking along +z with a 90 degree view on a square picture: at depth z
// the view spans -z..z in x and y.
TEST(Frustum, BoxesAndSpheresAreSeenUnlessWhollyOutsideOnePlane) {
    World world;
    auto& cam = world.CreateObject("Eye").AddComponent<Camera>();
    cam.fieldOfView = 90;
    cam.aspect = 1;
    cam.nearClip = 0.5f;
    cam.farClip = 100;
    Frustum f = Frustum::OfCamera(cam);
    struct Case {
        const char* name;
        Vec3 min, max;
        bool seen;
    };
    const Case boxes[] = {
        {"a box in the middle of the view", {-1, -1, 9}, {1, 1, 11}, true},
        {"a box wholly right of the view", {12, -1, 9}, {14, 1, 11}, false},
        {"a box straddling the right edge", {9, -1, 9}, {12, 1, 11}, true},
        {"a box wholly above the view", {-1, 12, 9}, {1, 14, 11}, false},
        {"a box behind the eye", {-1, -1, -6}, {1, 1, -4}, false},
        {"a box across the near plane", {-0.2f, -0.2f, 0}, {0.2f, 0.2f, 1}, true},
        {"a box beyond the far plane", {-1, -1, 101}, {1, 1, 103}, false},
        {"a box larger than the view around the eye", {-500, -500, -500}, {500, 500, 500}, true},
    };
    for (const Case& c : boxes)
        EXPECT_EQ(f.SeesBox(c.min, c.max), c.seen) << c.name;
    EXPECT_TRUE(f.SeesSphere({0, 0, 10}, 1));
    EXPECT_FALSE(f.SeesSphere({14, 0, 10}, 1)); // 4 / sqrt(2) = 2.8 m outside the right plane
    EXPECT_TRUE(f.SeesSphere({12, 0, 10}, 2));  // 1.4 m outside, radius 2

    // Turned to look along +x, the first box is now out of view and one on +x is in it.
    cam.GetTransform().SetEulerAngles({0, 90, 0});
    Frustum turned = Frustum::OfCamera(cam);
    EXPECT_FALSE(turned.SeesBox({-1, -1, 9}, {1, 1, 11}));
    EXPECT_TRUE(turned.SeesBox({9, -1, -1}, {11, 1, 1}));
}
