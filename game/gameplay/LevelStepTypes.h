#pragma once

namespace game {

/// Registers the doors and the garage door, the level-step triggers, day and night (with its
/// GameManager verbs) and the orbit camera's handler for scene files.
void RegisterLevelStepTypes();

} // namespace game
