#pragma once

namespace game {

/// Registers the front end's components and records for scene files.
void RegisterFrontendTypes();

} // namespace game
