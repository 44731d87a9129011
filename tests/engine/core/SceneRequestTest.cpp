// A scene load asked for by build index is a request recorded on the world, for the program's
// loop to honour between frames.

#include <gtest/gtest.h>

#include "engine/core/World.h"

namespace {

using engine::World;

TEST(SceneRequest, TheLastRequestOfAFrameWinsAndTakingItClearsIt) {
    World world;
    EXPECT_FALSE(world.TakeSceneLoadRequest().has_value()) << "none before any request";
    world.RequestSceneLoad(2);
    world.RequestSceneLoad(4);
    world.Step(0.02);
    EXPECT_EQ(world.TakeSceneLoadRequest(), 4) << "a frame leaves the request for the loop";
    EXPECT_FALSE(world.TakeSceneLoadRequest().has_value());
    world.RequestSceneLoad(-1);
    EXPECT_EQ(world.TakeSceneLoadRequest(), -1) << "an index without a scene is still a request";
}

TEST(SceneRequest, TheActiveBuildIndexIsTheOneTheSceneWasLoadedBy) {
    World world;
    EXPECT_EQ(world.ActiveBuildIndex(), -1);
    world.SetActiveSceneIndex(4);
    EXPECT_EQ(world.ActiveBuildIndex(), 4);
}

} // namespace
