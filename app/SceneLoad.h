#pragma once
// Scene switches that the game asks for (World::RequestSceneLoad), honoured by the programs'
// loops between frames.

namespace engine {
class World;
}

namespace app {

/// Loads the scene of the build index the last frame asked for, if any, in place of the active
/// one. An index without a scene, or a bad file, is logged as an error and the scene stays.
void HonourSceneLoadRequest(engine::World& world);

} // namespace app
