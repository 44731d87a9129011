#pragma once
// delivery-scene-tool: runs an authoring command on one object of a scene file and writes the
// file back. No hook of the scene's components runs: the scene is read, changed and written
// without ever being started.

#include <iosfwd>

namespace tools {

/// Runs the tool with command-line arguments; reports go to `out`, problems to `err`.
/// Returns 0 after writing the scene, 2 for bad arguments, files, objects or commands.
int RunSceneTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace tools
