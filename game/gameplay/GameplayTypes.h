#pragma once

namespace game {

/// Registers the gameplay core's components, assets and records.
void RegisterGameplayTypes();

} // namespace game
