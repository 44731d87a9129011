/*
 * Polls for a fresh R press each frame and asks the world to load the build index that is already
 * active.
 */
#include "game/vehicles/Reset.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace game {

void Reset::OnFrame() {
    if (!engine::Input::GetKeyDown("R")) return;
    engine::World& world = engine::World::Current();
    world.RequestSceneLoad(world.ActiveBuildIndex());
}

void RegisterReset() { engine::TypeRegistry::Instance().AddComponent<Reset, engine::Behaviour>("Reset"); }

} // namespace game
