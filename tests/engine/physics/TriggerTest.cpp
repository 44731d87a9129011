// Trigger reports: counts per step and per pair, who receives them, and what activation,
// deactivation and handlers do to them.

#include "tests/engine/physics/Fixture.h"
#include "tests/testkit/Scenes.h"

namespace physics_test {
namespace {

using TriggerTest = PhysicsTest;

// A falling body's centre after n steps: y0 - 0.001962 n (n + 1) (g dt² / 2 with dt = 0.02 s).
// A unit cube overlaps a zone of height 2 centred at 0 while |y| < 1.5. A step's reports are
// for the placement the step started from, so each overlapping placement gives one stay.
TEST_F(TriggerTest, ABoxFallingThroughAZoneEntersStaysOncePerStepAndExits) {
    struct Case {
        const char* name;
        float startY;
        int expectedStays;
    };
    const Case cases[] = {
        // y0 = 3: placements n = 28 (y = 1.407) to 47 (y = -1.426) overlap; n = 27 is at 1.517.
        {"dropped from 3 m it overlaps for twenty placements", 3, 20},
        // y0 = 2: n = 16 (y = 1.466) to 41 (y = -1.379); n = 15 is at 1.529, n = 42 at -1.543.
        {"dropped from 2 m it overlaps for twenty-six placements", 2, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a world of its own, so contacts and counts from one drop cannot leak into
        // the next.
        World w;
        Physics::Install(w);
        auto& zone = w.CreateObject("Zone");
        zone.GetTransform().SetLocalScale({1, 1, 1});
        auto& box = zone.AddComponent<BoxCollider>();
        // Half the zone's height plus half the cube's gives 1 + 0.5 = 1.5, the overlap limit on
        // |y|. The zone is 4 m wide in x and z and the body falls along its centre line, so height
        // alone decides the counts.
        box.SetSize({4, 2, 4});
        box.SetTrigger(true);
        auto& zoneLog = zone.AddComponent<TriggerLog>();
        auto& body = w.CreateObject("Body");
        body.GetTransform().SetPosition({0, c.startY, 0});
        body.AddComponent<BoxCollider>();
        body.AddComponent<Rigidbody>();
        auto& bodyLog = body.AddComponent<TriggerLog>();
        // Eighty steps carry both drops well past the zone: from 3 m the first placement below it
        // is n = 48 at y = -1.615, from 2 m it is n = 42. The steps left over would show a stay
        // sent after the exit.
        for (int i = 0; i < 80; ++i)
            w.Step(kStep);
        EXPECT_EQ(zoneLog.enters, 1);
        EXPECT_EQ(zoneLog.stays, c.expectedStays);
        EXPECT_EQ(zoneLog.exits, 1);
        EXPECT_EQ(bodyLog.enters, 1) << "the body's side hears the same reports";
        EXPECT_EQ(bodyLog.stays, c.expectedStays);
        EXPECT_EQ(bodyLog.exits, 1);
        // front() and back() need at least one entry, so an empty log ends the test here instead
        // of reading from an empty container.
        ASSERT_FALSE(zoneLog.others.empty());
        EXPECT_EQ(zoneLog.others.front(), "enter Body");
        EXPECT_EQ(zoneLog.others[1], "stay Body") << "the first step of a touch reports enter, then stay";
        EXPECT_EQ(zoneLog.others.back(), "exit Body");
    }
}

// Contacts are counted per pair of colliders, not per body. Front spans z = 0.5 to 1.5 and Back
// -1.5 to -0.5, both well inside a zone reaching from -5 to 5, so ten steps give 2 × 10 = 20
// stays.
TEST_F(TriggerTest, TwoCollidersOfOneBodyInAZoneGiveTwoStaysPerStep) {
    Zone("Zone", {0, 0, 0}, {10, 10, 10});
    auto& car = world.CreateObject("Car");
    auto& rb = car.AddComponent<Rigidbody>();
    // With gravity off the car stays where it was built, so neither pair can break during the ten
    // steps.
    rb.SetUseGravity(false);
    auto& carLog = car.AddComponent<TriggerLog>();
    auto& front = world.CreateObject("Front", &car.GetTransform());
    front.GetTransform().SetLocalPosition({0, 0, 1});
    front.AddComponent<BoxCollider>();
    auto& frontLog = front.AddComponent<TriggerLog>();
    auto& back = world.CreateObject("Back", &car.GetTransform());
    back.GetTransform().SetLocalPosition({0, 0, -1});
    back.AddComponent<BoxCollider>();
    Step(10);
    TriggerLog& zoneLog = LogOf(*world.FindObject("Zone"));
    EXPECT_EQ(zoneLog.enters, 2);
    EXPECT_EQ(zoneLog.stays, 20) << "one stay per collider pair per step";
    EXPECT_EQ(carLog.enters, 2) << "the body's object hears both of its colliders";
    EXPECT_EQ(carLog.stays, 20);
    EXPECT_EQ(frontLog.stays, 10) << "a collider's own object hears only its own pair";
}

// Each visitor must touch the zone from the first step to the last, which is why all cases share
// the same counts: one enter, 200 stays and no exit.
TEST_F(TriggerTest, PairsThatMustReport) {
    struct Case {
        const char* name;
        std::function<void(World&)> build; // puts something named "Visitor" in the zone
    };
    const Case cases[] = {
        {"a static zone and a kinematic body",
         [](World& w) {
             auto& v = w.CreateObject("Visitor");
             v.AddComponent<BoxCollider>();
             v.AddComponent<Rigidbody>().SetKinematic(true);
         }},
        {"a static zone and a character controller",
         [](World& w) { w.CreateObject("Visitor").AddComponent<CharacterController>(); }},
        {"a static zone and a body resting asleep on the floor",
         [](World& w) {
             // The floor's top is at y = -1 and the cube's centre at -0.5, so the cube starts in
             // resting contact. The floor also overlaps the zone, which reaches down to -2, but
             // both are static and such a pair reports nothing; otherwise enters would be 2.
             testkit::Floor(w, -1, {20, 1, 20});
             auto& v = w.CreateObject("Visitor");
             v.GetTransform().SetPosition({0, -0.5f, 0});
             v.AddComponent<BoxCollider>();
             v.AddComponent<Rigidbody>();
         }},
        {"a trigger on a body and a static wall",
         [](World& w) {
             auto& v = w.CreateObject("Visitor");
             v.AddComponent<BoxCollider>();
             // The visitor's own box is solid, as is the zone in this case, so their overlap gives
             // no trigger report. The one enter comes from the Sensor child, whose sphere belongs
             // to the visitor's body.
             v.AddComponent<Rigidbody>().SetKinematic(true);
             auto& sensor = w.CreateObject("Sensor", &v.GetTransform());
             sensor.AddComponent<SphereCollider>().SetTrigger(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Physics::Install(w);
        auto& zone = w.CreateObject("Zone");
        auto& box = zone.AddComponent<BoxCollider>();
        box.SetSize({4, 4, 4});
        // The case name acts as data here: the zone is solid for the name that starts with "a
        // trigger on a body" and a trigger for the others. Renaming that case would change what it
        // tests.
        box.SetTrigger(!std::string(c.name).starts_with("a trigger on a body"));
        auto& log = zone.AddComponent<TriggerLog>();
        c.build(w);
        for (int i = 0; i < 200; ++i) // four seconds: long enough for the resting body to sleep
            w.Step(kStep);
        EXPECT_EQ(log.enters, 1);
        // One stay per step means that a body asleep inside the zone must go on reporting. A
        // contact lost on falling asleep would also show up as an exit or a second enter.
        EXPECT_EQ(log.stays, 200);
        EXPECT_EQ(log.exits, 0);
    }
}

// The colliders in each case overlap at the origin from the start, so the silence comes from the
// rule for the pair and not from distance. A pair that did report would give 1 enter and 10 stays.
TEST_F(TriggerTest, PairsThatNeverReport) {
    struct Case {
        const char* name;
        std::function<void(World&)> build;
    };
    const Case cases[] = {
        {"a trigger and a solid collider of the same body",
         [](World& w) {
             auto& v = w.CreateObject("Visitor");
             v.AddComponent<Rigidbody>().SetUseGravity(false);
             v.AddComponent<BoxCollider>();
             auto& sensor = w.CreateObject("Sensor", &v.GetTransform());
             sensor.AddComponent<BoxCollider>().SetTrigger(true);
             sensor.AddComponent<TriggerLog>();
         }},
        {"a static trigger and a static collider",
         [](World& w) {
             auto& zone = w.CreateObject("Zone");
             auto& box = zone.AddComponent<BoxCollider>();
             box.SetTrigger(true);
             zone.AddComponent<TriggerLog>();
             w.CreateObject("Wall").AddComponent<BoxCollider>();
         }},
        {"a zone and a body on layers that do not collide",
         [](World& w) {
             // The layer rule is set on this case's own world, so the other cases keep their
             // defaults. It comes before the objects are created, so the pair is excluded from the
             // first step on.
             Physics::Of(w).SetLayerCollision(4, 5, false);
             auto& zone = w.CreateObject("Zone");
             zone.SetLayer(4);
             zone.AddComponent<BoxCollider>().SetTrigger(true);
             zone.AddComponent<TriggerLog>();
             auto& v = w.CreateObject("Visitor");
             v.SetLayer(5);
             v.AddComponent<BoxCollider>();
             v.AddComponent<Rigidbody>().SetUseGravity(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Physics::Install(w);
        c.build(w);
        for (int i = 0; i < 10; ++i)
            w.Step(kStep);
        int reports = 0;
        // The builders put their logs on different objects, so the sum runs over all objects in
        // the world and no builder has to say who listens.
        for (GameObject* g : w.Objects())
            if (auto* log = g->GetComponent<TriggerLog>()) reports += log->enters + log->stays + log->exits;
        EXPECT_EQ(reports, 0);
    }
}

TEST_F(TriggerTest, LeavingWithoutExitAndComingBackWithAFreshEnter) {
    struct Case {
        const char* name;
        // The zone is passed to each toggle, but the last case uses it just to reach the world,
        // where it switches the visitor's parent instead.
        std::function<void(GameObject& zone, bool on)> toggle;
    };
    const Case cases[] = {
        {"deactivating the zone object", [](GameObject& zone, bool on) { zone.SetActive(on); }},
        {"disabling the zone collider",
         [](GameObject& zone, bool on) { zone.GetComponent<BoxCollider>()->SetEnabled(on); }},
        {"deactivating the visitor's parent",
         [](GameObject& zone, bool on) { zone.GetWorld().FindObject("Holder")->SetActive(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Physics::Install(w);
        auto& zone = w.CreateObject("Zone");
        zone.AddComponent<BoxCollider>().SetTrigger(true);
        zone.GetComponent<BoxCollider>()->SetSize({4, 4, 4});
        auto& log = zone.AddComponent<TriggerLog>();
        auto& holder = w.CreateObject("Holder");
        auto& v = w.CreateObject("Visitor", &holder.GetTransform());
        v.AddComponent<BoxCollider>();
        v.AddComponent<Rigidbody>().SetUseGravity(false);
        for (int i = 0; i < 5; ++i)
            w.Step(kStep);
        // Five steps of touch have given 1 enter and 5 stays. Switching one side off forgets the
        // pair, so the next five steps add nothing, not even an exit.
        c.toggle(zone, false);
        for (int i = 0; i < 5; ++i)
            w.Step(kStep);
        EXPECT_EQ(log.enters, 1);
        EXPECT_EQ(log.exits, 0) << "no exit for a collider that went away while touching";
        EXPECT_EQ(log.stays, 5);
        // In the parent case this looks up Holder while it is inactive, so the test relies on
        // FindObject finding inactive objects. Nothing has moved meanwhile, so the touch resumes
        // at once and the stays reach 5 + 5 = 10.
        c.toggle(zone, true);
        for (int i = 0; i < 5; ++i)
            w.Step(kStep);
        EXPECT_EQ(log.enters, 2) << "back while touching: a fresh enter";
        EXPECT_EQ(log.exits, 0);
        EXPECT_EQ(log.stays, 10);
    }
}

TEST_F(TriggerTest, ADestroyedVisitorSendsNoExit) {
    auto& zone = Zone("Zone", {0, 0, 0}, {4, 4, 4});
    auto& v = Box("Visitor", {0, 0, 0});
    BodyOf(v).SetUseGravity(false);
    Step(3);
    // The reference v must not be used after this call, so the checks below read the zone's log
    // alone.
    world.Destroy(v);
    Step(3);
    EXPECT_EQ(LogOf(zone).enters, 1);
    EXPECT_EQ(LogOf(zone).stays, 3);
    EXPECT_EQ(LogOf(zone).exits, 0);
}

TEST_F(TriggerTest, AHandlerThatDeactivatesTheZoneDropsThePendingReports) {
    // Two car colliders in the zone: two pairs, so two enters and then two stays per step.
    auto& zone = Zone("Zone", {0, 0, 0}, {10, 10, 10});
    TriggerLog& zoneLog = LogOf(zone);
    // The handler switches off its own object in the middle of a step's reports. On the zone's
    // side the first step goes enter, enter, stay, and nothing follows.
    zoneLog.onStay = [](TriggerLog& self) { self.GetGameObject().SetActive(false); };
    auto& car = world.CreateObject("Car");
    car.AddComponent<Rigidbody>().SetUseGravity(false);
    auto& carLog = car.AddComponent<TriggerLog>();
    for (float z : {-1.0f, 1.0f}) {
        auto& part = world.CreateObject("Part", &car.GetTransform());
        part.GetTransform().SetLocalPosition({0, 0, z});
        part.AddComponent<BoxCollider>();
    }
    // The four steps after the first run with the zone inactive. Without the handler, five steps
    // over two pairs would give 10 stays on each side.
    Step(5);
    EXPECT_EQ(zoneLog.enters, 2) << "enters go out before stays";
    EXPECT_EQ(zoneLog.stays, 1) << "the second stay was pending when the zone went off";
    EXPECT_EQ(carLog.enters, 2);
    EXPECT_EQ(carLog.stays, 0) << "the zone reports first; the car's side of it is dropped";
    EXPECT_EQ(zoneLog.exits + carLog.exits, 0);
}

TEST_F(TriggerTest, DisabledBehavioursHearNothing) {
    auto& zone = Zone("Zone", {0, 0, 0}, {4, 4, 4});
    // This disables just the listening behaviour. The zone object and its collider stay active, so
    // the pair is still tracked and the visitor gets its 3 stays.
    LogOf(zone).SetEnabled(false);
    auto& v = Box("Visitor", {0, 0, 0});
    BodyOf(v).SetUseGravity(false);
    auto& visitorLog = v.AddComponent<TriggerLog>();
    Step(3);
    EXPECT_EQ(LogOf(zone).enters + LogOf(zone).stays, 0);
    EXPECT_EQ(visitorLog.stays, 3) << "the other side still hears its reports";
}

TEST_F(TriggerTest, ATeleportIntoAZoneIsReportedInTheNextStep) {
    auto& zone = Zone("Zone", {0, 0, 0}, {4, 4, 4});
    auto& v = Box("Visitor", {0, 0, 20});
    BodyOf(v).SetUseGravity(false);
    Step(3);
    EXPECT_EQ(LogOf(zone).enters, 0);
    // The next step starts from this new placement, so a single step is enough for the enter.
    v.GetTransform().SetPosition({0, 0, 0});
    Step(1);
    EXPECT_EQ(LogOf(zone).enters, 1);
    v.GetTransform().SetPosition({0, 0, 20});
    // A body that moves away does get its exit, unlike one destroyed or deactivated while
    // touching: both colliders are still there and no longer overlap.
    Step(1);
    EXPECT_EQ(LogOf(zone).exits, 1);
}

} // namespace
} // namespace physics_test
