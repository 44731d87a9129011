// Timed tasks: when waits resume, and when tasks are dropped.

#include <gtest/gtest.h>

#include "engine/core/TaskScheduler.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Drives coroutine tasks by stepping a World by hand in frames of a sixtieth of a second and
// checks in which frame each wait ends. StartTask runs a task up to its first wait, and later
// World::Step calls resume it. The task bodies live in a test component and write their progress
// into its plain fields, which the tests read between steps. Frames are numbered from 1, the first
// Step, so an expected frame is also the number of steps taken in that world.
constexpr double kFrame = 1.0 / 60.0;

// The tasks are member coroutines that write through this, so the component has to exist whenever
// one of them runs or is destroyed.
class Waiter : public Behaviour {
public:
    // Stays at -1 until a wait has ended; the stepping loops use the negative value as their
    // signal to go on.
    int resumedAtFrame = -1;
    int passes = 0;
    bool localDestroyed = false;

    Task WaitScaled(float seconds) {
        co_await WaitSeconds{seconds};
        // Read after the wait, so it holds the number of the frame that resumed the task, not the
        // one that started it.
        resumedAtFrame = static_cast<int>(Time::FrameCount());
    }
    Task WaitReal(float seconds) {
        co_await WaitRealSeconds{seconds};
        resumedAtFrame = static_cast<int>(Time::FrameCount());
    }
    Task EveryFrame() {
        // A local of the coroutine, so it lives in the coroutine's frame. The loop below never
        // ends, which leaves destruction of the suspended coroutine as the one way for this
        // destructor to run.
        struct Flag {
            bool* out;
            ~Flag() { *out = true; }
        } flag{&localDestroyed};
        for (;;) {
            // Counted before the wait, so the pass made inside StartTask is included.
            ++passes;
            co_await NextFrame{};
        }
    }
    Task PhysicsSteps(int count) {
        for (int i = 0; i < count; ++i)
            co_await NextPhysicsStep{};
        resumedAtFrame = static_cast<int>(Time::FrameCount());
    }
    Task StopAllThenRestart() {
        ++passes;
        co_await NextFrame{};
        // Stops the running task as well, yet the body carries on to its next wait, which is why
        // the line below still starts the new task.
        StopAllTasks();
        StartTask(EveryFrame());
        co_await NextFrame{}; // never resumes: this task was stopped
        // Far above any pass count the test reaches, so a wrong resume could not be mistaken for a
        // normal pass.
        passes += 100;
    }
};

struct WaitCase {
    const char* name;
    float timeScale;
    bool real;
    int expectedFrame; // -1: never within 500 frames
};

TEST(Tasks, WaitsResumeInTheFirstFrameThatReachesTheirTime) {
    const WaitCase cases[] = {
        {"one scaled second at scale 1 takes sixty frames", 1.0f, false, 60},
        {"at scale 0.5 it takes twice as many frames", 0.5f, false, 120},
        {"at scale 2 it takes half as many", 2.0f, false, 30},
        {"at scale 0 it never resumes", 0.0f, false, -1},
        {"a real-time second ignores a zero time scale", 0.0f, true, 60},
    };
    for (const auto& c : cases) {
        World w;
        // Set before the task starts and before the first step, so the whole wait runs at this
        // scale.
        w.GetTime().timeScale = c.timeScale;
        auto& waiter = w.CreateObject("W").AddComponent<Waiter>();
        waiter.StartTask(c.real ? waiter.WaitReal(1.0f) : waiter.WaitScaled(1.0f));
        // The cap ends the case that never resumes and leaves -1 in place; the longest real wait,
        // 120 frames, fits well within it.
        for (int i = 0; i < 500 && waiter.resumedAtFrame < 0; ++i)
            w.Step(kFrame);
        EXPECT_EQ(waiter.resumedAtFrame, c.expectedFrame) << c.name;
    }
}

TEST(Tasks, AZeroWaitResumesInTheNextFrameNotTheSameOne) {
    World w;
    auto& waiter = w.CreateObject("W").AddComponent<Waiter>();
    // Brings the frame count to 1 before the start, so a resume inside the start call would record
    // 1 and a resume in the next frame records 2.
    w.Step(kFrame);
    waiter.StartTask(waiter.WaitScaled(0.0f));
    w.Step(kFrame);
    EXPECT_EQ(waiter.resumedAtFrame, 2);
}

