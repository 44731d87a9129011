// Animators: parameters with and without a controller, states, transitions; rigs.

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/StatePose.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Builds the door used by most of the tests below: Closed, DoorOpenAnim, Open, Shut and back to
// Closed. The two moving states last 0.5 s and are left by exit time, so no parameter is needed to
// finish a movement. A new controller is made per call.
AssetRef<AnimatorController> DoorController() {
    auto c = std::make_shared<AnimatorController>();
    c->states = {
        {"Closed", 1.0f, true}, {"DoorOpenAnim", 0.5f, false}, {"Open", 1.0f, true}, {"Shut", 0.5f, false}};
    c->defaultState = "Closed";
    using C = AnimatorController::Condition;
    c->transitions = {{"DoorOpenAnim", "Open", C::ExitTime, "", 0},
                      {"Open", "Shut", C::IfTrue, "Close", 0},
                      {"Shut", "Closed", C::ExitTime, "", 0},
                      {"", "DoorOpenAnim", C::Trigger, "Knock", 0}};
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Install takes the world; after it the tests advance the animator through world.Step
        // alone.
        Animator::Install(world);
        animator = &world.CreateObject("Door").AddComponent<Animator>();
    }
    // At the default of 0.1 s a frame, Frames(5) passes 0.5 s, the length of the opening.
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i)
            world.Step(dt);
    }
    World world;
    // Not owned here: the component belongs to the Door object inside world.
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ParametersWithoutAControllerAreKeptAndHarmless) {
    // Capturing starts before the setters, so a warning from them would be caught as well as one
    // from the frames.
    LogCapture log;
    animator->SetBool("Run", true);
    animator->SetFloat("Velocity", 1);
    animator->SetTrigger("Decline");
    Frames(3);
    EXPECT_TRUE(animator->GetBool("Run"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Velocity"), 1);
    EXPECT_TRUE(animator->CurrentState().empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AnimatorTest, TransitionsFollowParametersTriggersAndExitTimes) {
    animator->SetController(DoorController());
    EXPECT_EQ(animator->CurrentState(), "Closed");
    animator->SetTrigger("Knock");
    Frames(1);
    EXPECT_EQ(animator->CurrentState(), "DoorOpenAnim");
    Frames(5); // 0.5 s: the opening ends
    EXPECT_EQ(animator->CurrentState(), "Open");
    Frames(5);
    EXPECT_EQ(animator->CurrentState(), "Open") << "the trigger was used up";
    // Close is a bool read by an IfTrue condition, so unlike the Knock trigger it waits for the
    // next frame and is not used up by it.
    animator->SetBool("Close", true);
    Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Shut");
}

TEST_F(AnimatorTest, PlayByNameRestartsAnotherStateButKeepsTheCurrentOne) {
    animator->SetController(DoorController());
    animator->Play("Open");
    // 0.3 s into a 1 s state, so a restart by the second Play would show as 0 instead of t.
    Frames(3);
    float t = animator->NormalizedTime();
    animator->Play("Open");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), t);
    // No frame runs between this call and the check: Play switches state and resets the time at
    // once.
    animator->Play("Shut");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0);
    // Opened only now, so the count of one belongs to the unknown name, which also leaves the
    // current state as it was.
    LogCapture log;
    animator->Play("Nowhere");
    EXPECT_EQ(animator->CurrentState(), "Shut");
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
}

TEST_F(AnimatorTest, AControllerTakenAwayPlaysNothingUntilGivenBack) {
    auto c = DoorController();
    animator->SetController(c);
    animator->SetController(nullptr);
    // Taking the controller away twice must do no more than taking it away once.
    animator->SetController(nullptr);
    EXPECT_TRUE(animator->CurrentState().empty());
    animator->SetBool("Run", true); // still harmless
    Frames(2);
    // The same controller object returns, and the animator begins again at its default state.
    animator->SetController(c);
    EXPECT_EQ(animator->CurrentState(), "Closed");
}

TEST_F(AnimatorTest, AtTimeScaleZeroNothingAdvances) {
    animator->SetController(DoorController());
    animator->Play("DoorOpenAnim");
    world.GetTime().timeScale = 0;
    // 20 frames of 0.1 s are 2 s, four times the length of the state, so at normal scale it would
    // have ended long before.
    Frames(20);
    EXPECT_EQ(animator->CurrentState(), "DoorOpenAnim");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0);
}

TEST(Rigs, AWeightIsClampedAndABuilderCountsItsBuilds) {
    World w;
    auto& rig = w.CreateObject("Hands").AddComponent<Rig>();
    rig.SetWeight(3);
    EXPECT_FLOAT_EQ(rig.Weight(), 1);
    rig.SetWeight(-1);
    EXPECT_FLOAT_EQ(rig.Weight(), 0);
    auto& builder = w.CreateObject("Body").AddComponent<RigBuilder>();
    // The layer holds a plain pointer to the rig, which lives in the same world as the builder.
    builder.layers.push_back({&rig, true});
    builder.Build();
    // The count is 1 after one Build call, so adding the component or a layer does not build by
    // itself.
    EXPECT_EQ(builder.BuildCount(), 1);
}

TEST_F(AnimatorTest, AStatePoseTurnsItsPartTowardThePoseOfTheCurrentState) {
    // 90°/s in 0.1 s frames: 9° a frame toward the pose of the state the animator is in.
    animator->SetController(DoorController());
    auto& leaf = world.CreateObject("Leaf", &animator->GetTransform());
    auto& pose = animator->GetGameObject().AddComponent<StatePose>();
    pose.animator = animator;
    pose.part = &leaf.GetTransform();
    // Both opening states share one pose, so the turn goes on across the change from DoorOpenAnim
    // to Open. Shut is left out on purpose for the last check of this test.
    pose.poses = {{"Closed", {0, 0, 0}}, {"DoorOpenAnim", {0, -90, 0}}, {"Open", {0, -90, 0}}};
    Frames(2);
    EXPECT_NEAR(math::Angle(leaf.GetTransform().LocalRotation(), math::kIdentity), 0, 1e-3f)
        << "closed stays";
    animator->SetTrigger("Knock");
    Frames(3);
    // 3 frames of 9° make 27°, which needs the frame that takes the trigger to turn the leaf
    // already. The angle between two rotations has no sign, hence 27 and not -27.
    EXPECT_NEAR(math::Angle(leaf.GetTransform().LocalRotation(), math::kIdentity), 27, 1e-2f)
        << "three frames";
    // The full 90° takes ten frames; the others show that the leaf neither overshoots nor drifts.
    Frames(20);
    EXPECT_NEAR(math::Angle(leaf.GetTransform().LocalRotation(), math::Euler(0, -90, 0)), 0, 1e-2f)
        << "open, and held there";
    animator->SetBool("Close", true);
    Frames(2);
    const Quat shut = leaf.GetTransform().LocalRotation();
    // Four frames since Close was set are 0.4 s, less than the 0.5 s of Shut, so the door has not
    // reached Closed, whose pose would move the leaf again.
    Frames(2);
    EXPECT_EQ(leaf.GetTransform().LocalRotation(), shut) << "a state without a pose leaves the part";
}

} // namespace
