// Each world has a physics scene of its own, also when a new world is made where an old one stood.

#include <memory>
#include <new>

#include "tests/engine/physics/Fixture.h"

namespace physics_test {
namespace {

// What a fresh physics scene reads: default gravity, every layer pair colliding, queries that
// hit triggers, and nothing under a ray from above the origin.
void ExpectFresh(World& world, int round) {
    PhysicsWorld& physics = Physics::Of(world);
    SCOPED_TRACE("world " + std::to_string(round));
    EXPECT_EQ(physics.Gravity(), Vec3(0, -kG, 0));
    EXPECT_TRUE(physics.GetLayerCollision(3, 5));
    EXPECT_TRUE(physics.QueriesHitTriggers());
    EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, -1, 0}, 20)) << "a floor of an earlier world";
}

// Leaves every kind of state behind: settings changed and a floor in the scene.
void Dirty(World& world) {
    PhysicsWorld& physics = Physics::Of(world);
    physics.SetGravity({0, -1, 0});
    physics.SetLayerCollision(3, 5, false);
    physics.SetQueriesHitTriggers(false);
    testkit::Floor(world);
    world.Step(kStep);
    ASSERT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}, 20)) << "the floor is in this world's scene";
}

TEST(PhysicsInstall, WorldsMadeAndDestroyedInTurnEachStartWithAFreshScene) {
    for (int round = 0; round < 20; ++round) {
        auto world = std::make_unique<World>();
        ExpectFresh(*world, round);
        EXPECT_EQ(&Physics::Install(*world), &Physics::Of(*world)) << "installed once per world";
        Dirty(*world);
    }
}

TEST(PhysicsInstall, AWorldMadeInTheVerySameStorageStartsWithAFreshScene) {
    // Placement makes the address reuse certain rather than up to the allocator.
    alignas(World) unsigned char storage[sizeof(World)];
    for (int round = 0; round < 5; ++round) {
        World* world = new (storage) World();
        ExpectFresh(*world, round);
        Dirty(*world);
        world->~World();
    }
}

TEST(PhysicsInstall, TwoLiveWorldsKeepTheirScenesApart) {
    World first;
    Dirty(first);
    World second;
    ExpectFresh(second, 1);
    EXPECT_EQ(Physics::Of(first).Gravity(), Vec3(0, -1, 0)) << "the first world keeps its own";
}

} // namespace
} // namespace physics_test
