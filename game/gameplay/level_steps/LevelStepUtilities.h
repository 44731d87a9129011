#pragma once

namespace game {

/// Registers EventPasser, animationBasics, FadeEvent, LookAt, rotator, ConsistentData,
/// MapIdentifier and PointMaker for scene files.
void RegisterLevelStepUtilities();

} // namespace game
