#pragma once

namespace game {

/// Registers AdManager, Analytics and connectionChecker and the ad SDK's enumerations that
/// their settings use, for scene files.
void RegisterServicesTypes();

} // namespace game
