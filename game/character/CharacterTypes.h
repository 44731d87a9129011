#pragma once

namespace game {

/// Registers the walking character's components and records.
void RegisterCharacterTypes();

} // namespace game
