// The level-step triggers: zones with exact tags, detection switched off, delays and enable
// waits on game time, the stay gauge and the all-inside wait, the task counter and the zone
// that parks the car.

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/gameplay/CashManager.h"
#include "game/gameplay/level_steps/ActionTrigger.h"
#include "game/gameplay/level_steps/StayTrigger.h"
#include "game/gameplay/level_steps/TaskTrigger.h"
#include "game/vehicles/Drivable.h"
#include "packages/car_physics/CarController.h"
#include "tests/testkit/Probe.h"

using namespace engine;

namespace {

/// One physics step per frame (s).
constexpr double kStep = 0.02;
/// Frames of a quarter second, for the waits (exact in binary).
constexpr double kQuarter = 0.25;
// The zone is a 4 m box at the origin and reaches 2 m along z, while a 1 m mover standing here
// begins at 19.5 m, so the two cannot overlap.
const Vec3 kOutside{0, 0, 20};

// Holds one world per test with physics installed. The probe and game types are registered before
// any component is made, because scene listeners name their method as a string such as "Ping". No
// preferences store is current while these tests run.
struct Triggers : ::testing::Test {
    Triggers() {
        testkit::RegisterProbeTypes();
        game::RegisterGameTypes();
        Prefs::SetCurrent(nullptr);
        Physics::Install(world);
    }
    void Frames(int n, double dt = kStep) {
        for (int i = 0; i < n; ++i)
            world.Step(dt);
    }
    /// A static trigger box of 4 m at the origin carrying T.
    template <class T>
    T& Zone() {
        auto& g = world.CreateObject("Zone");
        g.AddComponent<BoxCollider>().SetSize({4, 4, 4});
        // The box becomes a trigger before T is added, so T starts its life beside a finished
        // zone.
        g.GetComponent<BoxCollider>()->SetTrigger(true);
        return g.template AddComponent<T>();
    }
    /// A kinematic box with a tag, standing outside the zones until moved.
    GameObject& Mover(const std::string& name, const std::string& tag) {
        auto& g = world.CreateObject(name);
        g.tag = tag;
        g.GetTransform().SetPosition(kOutside);
        // Kinematic, so the box stays where Place puts it instead of falling between frames.
        g.AddComponent<Rigidbody>().SetKinematic(true);
        g.AddComponent<BoxCollider>().SetSize({1, 1, 1});
        return g;
    }
    static void Place(GameObject& g, const Vec3& at) { g.GetTransform().SetPosition(at); }
    testkit::Probe& Counter(const char* name) {
        // Each counter sits on an object of its own, so destroying a zone leaves its count
        // readable. Several may share a name; the returned reference tells them apart.
        return world.CreateObject(name).AddComponent<testkit::Probe>();
    }
    static int Pings(const testkit::Probe& p) {
        // The probe's list may hold other calls too, so the entries equal to "Ping" are counted
        // instead of taking the list's size.
        return static_cast<int>(std::count(p.calls.begin(), p.calls.end(), "Ping"));
    }
    World world;
};

// ---- ActionTrigger ----

TEST_F(Triggers, AZoneReactsOnlyToItsTagLetterForLetter) {
    struct Case {
        const char* name;
        const char* zoneTag;
        const char* moverTag;
        int fires; // enter and exit events together
    };
    const Case cases[] = {
        {"the same tag fires on entering and on leaving", "Player", "Player", 2},
        {"a tag differing only in letter case fires nothing", "Player", "player", 0},
        {"an empty tag field matches nothing, not even an untagged object", "", "Untagged", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& zone = Zone<game::ActionTrigger>();
        zone.triggerTag = c.zoneTag;
        testkit::Probe& counter = Counter("Counter");
        // Both events feed the same counter, which is why a matching tag expects 2: one for the
        // entry and one for the exit.
        zone.onEnterEvent.AddSceneListener(counter, "Ping");
        zone.onExitEvent.AddSceneListener(counter, "Ping");
        GameObject& mover = Mover("Mover", c.moverTag);
        // One frame passes with the mover outside, so the move to the origin is a real entry.
        Frames(1);
        Place(mover, {0, 0, 0});
        Frames(2);
        Place(mover, kOutside);
        Frames(2);
        EXPECT_EQ(Pings(counter), c.fires);
        // The next case builds its zone at the same spot in the same world. Without this clean-up
        // and the frame after it, the old zone and mover would still be there to meet the new
        // ones.
        world.Destroy(zone.GetGameObject());
        world.Destroy(mover);
        Frames(1);
    }
}

// Walks one box through in, off, out, in, on, out. The counts end at one entry and one exit,
// although they belong to different visits: the first visit's exit and the second visit's entry
// both fell in the time when detection was off.
TEST_F(Triggers, DetectionSwitchedOffInsideLosesTheExitAndOnAgainWaitsForTheNextEntry) {
    auto& zone = Zone<game::ActionTrigger>();
    zone.triggerTag = "Player";
    testkit::Probe& entered = Counter("Entered");
    testkit::Probe& left = Counter("Left");
    zone.onEnterEvent.AddSceneListener(entered, "Ping");
    zone.onExitEvent.AddSceneListener(left, "Ping");
    GameObject& mover = Mover("Walker", "Player");
    Frames(1);
    Place(mover, {0, 0, 0});
    Frames(2);
    // Proves that the zone works at all; without it the zeros further down could come from a zone
    // that never fires.
    ASSERT_EQ(Pings(entered), 1);
    zone.setDetectionOff();
    Place(mover, kOutside);
    Frames(2);
    EXPECT_EQ(Pings(left), 0) << "the exit while off fires nothing";
    Place(mover, {0, 0, 0});
    Frames(2);
    zone.setDetectionOn();
    Frames(3);
    EXPECT_EQ(Pings(entered), 1) << "already inside when switched on: nothing";
    // This exit is reported although the entry before it was not, so onExitEvent does not depend
    // on onEnterEvent having fired for the same visit.
    Place(mover, kOutside);
    Frames(2);
    EXPECT_EQ(Pings(left), 1);
}

// ---- DelayTrigger, stateTrigger ----

TEST_F(Triggers, EveryDelayCallWaitsOnItsOwnAndDeactivationDropsThePendingOnes) {
    auto& g = world.CreateObject("Level");
    auto& delay = g.AddComponent<game::DelayTrigger>();
    delay.delay = 3;
    testkit::Probe& counter = Counter("Counter");
    delay.onDelay.AddSceneListener(counter, "Ping");
    Frames(1, kQuarter);
    std::vector<int> firedAtFrame;
    delay.CallDelayEvent();
    // The delay of 3 s is twelve frames of 0.25 s. The first call is made before frame 1 and fires
    // in frame 12; the second is made before frame 5, after four full frames, and fires in frame
    // 16. A shared timer would have given one firing, or a shifted one.
    for (int frame = 1; frame <= 20; ++frame) {
        if (frame == 5) delay.CallDelayEvent(); // one second after the first call
        int before = Pings(counter);
        Frames(1, kQuarter);
        if (Pings(counter) > before) firedAtFrame.push_back(frame);
    }
    EXPECT_EQ(firedAtFrame, (std::vector<int>{12, 16})) << "at 3 s and at 4 s after the first call";

    delay.CallDelayEvent();
    // One of the three seconds has passed when the object is switched off and on. The 4 s run
    // afterwards outlast both the 2 s that remained and a full new delay, so the wait is neither
    // resumed nor restarted.
    Frames(4, kQuarter);
    g.SetActive(false);
    g.SetActive(true);
    Frames(16, kQuarter);
    EXPECT_EQ(Pings(counter), 2) << "the wait died with the deactivation";
}

TEST_F(Triggers, AStateTriggerToggledWithinItsDelayFiresEachEventOnce) {
    auto& g = world.CreateObject("Step");
    // Switched off before the component is added, so its first enabling is the SetActive(true)
    // below, when the delay and both listeners are in place.
    g.SetActive(false);
    auto& state = g.AddComponent<game::stateTrigger>();
    state.onEnableDelay = 1;
    testkit::Probe& enabled = Counter("Enabled");
    testkit::Probe& disabled = Counter("Disabled");
    state.onEnableEvent.AddSceneListener(enabled, "Ping");
    state.onDisableEvent.AddSceneListener(disabled, "Ping");
    Frames(1, kQuarter);
    g.SetActive(true);
    Frames(2, kQuarter);
    // Half of the one-second delay has passed here. The disable event is checked straight after
    // this line with no frame between, so it fires at once and does not wait.
    g.SetActive(false);
    EXPECT_EQ(Pings(disabled), 1);
    g.SetActive(true);
    // Had the first activation's wait survived, it would have come due two frames into these
    // three, 1 s after that activation.
    Frames(3, kQuarter);
    EXPECT_EQ(Pings(enabled), 0) << "0.75 s after the second activation";
    Frames(1, kQuarter);
    EXPECT_EQ(Pings(enabled), 1) << "1 s after the second activation, and only for it";
    // Two more seconds leave room for a late second firing from either activation.
    Frames(8, kQuarter);
    EXPECT_EQ(Pings(enabled), 1);
    EXPECT_EQ(Pings(disabled), 1);
}

// ---- StayTrigger, StayTriggerTasks ----

struct StayRig {
    // Builds a zone for the tag "Player" with a gauge that starts hidden. The fill image is a
    // child of the gauge, so showing or hiding the parent covers both.
    StayRig(Triggers& t, float waitTime) {
        zone = &t.Zone<game::StayTrigger>();
        zone->tagName = "Player";
        zone->waitTime = waitTime;
        gauge = &t.world.CreateObject("Gauge");
        gauge->SetActive(false);
        fill = &t.world.CreateObject("Fill", &gauge->GetTransform()).AddComponent<Image>();
        zone->fillImageParent = gauge;
        zone->fillImage = fill;
        counter = &t.Counter("Counter");
        zone->onWaitComplete.AddSceneListener(*counter, "Ping");
    }
    // Plain pointers to objects owned by the test's world; the rig frees nothing and must not be
    // used after that world.
    game::StayTrigger* zone;
    GameObject* gauge;
    Image* fill;
    testkit::Probe* counter;
};

TEST_F(Triggers, TwoTaggedCollidersFillTheGaugeTwiceAsFastAndEitherLeavingStartsItAgain) {
    StayRig rig(*this, 0.5f);
    GameObject& a = Mover("A", "Player");
    GameObject& b = Mover("B", "Player");
    Mover("Stranger", "Untagged");
    Frames(1);
    Place(a, {0, 0, 0});
    Place(b, {0, 0, 1});
    // The untagged box stands in the zone as well. If it counted, five steps would give 0.3 s
    // instead of 0.2 s.
    world.FindObject("Stranger")->GetTransform().SetPosition({0, 0, -1});
    Frames(5);
    EXPECT_NEAR(rig.zone->currentWait, 0.2f, 1e-5f) << "two stays of 0.02 s in each of five steps";
    // The fill is the wait so far over the wait asked for: 0.2 / 0.5 = 0.4.
    EXPECT_NEAR(rig.fill->FillAmount(), 0.4f, 1e-4f);
    EXPECT_TRUE(rig.gauge->ActiveSelf());
    Place(b, kOutside);
    Frames(1);
    // The exit comes first in the step and resets; the one that stays then adds its own step.
    EXPECT_NEAR(rig.zone->currentWait, 0.02f, 1e-6f);
    // Again the share of the wait: 0.02 / 0.5 = 0.04.
    EXPECT_NEAR(rig.fill->FillAmount(), 0.04f, 1e-5f);
    EXPECT_EQ(Pings(*rig.counter), 0);
}

TEST_F(Triggers, AFullGaugeFiresAtEveryReportWhileATaggedColliderStays) {
    StayRig rig(*this, 0.1f);
    GameObject& a = Mover("A", "Player");
    Frames(1);
    Place(a, {0, 0, 0});
    Frames(4);
    EXPECT_EQ(Pings(*rig.counter), 0) << "0.08 s";
    Frames(2); // 0.1 s reached (the sum of 0.02 steps may land just below it)
    // Six steps have run, so this is 1 or 2, depending on whether the rounded sum of five steps
    // already reached 0.1. The later checks count from this value and hold either way.
    const int first = Pings(*rig.counter);
    EXPECT_GE(first, 1);
    EXPECT_FALSE(rig.gauge->ActiveSelf()) << "hidden after each completion";
    Frames(3);
    EXPECT_EQ(Pings(*rig.counter), first + 3) << "once per step";
    // Nine steps make 0.18 s of stay against a wait of 0.1 s, yet the fill stands at 1 and not at
    // 1.8.
    EXPECT_NEAR(rig.fill->FillAmount(), 1.0f, 1e-6f);
    Place(a, kOutside);
    Frames(2);
    // Compared exactly, because leaving sets the wait back to zero instead of counting it down.
    EXPECT_EQ(rig.zone->currentWait, 0.0f);
    EXPECT_EQ(Pings(*rig.counter), first + 3);
}

TEST_F(Triggers, AllItemsInsideCompleteAfterTwoSecondsInAllAndThenEveryFrame) {
    struct Case {
        const char* name;
        int totalItems;
        bool bringOne; // one tagged box enters at the start
        int framesToFirst;
    };
    const Case cases[] = {
        {"nothing expected: the first two seconds of frames", 0, false, 8},
        {"one expected and brought in: its entry is reported in the first step", 1, true, 8},
        {"two expected, one brought: never", 2, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& zone = Zone<game::StayTriggerTasks>();
        zone.tagname = "Box";
        zone.totalItems = c.totalItems;
        testkit::Probe& counter = Counter("Counter");
        zone.onComplete.AddSceneListener(counter, "Ping");
        GameObject& box = Mover("Box", "Box");
        if (c.bringOne) Place(box, {0, 0, 0});
        int first = -1;
        // Stops at the first firing or after 14 frames, which is 3.5 s and well past the 2 s that
        // eight frames of 0.25 s make. The case that must not fire leaves first at -1.
        for (int frame = 1; frame <= 14 && first < 0; ++frame) {
            Frames(1, kQuarter);
            if (Pings(counter) > 0) first = frame;
        }
        EXPECT_EQ(first, c.framesToFirst);
        if (first > 0) {
            Frames(3, kQuarter);
            // One firing ended the loop and three more frames add three.
            EXPECT_EQ(Pings(counter), 4) << "then every frame";
        }
        world.Destroy(zone.GetGameObject());
        world.Destroy(box);
        Frames(1, kQuarter);
    }
}

// ---- TaskCounter, TaskTrigger ----

TEST(TaskCounter, TheLastTaskFiresAndEveryLaterCallFiresAgain) {
    // This test runs without the fixture, so it registers the types itself before binding "Ping"
    // by name.
    testkit::RegisterProbeTypes();
    game::RegisterGameTypes();
    World w;
    auto& counter = w.CreateObject("Tasks").AddComponent<game::TaskCounter>();
    counter.totalTasks = 3;
    auto& probe = w.CreateObject("Probe").AddComponent<testkit::Probe>();
    counter.onTaskDone.AddSceneListener(probe, "Ping");
    // With totalTasks at 3, the calls take it to 2, 1, 0 and -1. The event fires once the number
    // is no longer above zero, so on the third call and again on the fourth; a caller that wants
    // it once must stop calling.
    std::vector<std::size_t> firesAfterEachCall;
    for (int i = 0; i < 4; ++i) {
        counter.TaskDone();
        firesAfterEachCall.push_back(probe.calls.size());
    }
    EXPECT_EQ(firesAfterEachCall, (std::vector<std::size_t>{0, 0, 1, 2}));
    EXPECT_EQ(counter.totalTasks, -1);
}

// One entry satisfies both tag fields, which puts the three effects in a fixed order within a
// single frame. The listener records what the world looks like at the moment of the event, since
// the end state alone could not show that order.
TEST_F(Triggers, ACarWhoseTagIsAlsoTheNegativeOneGetsTheHintThenTheEventThenIsParked) {
    auto& hub = world.CreateObject("Hub");
    auto& cash = hub.AddComponent<game::CashManager>();
    cash.cashtext = &world.CreateObject("Wallet").AddComponent<Label>();
    auto& infoBox = world.CreateObject("InfoBox");
    infoBox.SetActive(false);
    auto& info = world.CreateObject("Info", &infoBox.GetTransform()).AddComponent<Label>();
    // The hint travels through the CashManager: its TriggerInfo label receives the text, and the
    // label's inactive parent is what becomes visible.
    cash.TriggerInfo = &info;
    auto& park = world.CreateObject("ParkPoint");
    park.GetTransform().SetPosition({30, 0, 5});
    park.GetTransform().SetEulerAngles({0, 90, 0});
    auto& zone = Zone<game::TaskTrigger>();
    zone.TagName = "Car";
    zone.NegativeTag = "Car";
    zone.HintText = "Park it in the yard";
    zone.parkPoint = &park.GetTransform();
    std::vector<std::string> seenAtEvent;
    GameObject& car = Mover("Car", "Car");
    car.AddComponent<packages::car_physics::CarController>();
    car.AddComponent<game::Drivable>();
    zone.onTagEnter.AddListener([&] {
        seenAtEvent.push_back(infoBox.ActiveSelf() ? "hint shown" : "no hint");
        // The car must not have reached the park point yet, so listeners of onTagEnter still find
        // it in the zone.
        seenAtEvent.push_back(car.GetTransform().Position() == Vec3(30, 0, 5) ? "parked" : "not parked");
    });
    Frames(1);
    Place(car, {0, 0, 0});
    // The car is made dynamic so that the kinematic state checked at the end can only come from
    // parking. Gravity is switched off to keep it from falling during the frame.
    car.GetComponent<Rigidbody>()->SetKinematic(false);
    car.GetComponent<Rigidbody>()->SetUseGravity(false);
    Frames(1);
    EXPECT_EQ(seenAtEvent, (std::vector<std::string>{"hint shown", "not parked"}));
    EXPECT_EQ(info.text, "Park it in the yard");
    EXPECT_EQ(car.GetTransform().Position(), Vec3(30, 0, 5));
    // Rotations are compared by the angle between them, because converting from Euler angles may
    // leave rounding differences.
    EXPECT_LT(math::Angle(car.GetTransform().Rotation(), math::Euler(0, 90, 0)), 0.01f);
    EXPECT_TRUE(car.GetComponent<Rigidbody>()->IsKinematic());
}

} // namespace
