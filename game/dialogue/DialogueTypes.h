#pragma once

namespace game {

/// Registers the talk screens, haggling, calls, the subtitle track and the cutscene control
/// (with the Dialogue record) for scene and asset files.
void RegisterDialogueTypes();

} // namespace game
