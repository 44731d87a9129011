// Rigid bodies: falling, resting, kinematic switches, teleports, forces and the centre of mass.

#include <cmath>

#include "tests/engine/physics/Fixture.h"
#include "tests/testkit/Scenes.h"

namespace physics_test {
namespace {

using BodyTest = PhysicsTest;

// Semi-implicit steps: v_n = -g n dt, y_n = y0 - g dt² n (n + 1) / 2.
float FallenAfter(int steps) {
    // kStep is a double, and everything below is float, so the step is narrowed once here. With
    // 1/50 s, dt² is 0.0004.
    const float dt = static_cast<float>(kStep);
    // Sums the drops of the single steps: step k moves the body by g k dt², and 1 + 2 + ... + n is
    // n (n + 1) / 2. For 10 steps that is 9.81 × 0.0004 × 55, about 0.216 m. The product of the
    // two step counts is even, so halving it loses nothing.
    return kG * dt * dt * static_cast<float>(steps * (steps + 1)) / 2.0f;
}

// Checks the integrator itself, with nothing to collide with. The expected drops are written out
// as numbers instead of calling FallenAfter, so a mistake in that helper cannot hide here.
TEST_F(BodyTest, FreeFallFollowsTheFixedStepExactly) {
    struct Case {
        const char* name;
        int steps;
        bool useGravity;
        float expectedDrop; // (m)
    };
    const Case cases[] = {
        {"after ten steps a body has fallen g dt² 55", 10, true, 9.81f * 0.0004f * 55},
        {"after twenty-five steps a body has fallen g dt² 325", 25, true, 9.81f * 0.0004f * 325},
        {"a body without gravity stays where it is", 25, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Physics::Install(w);
        auto& g = w.CreateObject("Ball");
        g.GetTransform().SetPosition({0, 100, 0});
        g.AddComponent<SphereCollider>();
        g.AddComponent<Rigidbody>().SetUseGravity(c.useGravity);
        for (int i = 0; i < c.steps; ++i)
            w.Step(kStep);
        EXPECT_NEAR(g.GetTransform().Position().y, 100 - c.expectedDrop, 1e-3f);
        // Velocity grows by g dt each step, so 10 steps give -1.962 m/s and 25 steps give -4.905
        // m/s. The tight tolerance leaves no room for a default linear drag of any size.
        EXPECT_NEAR(g.GetComponent<Rigidbody>()->Velocity().y, c.useGravity ? -kG * c.steps * 0.02f : 0,
                    1e-3f);
    }
}

// Each case drops a box from rest and reads its pose only after it has had time to stop, so the
// result does not depend on how it lands.
TEST_F(BodyTest, ABodyDroppedOnABoxSettlesOnItsTop) {
    struct Case {
        const char* name;
        float floorTop;
        Vec3 boxSize;
        float expectedCentre; // floor top + half the height (m)
    };
    const Case cases[] = {
        {"a unit cube rests with its centre half a metre above the floor", 0, {1, 1, 1}, 0.5f},
        {"a flat slab rests a tenth of a metre up", 0, {2, 0.2f, 2}, 0.1f},
        {"a cube on a raised floor rests on the raised top", 2, {1, 1, 1}, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Physics::Install(w);
        testkit::Floor(w, c.floorTop, {20, 1, 20});
        auto& box = w.CreateObject("Box");
        // The start height is relative to the floor top, so the raised floor gets the same drop as
        // the others. A unit cube falls 1.5 m in about 0.55 s, which leaves over two of the three
        // simulated seconds for settling.
        box.GetTransform().SetPosition({0, c.floorTop + 2, 0});
        box.AddComponent<BoxCollider>().SetSize(c.boxSize);
        box.AddComponent<Rigidbody>();
        for (int i = 0; i < 150; ++i)
            w.Step(kStep);
        EXPECT_NEAR(box.GetTransform().Position().y, c.expectedCentre, 0.02f);
        // The height alone could be right by chance while the box is still moving, so the speed
        // must be near zero as well.
        EXPECT_NEAR(glm::length(box.GetComponent<Rigidbody>()->Velocity()), 0, 0.05f);
    }
}

// Uses a radius that differs from half a unit cube, so a shape with the wrong size would rest at
// another height. The 2.75 m fall takes about 0.75 s of the 3 s.
TEST_F(BodyTest, ASphereRestsItsRadiusAboveTheFloor) {
    Floor(0);
    auto& ball = world.CreateObject("Ball");
    ball.GetTransform().SetPosition({0, 3, 0});
    ball.AddComponent<SphereCollider>().SetRadius(0.25f);
    ball.AddComponent<Rigidbody>();
    Step(150);
    EXPECT_NEAR(Y(ball), 0.25f, 0.02f);
}

// Goes from dynamic to kinematic and back on one body, checking that each switch keeps the pose
// and that no old speed survives.
TEST_F(BodyTest, SwitchingKinematicKeepsThePlace) {
    auto& box = Box("Box", {0, 10, 0});
    Rigidbody& rb = BodyOf(box);
    Step(10);
    const float fallen = 10 - Y(box);
    EXPECT_NEAR(fallen, FallenAfter(10), 1e-3f);

    rb.SetKinematic(true);
    // Read after the switch and before the next step, so the exact comparisons below also catch a
    // jump caused by the first kinematic step.
    const float held = Y(box);
    Step(20);
    EXPECT_FLOAT_EQ(Y(box), held) << "a kinematic body does not fall";

    rb.SetVelocity({0, 30, 0}); // accepted and harmless
    Step(5);
    EXPECT_FLOAT_EQ(Y(box), held);

    rb.SetKinematic(false);
    // The body must start again from rest. It moved at about 1.96 m/s before it was held, which
    // would add 0.39 m to this 0.2 s fall, and the 30 m/s set while it was kinematic would lift it
    // by 6 m.
    Step(10);
    EXPECT_NEAR(Y(box), held - FallenAfter(10), 2e-3f) << "made dynamic again, it falls from where it was";
}

TEST_F(BodyTest, AKinematicBodyMadeAwayFromTheOriginStartsAtRestAndFallsFromThereWhenReleased) {
    // The object is made inside the load scope but used after it ends, so a pointer carries it
    // out.
    GameObject* made = nullptr;
    {
        World::LoadScope scope(world); // as a scene file makes it: kinematic before it exists
        made = &Box("Box", {30, 10, 0});
        BodyOf(*made).SetKinematic(true);
    }
    GameObject& box = *made;
    Rigidbody& rb = BodyOf(box);
    // This first step is where a false velocity would show. A body taken to have come from the
    // origin would have covered about 31.6 m in 0.02 s, some 1580 m/s, and would fly off once
    // released.
    Step(1);
    EXPECT_NEAR(glm::length(rb.Velocity()), 0, 1e-4f) << "no velocity from a move it never made";
    rb.SetKinematic(false);
    Step(10);
    EXPECT_NEAR(Y(box), 10 - FallenAfter(10), 2e-3f);
    EXPECT_NEAR(box.GetTransform().Position().x, 30, 1e-3f) << "not launched sideways";
}

TEST_F(BodyTest, AKinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    Floor(0);
    auto& pusher = Box("Pusher", {-3, 0.5f, 0});
    BodyOf(pusher).SetKinematic(true);
    auto& crate = Box("Crate", {0, 0.5f, 0});
    // Lets both boxes come to rest on the floor before the push starts.
    Step(25);
    for (int i = 0; i < 100; ++i) { // 2 m/s for two seconds
        // One small move before each step is what gives the pusher its speed: 0.04 m in 0.02 s is
        // 2 m/s. Its front face starts at x = -2.5 and meets the crate's near face at x = -0.5
        // after about 50 moves.
        pusher.GetTransform().SetPosition({-3 + 0.04f * (i + 1), 0.5f, 0});
        Step();
    }
    EXPECT_NEAR(pusher.GetTransform().Position().x, 1, 1e-5f);
    EXPECT_NEAR(Y(pusher), 0.5f, 1e-5f);
    // The pusher's front face reached x = 1.5: the crate's centre is at least at x = 2.
    EXPECT_GT(crate.GetTransform().Position().x, 1.95f);
}

// Separates a teleport from a drive. Both are made by setting the transform of a kinematic body,
// so only the size of the move in one step tells them apart, for turning as well as for shifting.
TEST_F(BodyTest, AKinematicMoveNothingCouldMakeInOneStepIsATeleportThatThrowsNothing) {
    // The pusher goes from `from` to `to`, turning by `turn` about the vertical, in `steps` equal
    // moves, one per step, then stays; the crate stands where the pusher ends or on its way.
    struct Move {
        Vec3 size, from, to;
        float turn; // (degrees)
        int steps;
    };
    struct Case {
        const char* name;
        Move pusher;
        Vec3 crateAt;
        float minSpeed, maxSpeed; // bounds of the crate's fastest speed (m/s)
    };
    const Case cases[] = {
        // 40 m in one step would be a push at 2000 m/s.
        {"a box put 40 m away, half into a crate, leaves the crate near rest",
         {{1, 1, 1}, {-40, 0.5f, 0}, {-0.5f, 0.5f, 0}, 0, 1},
         {0, 0.5f, 0},
         0,
         5},
        // The end of a 6 m beam turned a quarter in one step would sweep at about 235 m/s.
        {"a beam turned a quarter about in one step, its end into a crate, leaves the crate near rest",
         {{1, 1, 6}, {0, 0.5f, 0}, {0, 0.5f, 0}, 90, 1},
         {3, 0.5f, 0},
         0,
         5},
        // 0.4 m a step is 20 m/s: a real push, so the crate leaves at about the pusher's speed.
        {"a box driven at 20 m/s into a crate still pushes it at about that speed",
         {{1, 1, 1}, {-6, 0.5f, 0}, {2, 0.5f, 0}, 0, 20},
         {0, 0.5f, 0},
         15,
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Physics::Install(w);
        // The floor is 200 m wide so that it also lies under the pusher that starts at x = -40.
        testkit::Floor(w, 0, {200, 1, 200});
        const Move& m = c.pusher;
        GameObject& pusher = testkit::Box(w, "Pusher", m.from, m.size);
        pusher.GetComponent<Rigidbody>()->SetKinematic(true);
        GameObject& crate = testkit::Box(w, "Crate", c.crateAt);
        // Settles the crate first, so that the speeds recorded below come from the pusher alone.
        for (int i = 0; i < 10; ++i)
            w.Step(kStep);
        // The peak is kept rather than the final speed, because a crate that was thrown may have
        // slowed down again by the end.
        float fastest = 0;
        // The extra 25 steps, half a second, watch the crate after the pusher has arrived, when an
        // overlap is being resolved.
        for (int i = 1; i <= m.steps + 25; ++i) {
            // The share of the way done, held at 1 after the last move. With 20 steps from x = -6
            // to x = 2, i = 5 gives 0.25 and x = -4; with a single step the first pass already
            // gives the end pose.
            const float t = static_cast<float>(std::min(i, m.steps)) / static_cast<float>(m.steps);
            pusher.GetTransform().SetPositionAndRotation(m.from + (m.to - m.from) * t,
                                                         math::Euler({0, m.turn * t, 0}));
            w.Step(kStep);
            fastest = std::max(fastest, glm::length(crate.GetComponent<Rigidbody>()->Velocity()));
        }
        // A lower bound of 0 cannot fail, so this matters only for the driven box, where it proves
        // that real pushes are not mistaken for teleports.
        EXPECT_GE(fastest, c.minSpeed);
        EXPECT_LE(fastest, c.maxSpeed);
    }
}

TEST_F(BodyTest, SettingTheTransformTeleportsTheBody) {
    struct Case {
        const char* name;
        Vec3 to;
        Vec3 eulerTo;
    };
    const Case cases[] = {
        {"a resting body set up in the air falls from there", {5, 3, -2}, {0, 0, 0}},
        {"a resting body set turned keeps the new turn", {0, 0.5f, 0}, {0, 90, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Physics::Install(w);
        testkit::Floor(w);
        auto& box = w.CreateObject("Box");
        box.GetTransform().SetPosition({0, 0.5f, 0});
        box.AddComponent<BoxCollider>();
        box.AddComponent<Rigidbody>();
        // One second on the floor brings the box to rest, so the teleport has to move a body that
        // has stopped.
        for (int i = 0; i < 50; ++i)
            w.Step(kStep);
        box.GetTransform().SetPositionAndRotation(c.to, math::Euler(c.eulerTo));
        w.Step(kStep);
        const Vec3 p = box.GetTransform().Position();
        EXPECT_NEAR(p.x, c.to.x, 1e-3f);
        EXPECT_NEAR(p.z, c.to.z, 1e-3f);
        // Only the case that ends in the air has a fall to measure. One step from rest drops it
        // about 4 mm; the turned box stays on the floor, so its height says nothing new.
        if (c.to.y > 1) {
            EXPECT_NEAR(p.y, c.to.y - FallenAfter(1), 2e-3f);
        }
        EXPECT_LT(math::Angle(box.GetTransform().Rotation(), math::Euler(c.eulerTo)), 0.5f);
    }
}

// Covers how each mode treats mass and time: Force is amount × dt / mass, Acceleration is amount ×
// dt, Impulse is amount / mass and VelocityChange is the amount itself.
TEST_F(BodyTest, ForcesAndImpulsesChangeTheVelocityByHand) {
    struct Case {
        const char* name;
        ForceMode mode;
        float amount;        // along x
        float mass;          // (kg)
        float expectedSpeed; // after one step (m/s)
    };
    const Case cases[] = {
        {"a 10 N force on 2 kg gives 5 m/s² for one step", ForceMode::Force, 10, 2, 0.1f},
        {"an acceleration of 10 m/s² ignores the mass", ForceMode::Acceleration, 10, 2, 0.2f},
        {"an impulse of 10 N·s on 2 kg gives 5 m/s", ForceMode::Impulse, 10, 2, 5},
        {"a velocity change of 10 m/s ignores the mass", ForceMode::VelocityChange, 10, 2, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Physics::Install(w);
        auto& g = w.CreateObject("Body");
        g.AddComponent<SphereCollider>();
        auto& rb = g.AddComponent<Rigidbody>();
        rb.SetMass(c.mass);
        rb.SetUseGravity(false);
        rb.AddForce({c.amount, 0, 0}, c.mode);
        w.Step(kStep);
        EXPECT_NEAR(rb.Velocity().x, c.expectedSpeed, 1e-4f);
        // The new velocity is used for the move of the same step, so the body has already
        // travelled v dt: 5 m/s gives 0.1 m.
        EXPECT_NEAR(g.GetTransform().Position().x, c.expectedSpeed * 0.02f, 1e-4f);
        // A second step with no new call would double the speed if the force were kept.
        w.Step(kStep);
        EXPECT_NEAR(rb.Velocity().x, c.expectedSpeed, 1e-4f) << "a force lasts one step only";
    }
}

TEST_F(BodyTest, TorqueAndOffCentreImpulsesTurnTheBody) {
    // A 6 kg unit cube has inertia 6 × (1 + 1) / 12 = 1 kg·m² about each axis.
    auto& a = world.CreateObject("A");
    a.AddComponent<BoxCollider>();
    auto& ra = a.AddComponent<Rigidbody>();
    ra.SetMass(6);
    ra.SetUseGravity(false);
    ra.SetAngularDrag(0);
    // An impulse shows in the velocity at once, so no step is needed before reading it: 2 N·m·s on
    // 1 kg·m² gives 2 rad/s.
    ra.AddTorque({0, 2, 0}, ForceMode::Impulse);
    EXPECT_NEAR(ra.AngularVelocity().y, 2, 1e-4f);

    auto& b = world.CreateObject("B");
    b.GetTransform().SetPosition({10, 0, 0});
    b.AddComponent<BoxCollider>();
    auto& rbb = b.AddComponent<Rigidbody>();
    rbb.SetMass(6);
    rbb.SetUseGravity(false);
    rbb.SetAngularDrag(0);
    Step(); // places the body with its shape
    // 6 N·s along +z at 0.5 m along +x: 1 m/s, and (0.5, 0, 0) × (0, 0, 6) = (0, -3, 0).
    rbb.AddForceAtPosition({0, 0, 6}, {10.5f, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rbb.Velocity().z, 1, 1e-4f);
    EXPECT_NEAR(rbb.AngularVelocity().y, -3, 1e-3f);
    // The point lies 1 m along z from the centre. The body's own 1 m/s is along z too, so the x
    // part read here comes from the turning alone.
    EXPECT_NEAR(rbb.GetPointVelocity({10, 0, 1}).x, -3, 1e-3f) << "ω × r = (0, -3, 0) × (0, 0, 1)";
}

TEST_F(BodyTest, TheCentreOfMassIsComputedFromTheShapesUntilSet) {
    struct Case {
        const char* name;
        bool set;
        Vec3 setTo;
        Vec3 expectedLocal;
    };
    const Case cases[] = {
        {"two equal boxes two metres apart balance halfway", false, {}, {1, 0, 0}},
        {"a set centre of mass wins over the shapes", true, {0, -0.5f, 0.25f}, {0, -0.5f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Physics::Install(w);
        auto& g = w.CreateObject("Body");
        g.GetTransform().SetPosition({3, 4, 5});
        auto& rb = g.AddComponent<Rigidbody>();
        rb.SetUseGravity(false);
        g.AddComponent<BoxCollider>();
        // The child has no body of its own, so its box counts towards the parent's body. Both
        // cases have it, so in the second one the shapes would still give (1, 0, 0) if the set
        // value were lost.
        auto& child = w.CreateObject("Right", &g.GetTransform());
        child.GetTransform().SetLocalPosition({2, 0, 0});
        child.AddComponent<BoxCollider>();
        if (c.set) rb.SetCenterOfMass(c.setTo);
        w.Step(kStep);
        const Vec3 local = rb.CenterOfMass();
        EXPECT_NEAR(local.x, c.expectedLocal.x, 1e-5f);
        EXPECT_NEAR(local.y, c.expectedLocal.y, 1e-5f);
        EXPECT_NEAR(local.z, c.expectedLocal.z, 1e-5f);
        // This local hides the fixture's world for the rest of the loop body; the case runs in w.
        // The object is not turned, so the world centre is just its position plus the local
        // centre.
        const Vec3 world = rb.WorldCenterOfMass();
        EXPECT_NEAR(world.x, 3 + c.expectedLocal.x, 1e-4f);
        EXPECT_NEAR(world.y, 4 + c.expectedLocal.y, 1e-4f);
        EXPECT_NEAR(g.GetTransform().Position().x, 3, 1e-4f) << "the object does not move with the centre";
    }
}

TEST_F(BodyTest, AForceThroughTheCentreOfMassDoesNotTurnTheBody) {
    auto& g = world.CreateObject("Body");
    auto& rb = g.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    g.AddComponent<BoxCollider>();
    // Moves the centre a metre away from the box, so the centre of mass and the object's origin
    // can be told apart.
    rb.SetCenterOfMass({0, 0, 1});
    Step();
    rb.AddForceAtPosition({10, 0, 0}, {0, 0, 1}, ForceMode::Impulse);
    EXPECT_NEAR(glm::length(rb.AngularVelocity()), 0, 1e-5f);
    // No step has run, so the body is still where it was. The arm from the centre is now (0, 0,
    // -1), and crossed with (10, 0, 0) it gives a turn of -10 N·m·s about y.
    rb.AddForceAtPosition({10, 0, 0}, {0, 0, 0}, ForceMode::Impulse);
    EXPECT_GT(glm::length(rb.AngularVelocity()), 0.1f) << "a metre off the centre it turns";
}

TEST_F(BodyTest, ADisabledBodyLeavesTheSimulationAndItsCollidersBecomeStatic) {
    auto& box = Box("Box", {0, 10, 0});
    BodyOf(box).SetEnabled(false);
    Step(10);
    EXPECT_FLOAT_EQ(Y(box), 10);
    EXPECT_EQ(box.GetComponent<BoxCollider>()->AttachedRigidbody(), nullptr);
    // The ray must still hit the box: the collider stays in the scene and only its link to the
    // body is gone.
    auto hit = physics.Raycast({0, 20, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody.Get(), nullptr);
    BodyOf(box).SetEnabled(true);
    // The fall starts from rest at 10 m, so the time spent disabled must not have built up any
    // speed.
    Step(10);
    EXPECT_NEAR(Y(box), 10 - FallenAfter(10), 2e-3f);
}

TEST_F(BodyTest, GravityCanBeChanged) {
    EXPECT_EQ(physics.Gravity(), Vec3(0, -9.81f, 0));
    // Set before the box is made, so the box never has a step under the default gravity and its
    // height can be compared exactly.
    physics.SetGravity({0, 0, 0});
    auto& box = Box("Box", {0, 10, 0});
    Step(10);
    EXPECT_FLOAT_EQ(Y(box), 10);
}

} // namespace
} // namespace physics_test
