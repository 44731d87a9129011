// The orbital-follow rig: where the two axes put the camera around its target, the horizontal
// axis wrapping round, the vertical one held in its range, and ranges given the wrong way round.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "packages/virtual_camera/OrbitalFollow.h"

using namespace engine;
using packages::virtual_camera::OrbitalFollow;

namespace {

// One tolerance on the distance covers all three axes; a failure prints the actual vector.
void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_LT(glm::length(a - b), 1e-4f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

TEST(OrbitalFollow, TheAxesPlaceTheCameraOnASphereAroundTheTargetLookingAtIt) {
    struct Case {
        const char* name;
        float horizontal, vertical;
        Vec3 position;
        Vec3 forward;
    };
    // Target at (10, 0, 0), centre 1.5 m above it, radius 4 m.
    const Case cases[] = {
        {"0 and 0: behind the centre on its -z side, level", 0, 0, {10, 1.5f, -4}, {0, 0, 1}},
        {"a quarter turn: on the -x side looking along +x", 90, 0, {6, 1.5f, 0}, {1, 0, 0}},
        {"30 degrees up: 2 m higher and 4 cos 30 behind, looking down",
         0,
         30,
         {10, 3.5f, -3.4641f},
         {0, -0.5f, 0.8660254f}},
    };
    World w;
    auto& target = w.CreateObject("Walker");
    target.GetTransform().SetPosition({10, 0, 0});
    auto& rig = w.CreateObject("Camera").AddComponent<OrbitalFollow>();
    rig.followTarget = &target.GetTransform();
    // Raises the centre to (10, 1.5, 0). At 30 degrees up and radius 4 the camera is then at
    // height 1.5 + 4 sin 30 = 3.5 and at z = -4 cos 30 = -3.4641.
    rig.targetOffset = {0, 1.5f, 0};
    rig.radius = 4;
    // One rig runs through all cases, so each step has to place the camera from the current axis
    // values, whatever pose the case before left.
    for (const Case& c : cases) {
        rig.horizontalAxis.value = c.horizontal;
        rig.verticalAxis.value = c.vertical;
        w.Step(1.0 / 60);
        ExpectNear(rig.GetTransform().Position(), c.position, c.name);
        ExpectNear(rig.GetTransform().Forward(), c.forward, c.name);
    }
    // The axes still hold the last case, 0 and 30 degrees, so only x changes, from 10 to 0.
    target.GetTransform().SetPosition({0, 0, 0});
    w.Step(1.0 / 60);
    ExpectNear(rig.GetTransform().Position(), {0, 3.5f, -3.4641f}, "it follows the target");
}

TEST(OrbitalFollow, TheHorizontalAxisWrapsAndTheVerticalOneStaysInItsRange) {
    struct Case {
        const char* name;
        float horizontal, vertical;
        float expectedHorizontal, expectedVertical;
    };
    // Defaults: horizontal -180..180 wrapping, vertical -10..60 held.
    const Case cases[] = {
        {"200 degrees wraps to -160", 200, 0, -160, 0},
        {"-540 degrees wraps to -180", -540, 0, -180, 0},
        {"a vertical value above its range stops at 60", 0, 75, 0, 60},
        {"a vertical value below its range stops at -10", 0, -30, 0, -10},
    };
    World w;
    auto& target = w.CreateObject("Walker");
    auto& rig = w.CreateObject("Camera").AddComponent<OrbitalFollow>();
    rig.followTarget = &target.GetTransform();
    for (const Case& c : cases) {
        rig.horizontalAxis.value = c.horizontal;
        rig.verticalAxis.value = c.vertical;
        // The step writes the corrected value back into the axis itself, which is what the checks
        // read: 200 - 360 = -160, and -540 + 360 = -180, where the lower end of the range is kept
        // as it is.
        w.Step(1.0 / 60);
        EXPECT_FLOAT_EQ(rig.horizontalAxis.value, c.expectedHorizontal) << c.name;
        EXPECT_FLOAT_EQ(rig.verticalAxis.value, c.expectedVertical) << c.name;
    }
}

TEST(OrbitalFollow, ARangeGivenTheWrongWayRoundIsSwappedWithAWarning) {
    packages::virtual_camera::RegisterVirtualCameraOrbitTypes();
    // Has to exist before the object is switched on, since that is when the warnings are logged.
    LogCapture log;
    World w;
    auto& g = w.CreateObject("Rig");
    // Kept off while the fields are set, so that switching it on checks these values and not the
    // defaults; no world step is needed before the results are read.
    g.SetActive(false);
    auto& rig = g.AddComponent<OrbitalFollow>();
    rig.verticalAxis.minimum = 50;
    rig.verticalAxis.maximum = 5;
    rig.radius = -2;
    g.SetActive(true);
    EXPECT_FLOAT_EQ(rig.verticalAxis.minimum, 5);
    EXPECT_FLOAT_EQ(rig.verticalAxis.maximum, 50);
    EXPECT_FLOAT_EQ(rig.radius, 0);
    // The whole list is compared, so the order counts and any further warning fails the test.
    EXPECT_EQ(log.Texts(LogLevel::Warning),
              (std::vector<std::string>{
                  "Rig, OrbitalFollow: field 'verticalAxis': minimum above maximum; the two are swapped",
                  "Rig, OrbitalFollow: field 'radius' is below 0; 0 is used"}));
    EXPECT_NE(TypeRegistry::Instance().Find("OrbitalFollow"), nullptr);
}

} // namespace
