#pragma once
// delivery-headless: runs scenes without a window at a fixed frame time (docs/headless.md).

#include <iosfwd>

namespace app {

/// Runs the headless game with command-line arguments; the log goes to `out`.
/// Returns the process exit code: 0 after a clean run, 2 for bad arguments or files.
int RunHeadless(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace app