TEST(Tasks, PhysicsStepWaitsCountSteps) {
    World w;
    auto& waiter = w.CreateObject("W").AddComponent<Waiter>();
    waiter.StartTask(waiter.PhysicsSteps(3)); // steps at 0.02, 0.04, 0.06 s: frames 2, 3 and 4
    for (int i = 0; i < 10 && waiter.resumedAtFrame < 0; ++i)
        w.Step(kFrame);
    EXPECT_EQ(waiter.resumedAtFrame, 4);
}

TEST(Tasks, TheFirstPassRunsInsideTheStartCall) {
    World w;
    auto& waiter = w.CreateObject("W").AddComponent<Waiter>();
    waiter.StartTask(waiter.EveryFrame());
    EXPECT_EQ(waiter.passes, 1);
    w.Step(kFrame);
    EXPECT_EQ(waiter.passes, 2);
}

TEST(Tasks, DeactivationDropsTasksForGoodButDisablingDoesNot) {
    World w;
    auto& object = w.CreateObject("W");
    auto& waiter = object.AddComponent<Waiter>();
    TaskHandle task = waiter.StartTask(waiter.EveryFrame());
    waiter.SetEnabled(false);
    w.Step(kFrame);
    EXPECT_EQ(waiter.passes, 2) << "a disabled behaviour's task goes on";
    object.SetActive(false);
    // Checked with no step in between: deactivation destroys the coroutine at once.
    EXPECT_TRUE(waiter.localDestroyed) << "the dropped task's frame is destroyed";
    EXPECT_FALSE(task);
    // Bringing the object and the behaviour back must not revive the task, so the pass count stays
    // where it was.
    object.SetActive(true);
    waiter.SetEnabled(true);
    for (int i = 0; i < 3; ++i)
        w.Step(kFrame);
    EXPECT_EQ(waiter.passes, 2) << "a dropped task never resumes";
}

TEST(Tasks, StartingATaskOnAnInactiveObjectIsRefused) {
    World w;
    auto& object = w.CreateObject("W");
    auto& waiter = object.AddComponent<Waiter>();
    object.SetActive(false);
    EXPECT_FALSE(waiter.StartTask(waiter.EveryFrame()));
    // Zero passes also shows that calling EveryFrame only creates the task; its body does not run
    // before StartTask accepts it.
    EXPECT_EQ(waiter.passes, 0);
}

TEST(Tasks, StopAllFromInsideATaskEndsItAtItsNextWaitAndKeepsTheNewOne) {
    World w;
    auto& waiter = w.CreateObject("W").AddComponent<Waiter>();
    waiter.StartTask(waiter.StopAllThenRestart()); // passes = 1
    w.Step(kFrame); // stops all, starts EveryFrame (passes = 2), reaches its wait
    EXPECT_EQ(waiter.passes, 2);
    w.Step(kFrame);
    w.Step(kFrame);
    EXPECT_EQ(waiter.passes, 4) << "the new task runs on; the stopped one never adds 100";
    // The new task alone is left; the stopped one no longer counts.
    EXPECT_EQ(w.Tasks().Count(), 1u);
}

TEST(Tasks, StoppingOneTaskLeavesTheOthers) {
    World w;
    auto& waiter = w.CreateObject("W").AddComponent<Waiter>();
    TaskHandle a = waiter.StartTask(waiter.EveryFrame());
    // 0.05 s is three frames of a sixtieth of a second, hence the resume in frame 3.
    TaskHandle b = waiter.StartTask(waiter.WaitScaled(0.05f));
    waiter.StopTask(a);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    for (int i = 0; i < 5; ++i)
        w.Step(kFrame);
    EXPECT_EQ(waiter.passes, 1) << "the stopped task ran its first pass only";
    EXPECT_EQ(waiter.resumedAtFrame, 3);
}

TEST(Tasks, DestroyingTheOwnerDropsItsTasksAtTheEndOfTheFrame) {
    World w;
    auto& object = w.CreateObject("W");
    auto& waiter = object.AddComponent<Waiter>();
    waiter.StartTask(waiter.EveryFrame());
    // Destroy only marks the object, so its task is still counted until the step below has
    // finished.
    w.Destroy(object);
    EXPECT_EQ(w.Tasks().Count(), 1u);
    w.Step(kFrame);
    EXPECT_EQ(w.Tasks().Count(), 0u);
}

} // namespace
