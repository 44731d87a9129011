/*
 * Checks the camera view test with boxes placed around a fixed camera, the rule for which of
 * several checkers stays registered, and the per-frame visibility log. Every test builds its own
 * View, a fresh world with one camera and one checker. The view test asks the checker directly,
 * while the other two step the world so that components run and destroyed objects go.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/GameTypes.h"
#include "game/traffic/CameraVisiblityChecker.h"

using namespace engine;
using game::CameraVisiblityChecker;

namespace {

// A camera at the origin looking along +z with a 90 degree view on a square picture.
struct View {
    World world;
    Camera* camera;
    CameraVisiblityChecker* checker;
    // The checker registers itself while being added: TheFirstCheckerStaysRegistered reads
    // Instance before a frame has run.
    View() {
        game::RegisterGameTypes();
        Physics::Install(world);
        camera = &world.CreateObject("Eye").AddComponent<Camera>();
        camera->fieldOfView = 90;
        camera->aspect = 1;
        checker = &world.CreateObject("Checker").AddComponent<CameraVisiblityChecker>();
        checker->mainCamera = camera;
    }
    GameObject& Box(const Vec3& at, const Vec3& size) {
        auto& g = world.CreateObject("Box");
        g.GetTransform().SetPosition(at);
        g.AddComponent<BoxCollider>().SetSize(size);
        return g;
    }
};

} // namespace

TEST(CameraVisiblityChecker, TellsWhetherAColliderIsInTheView) {
    View v;
    struct Case {
        const char* name;
        Vec3 at, size;
        bool seen;
    };
    // With 90 degrees the half width equals the depth, so at z = 10 the right edge is x = 10: the
    // box at 10.5 spans 9.5 to 11.5 and crosses it, while the one at 14 starts at 13, outside even
    // at its far face, where the edge is 11.
    const Case cases[] = {
        {"a box in the middle of the view", {0, 0, 10}, {2, 2, 2}, true},
        {"a box straddling the right edge", {10.5f, 0, 10}, {2, 2, 2}, true},
        {"a box wholly right of the view", {14, 0, 10}, {2, 2, 2}, false},
        {"a box behind the camera", {0, 0, -10}, {2, 2, 2}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(v.checker->VisibleInCamera(v.Box(c.at, c.size)), c.seen) << c.name;
    // Another camera, turned round, sees what is behind the first.
    auto& back = v.world.CreateObject("Back").AddComponent<Camera>();
    back.aspect = 1;
    back.GetTransform().SetEulerAngles({0, 180, 0});
    v.checker->ChangeMainCamera(&back);
    EXPECT_TRUE(v.checker->VisibleInCamera(v.Box({0, 0, -10}, {2, 2, 2})));
}

TEST(CameraVisiblityChecker, TheFirstCheckerStaysRegistered) {
    View v;
    ASSERT_EQ(CameraVisiblityChecker::Instance.Get(), v.checker);
    auto& second = v.world.CreateObject("Second").AddComponent<CameraVisiblityChecker>();
    v.world.Step(0.02);
    EXPECT_EQ(CameraVisiblityChecker::Instance.Get(), v.checker);
    EXPECT_FALSE(second.IsDestroyPending());
    EXPECT_TRUE(second.GetGameObject().ActiveSelf());
    // Once the first is gone, a checker made after that registers.
    v.world.Destroy(v.checker->GetGameObject());
    // The step lets the destroy take effect. The second checker still lives but does not move up,
    // so the place is free for the third.
    v.world.Step(0.02);
    auto& third = v.world.CreateObject("Third").AddComponent<CameraVisiblityChecker>();
    EXPECT_EQ(CameraVisiblityChecker::Instance.Get(), &third);
}

TEST(checkVisible, LogsEveryFrameWhetherItsObjectIsSeen) {
    View v;
    GameObject& probe = v.Box({0, 0, 10}, {1, 1, 1});
    probe.AddComponent<game::checkVisible>();
    LogCapture log;
    v.world.Step(0.02);
    v.world.Step(0.02);
    probe.GetTransform().SetPosition({0, 0, -10});
    v.world.Step(0.02);
    EXPECT_EQ(log.Texts(LogLevel::Info), (std::vector<std::string>{"Visible", "Visible", "Not Visible"}));
}
