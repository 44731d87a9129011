#pragma once

namespace engine {

/// Registers every engine type that scene files can name (core, UI).
void RegisterEngineTypes();

} // namespace engine
