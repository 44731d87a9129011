#pragma once

namespace engine {

/// Registers every engine type that scene files can name (core, UI, audio, render, animation,
/// physics). New engine modules add their register call here, one line each.
void RegisterEngineTypes();

} // namespace engine
