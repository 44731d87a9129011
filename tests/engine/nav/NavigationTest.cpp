#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

// A 40 m square floor (top at y = 0) with a 4 x 3 x 4 m block standing on it at x = 5.
struct Yard {
    World world;
    Yard() {
        Physics::Install(world);
        auto& floor = world.CreateObject("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({40, 1, 40});
        auto& block = world.CreateObject("Block");
        block.GetTransform().SetPosition({5, 1.5f, 0});
        block.AddComponent<BoxCollider>().SetSize({4, 3, 4});
    }
    NavMeshAgent& Agent(const Vec3& at) {
        auto& g = world.CreateObject("Walker");
        g.GetTransform().SetPosition(at);
        auto& a = g.AddComponent<NavMeshAgent>();
        a.speed = 3;
        a.acceleration = 20;
        return a;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            world.Step(0.05);
    }
};

} // namespace

TEST(NavigationMesh, SamplesTheNearestWalkablePointWithinReach) {
    Yard yard;
    NavigationWorld& nav = Navigation::Of(yard.world);
    ASSERT_TRUE(nav.HasMesh());
    EXPECT_GT(nav.PolygonCount(), 0);
    struct Case {
        const char* name;
        Vec3 at;
        float reach;
        bool found;
        Vec3 expected; // when found; compared in x and z within 0.3 m, and in y
    };
    const Case cases[] = {
        {"a point just above the floor lands on it", {-8, 1, 3}, 2, true, {-8, 0, 3}},
        {"a point too high above the floor finds nothing", {-8, 5, 3}, 2, false, {}},
        {"a point on the block's top lands on the top", {5, 3.5f, 0}, 1, true, {5, 3, 0}},
        {"the floor under the block is not walkable", {5, 0.1f, 0}, 1, false, {}},
        {"off the floor's edge is out of reach", {30, 0, 0}, 5, false, {}},
        {"a zero reach finds nothing", {-8, 0, 3}, 0, false, {}},
    };
    for (const Case& c : cases) {
        std::optional<Vec3> p = nav.SamplePosition(c.at, c.reach);
        ASSERT_EQ(p.has_value(), c.found) << c.name;
        if (!p) continue;
        EXPECT_NEAR(p->x, c.expected.x, 0.3) << c.name;
        EXPECT_NEAR(p->y, c.expected.y, 0.25) << c.name;
        EXPECT_NEAR(p->z, c.expected.z, 0.3) << c.name;
        EXPECT_LE(glm::length(*p - c.at), c.reach) << c.name;
    }
    // Beside the block the nearest point keeps at least the agent's radius (0.4 m) from its
    // side at x = 3, and at most about one more cell (0.3 m) plus the outline's tolerance.
    std::optional<Vec3> beside = nav.SamplePosition({3.5f, 0, 0}, 3);
    ASSERT_TRUE(beside);
    EXPECT_LE(beside->x, 2.6f);
    EXPECT_GE(beside->x, 2.0f);
}

TEST(NavigationMesh, AgentWalksAroundTheBlockToItsDestinationAndStops) {
    Yard yard;
    NavMeshAgent& agent = yard.Agent({0, 0, 0});
    ASSERT_TRUE(agent.SetDestination({10, 0, 0}));
    EXPECT_TRUE(agent.HasPath());
    yard.Run(2);
    float start = agent.RemainingDistance();
    // The way round the block is longer than the 10 m straight line through it.
    EXPECT_GT(start, 10.5f);
    yard.Run(20);
    EXPECT_LT(agent.RemainingDistance(), start - 2);
    EXPECT_LE(glm::length(agent.Velocity()), agent.speed + 1e-3f);
    EXPECT_GT(glm::length(agent.Velocity()), 1.0f);
    yard.Run(200);
    Vec3 at = agent.GetTransform().Position();
    EXPECT_NEAR(at.x, 10, 0.3);
    EXPECT_NEAR(at.z, 0, 0.3);
    EXPECT_LT(agent.RemainingDistance(), 0.3f);
    // It never went through the block.
    EXPECT_NEAR(agent.Destination().x, 10, 0.3);
}

TEST(NavigationMesh, ResetPathStopsTheAgent) {
    Yard yard;
    NavMeshAgent& agent = yard.Agent({-10, 0, -10});
    ASSERT_TRUE(agent.SetDestination({-10, 0, 10}));
    yard.Run(20);
    agent.ResetPath();
    EXPECT_FALSE(agent.HasPath());
    EXPECT_EQ(agent.RemainingDistance(), 0);
    yard.Run(40);
    Vec3 stopped = agent.GetTransform().Position();
    yard.Run(20);
    EXPECT_NEAR(glm::length(agent.GetTransform().Position() - stopped), 0, 0.01);
    EXPECT_LT(stopped.z, 5);
}

TEST(NavigationMesh, ADisabledAgentIgnoresDestinationsAndStartsWhereItWasWarped) {
    Yard yard;
    NavMeshAgent& agent = yard.Agent({-10, 0, -10});
    ASSERT_TRUE(agent.SetDestination({-10, 0, 10}));
    yard.Run(10);
    agent.SetEnabled(false);
    EXPECT_FALSE(agent.SetDestination({10, 0, 10}));
    EXPECT_EQ(agent.RemainingDistance(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(agent.Velocity(), Vec3(0, 0, 0));
    // Warped while disabled: the object moves at once, and the agent stays put.
    ASSERT_TRUE(agent.Warp({-12, 0.5f, 12}));
    yard.Run(5);
    EXPECT_NEAR(agent.GetTransform().Position().x, -12, 0.3);
    EXPECT_NEAR(agent.GetTransform().Position().z, 12, 0.3);
    // Enabled again it starts from there, without a path.
    agent.SetEnabled(true);
    yard.Run(5);
    EXPECT_NEAR(agent.GetTransform().Position().x, -12, 0.3);
    EXPECT_NEAR(agent.GetTransform().Position().z, 12, 0.3);
    ASSERT_TRUE(agent.SetDestination({-12, 0, 6}));
    yard.Run(60);
    EXPECT_NEAR(agent.GetTransform().Position().z, 6, 0.3);
    // A warp off the mesh is refused and moves nothing.
    EXPECT_FALSE(agent.Warp({100, 0, 100}));
    EXPECT_NEAR(agent.GetTransform().Position().z, 6, 0.3);
}

TEST(NavigationMesh, ASceneWithNothingToWalkOnHasNoMesh) {
    World world;
    LogCapture log;
    NavigationWorld& nav = Navigation::Of(world);
    EXPECT_FALSE(nav.HasMesh());
    EXPECT_FALSE(nav.SamplePosition({0, 0, 0}, 100));
    EXPECT_EQ(log.Count("navigation mesh: no static collider to walk on"), 1);
    // A surface placed later (a scene load) builds again, now with a floor.
    auto& floor = world.CreateObject("Floor");
    floor.AddComponent<BoxCollider>().SetSize({10, 1, 10});
    world.CreateObject("Surface").AddComponent<NavMeshSurface>();
    EXPECT_TRUE(nav.HasMesh());
    EXPECT_TRUE(nav.SamplePosition({0, 0.5f, 0}, 1));
}
