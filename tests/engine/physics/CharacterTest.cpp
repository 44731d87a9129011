// The character controller: walking, steps, walls, ledges, the enabled flag, and being seen
// by rays. A 2 m capsule of radius 0.5 with skin 0.08 stands with its centre at 1.08 m.

#include "tests/engine/physics/Fixture.h"
#include "tests/testkit/Scenes.h"

namespace physics_test {
namespace {

constexpr float kStand = 1.08f; // centre height on the floor (m): half height + skin

class CharacterTest : public PhysicsTest {
protected:
    CharacterController& Walker(const Vec3& at) {
        auto& g = world.CreateObject("Walker");
        g.GetTransform().SetPosition(at);
        return g.AddComponent<CharacterController>();
    }

    // Each frame: a sideways move, then a gravity move, then a world step; returns the grounded
    // flag of each sideways move.
    std::vector<bool> Walk(CharacterController& cc, const Vec3& perFrame, int frames) {
        std::vector<bool> grounded;
        for (int i = 0; i < frames; ++i) {
            cc.Move(perFrame);
            grounded.push_back(cc.IsGrounded());
            cc.Move({0, -0.1f, 0});
            Step();
        }
        return grounded;
    }

    static Vec3 At(CharacterController& cc) { return cc.GetTransform().Position(); }
};

TEST_F(CharacterTest, WalksTheFullDistanceOnFlatGround) {
    Floor(0);
    auto& cc = Walker({0, kStand, 0});
    auto grounded = Walk(cc, {0.1f, 0, 0}, 20);
    EXPECT_NEAR(At(cc).x, 2.0f, 1e-3f);
    EXPECT_NEAR(At(cc).y, kStand, 0.01f);
    EXPECT_TRUE(cc.IsGrounded());
    EXPECT_EQ(std::count(grounded.begin(), grounded.end(), true), 20);
}

TEST_F(CharacterTest, ClimbsStepsUpToTheStepOffsetOnly) {
    // A step from x = 1 to x = 6; the walker starts at x = 0 and asks for 3 m in 30 moves.
    struct Case {
        const char* name;
        float height;
        bool climbs;
    };
    const Case cases[] = {
        {"a 0.2 m step is climbed", 0.2f, true},
        {"a 0.25 m step is climbed", 0.25f, true},
        {"a 0.35 m step is above the 0.3 m offset and blocks", 0.35f, false},
        {"a 0.6 m step blocks at its face", 0.6f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Physics::Install(w);
        testkit::Floor(w);
        auto& step = w.CreateObject("Step");
        step.GetTransform().SetPosition({3.5f, c.height / 2, 0});
        step.AddComponent<BoxCollider>().SetSize({5, c.height, 4});
        auto& g = w.CreateObject("Walker");
        g.GetTransform().SetPosition({0, kStand, 0});
        auto& cc = g.AddComponent<CharacterController>();
        for (int i = 0; i < 30; ++i) {
            cc.Move({0.1f, 0, 0});
            cc.Move({0, -0.1f, 0});
            w.Step(kStep);
        }
        if (c.climbs) {
            // On top, a skin above it; sliding over the rounded edge costs less than three moves.
            EXPECT_NEAR(At(cc).y, kStand + c.height, 0.01f);
            EXPECT_GT(At(cc).x, 2.7f);
        } else {
            // Short of the face (x = 1) by at least the radius, still on the floor.
            EXPECT_LE(At(cc).x, 0.5f + 1e-3f);
            EXPECT_GT(At(cc).x, 0.3f);
            EXPECT_NEAR(At(cc).y, kStand, 0.01f);
        }
        if (c.height == 0.6f) {
            EXPECT_NEAR(At(cc).x, 0.42f, 0.01f) << "a flat face stops the centre at 1 - 0.5 - 0.08";
        }
        EXPECT_TRUE(cc.IsGrounded());
    }
}

TEST_F(CharacterTest, AWallStopsTheWalkerAndItSlidesAlong) {
    struct Case {
        const char* name;
        Vec3 perFrame;
        Vec3 expected; // the wall's face is at x = 2: the centre stops at 2 - 0.5 - 0.08
    };
    const Case cases[] = {
        {"walking straight at the wall stops at it", {0.1f, 0, 0}, {1.42f, kStand, 0}},
        {"walking at 45 degrees slides along the wall the full z distance",
         {0.1f, 0, 0.1f},
         {1.42f, kStand, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Physics::Install(w);
        testkit::Floor(w);
        auto& wall = w.CreateObject("Wall");
        wall.GetTransform().SetPosition({2.5f, 1.5f, 0});
        wall.AddComponent<BoxCollider>().SetSize({1, 3, 40});
        auto& g = w.CreateObject("Walker");
        g.GetTransform().SetPosition({0, kStand, 0});
        auto& cc = g.AddComponent<CharacterController>();
        CollisionFlags last = CollisionFlags::None;
        for (int i = 0; i < 30; ++i) {
            last = cc.Move(c.perFrame);
            cc.Move({0, -0.1f, 0});
            w.Step(kStep);
        }
        EXPECT_NEAR(At(cc).x, c.expected.x, 0.01f);
        EXPECT_NEAR(At(cc).y, c.expected.y, 0.01f);
        EXPECT_NEAR(At(cc).z, c.expected.z, 0.01f);
        EXPECT_TRUE(Any(last, CollisionFlags::Sides));
    }
}

TEST_F(CharacterTest, GroundedOnALedgeAndNotPastIt) {
    Floor(0);
    Block("Ledge", {-3, 1.5f, 0}, {10, 3, 4}); // top at 3 m, edge at x = 2
    auto& cc = Walker({0, 3 + kStand, 0});
    auto grounded = Walk(cc, {0.1f, 0, 0}, 40);
    // Frame i ends its sideways move at x = 0.1 (i + 1); the fall takes 0.1 m per frame.
    for (int i = 0; i < 18; ++i)
        EXPECT_TRUE(grounded[static_cast<std::size_t>(i)]) << "frame " << i << " is on the ledge";
    for (int i = 25; i < 40; ++i)
        EXPECT_FALSE(grounded[static_cast<std::size_t>(i)]) << "frame " << i << " is past the ledge, falling";
    Walk(cc, {0, 0, 0.01f}, 30);
    EXPECT_NEAR(At(cc).y, kStand, 0.01f) << "it came down to the floor";
    EXPECT_TRUE(cc.IsGrounded());
}

TEST_F(CharacterTest, ADisabledControllerIgnoresMovesAndKeepsATeleport) {
    Floor(0);
    auto& cc = Walker({0, kStand, 0});
    cc.Move({0, -0.1f, 0});
    cc.SetEnabled(false);
    EXPECT_EQ(cc.Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_NEAR(At(cc).x, 0, 1e-6f);
    cc.GetTransform().SetPosition({5, kStand, 5});
    Step(5);
    EXPECT_EQ(At(cc), Vec3(5, kStand, 5));
    EXPECT_FALSE(physics.Raycast({-5, 1, 5}, {1, 0, 0})) << "a disabled controller is not in the scene";
    cc.SetEnabled(true);
    cc.Move({0.1f, 0, 0});
    EXPECT_NEAR(At(cc).x, 5.1f, 1e-3f);
    EXPECT_NEAR(At(cc).z, 5, 1e-3f);
}

TEST_F(CharacterTest, RaysSeeTheControllerAsItsOwnCollider) {
    auto& cc = Walker({0, 1, 0});
    auto hit = physics.Raycast({-5, 1, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.Get(), &cc);
    EXPECT_EQ(hit->transform.Get(), &cc.GetTransform());
    EXPECT_EQ(hit->rigidbody.Get(), nullptr);
    EXPECT_NEAR(hit->distance, 4.5f, 5e-3f) << "rays meet rounded shapes within a few millimetres";
    cc.Move({0, 0, 3});
    EXPECT_FALSE(physics.Raycast({-5, 1, 0}, {1, 0, 0})) << "after a move the controller is elsewhere";
}

} // namespace
} // namespace physics_test
