#pragma once

namespace game {

/// Registers the engine's, the packages' and the game's types for scene files.
void RegisterGameTypes();

} // namespace game
