/*
 * Carries out a scene switch the game has asked for by taking the pending request, finding the
 * scene file of its index and replacing the world's contents.
 */
#include "app/SceneLoad.h"

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"

namespace app {

void HonourSceneLoadRequest(engine::World& world) {
    std::optional<int> index = world.TakeSceneLoadRequest();
    if (!index) return;
    std::filesystem::path file = engine::BuildList::SceneFile(*index);
    if (file.empty()) {
        engine::Log::Error("Scene load: build index " + std::to_string(*index) + " has no scene");
        return;
    }
    engine::LoadResult loaded = engine::SceneFile::Replace(world, file);
    if (!loaded) {
        engine::Log::Error(loaded.error);
        return;
    }
    // Changed only after a successful load, so the index keeps naming the scene that is really
    // active.
    world.SetActiveSceneIndex(*index);
}

} // namespace app
