// Teleport placement: offset in world axes, the target's rotation, the controller's pause.

#include <gtest/gtest.h>

#include "engine/core/World.h"

#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "game/GameTypes.h"
#include "game/gameplay/PosRotSet.h"

using namespace engine;
using game::PosRotSet;

namespace {

// Checks that setposrot moves a walker to a target and switches its CharacterController off for a
// short while. The fixture builds one walker and one turned target, and the tests step the world
// to see when the controller comes back. Frames last 1/60 s, which lets the pause be counted in
// whole frames.
constexpr double kFrame = 1.0 / 60.0;

class Placement : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameTypes();
        Physics::Install(world);
        auto& walkerObject = world.CreateObject("Walker");
        controller = &walkerObject.AddComponent<CharacterController>();
        placer = &walkerObject.AddComponent<PosRotSet>();
        placer->characterController = controller;
        auto& t = world.CreateObject("Target");
        // Off the origin and turned a quarter, so that a missed position, a missed rotation or an
        // offset applied in the target's own axes gives a different result.
        t.GetTransform().SetPosition({4, 0, -2});
        t.GetTransform().SetEulerAngles({0, 90, 0});
        target = &t.GetTransform();
    }
    World world;
    // These three point at things that live in the world above; the fixture never deletes them.
    CharacterController* controller = nullptr;
    PosRotSet* placer = nullptr;
    Transform* target = nullptr;
};

TEST_F(Placement, TheOffsetIsAddedInWorldAxesAndTheTargetsRotationTaken) {
    placer->offset = {0, 1, 0};
    placer->setposrot(target);
    Vec3 p = placer->GetTransform().Position();
    EXPECT_NEAR(p.x, 4, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-5);
    EXPECT_NEAR(p.z, -2, 1e-5);
    Vec3 f = placer->GetTransform().Forward();
    EXPECT_NEAR(f.x, 1, 1e-5) << "faces the way the target faces (+x)";
    // World axes give z = -2 + 2 = 0. Turned by the target's 90 degrees, the offset would point
    // along x and leave z at -2.
    placer->offset = {0, 0, 2};
    placer->setposrot(target);
    EXPECT_NEAR(placer->GetTransform().Position().z, 0, 1e-5) << "the offset is not turned by the target";
}

TEST_F(Placement, TheControllerPausesForTwoTenthsOfASecond) {
    placer->setposrot(target);
    EXPECT_FALSE(controller->IsEnabled());
    // Stays -1 if the controller is not back within 30 frames, so a pause that never ends fails
    // the check without hanging the loop.
    int enabledAtFrame = -1;
    for (int f = 1; f <= 30 && enabledAtFrame < 0; ++f) {
        world.Step(kFrame);
        if (controller->IsEnabled()) enabledAtFrame = f;
    }
    EXPECT_EQ(enabledAtFrame, 12) << "0.2 s at 60 frames per second";
}

TEST_F(Placement, TwoPlacementsApartEnableTheControllerAfterTheFirstOnesPause) {
    placer->setposrot(target);
    for (int f = 0; f < 6; ++f)
        world.Step(kFrame); // 0.1 s
    placer->setposrot(target);
    std::vector<int> enables;
    bool was = controller->IsEnabled();
    // Frames are numbered from the first placement. Its pause ends at frame 12; the second began
    // after frame 6 and ends at 6 + 12 = 18.
    for (int f = 7; f <= 40; ++f) {
        world.Step(kFrame);
        if (controller->IsEnabled() && !was) enables.push_back(f);
        // Remembers the last state so that only a change from off to on is recorded. After the
        // forced switch-off at frame 12, frame 13 sets this to false, and the change at 18 is
        // seen.
        was = controller->IsEnabled();
        if (f == 12) controller->SetEnabled(false); // so that the second task's enable shows too
    }
    EXPECT_EQ(enables, (std::vector<int>{12, 18}));
}

TEST_F(Placement, AnInactiveObjectIsActivatedThenPlaced) {
    placer->GetGameObject().SetActive(false);
    placer->setposrot(target);
    EXPECT_TRUE(placer->GetGameObject().ActiveSelf());
    EXPECT_NEAR(placer->GetTransform().Position().x, 4, 1e-5);
}

TEST_F(Placement, WithoutAControllerTheObjectIsPlacedAndNoTaskStarts) {
    // Only the placer's reference is cleared; the walker keeps its controller component, which
    // must stay enabled.
    placer->characterController = nullptr;
    placer->setposrot(target);
    EXPECT_NEAR(placer->GetTransform().Position().x, 4, 1e-5);
    EXPECT_TRUE(controller->IsEnabled());
}

} // namespace
