#pragma once

namespace game {

/// Registers the traffic and pedestrian components for scene files.
void RegisterTrafficTypes();

} // namespace game
