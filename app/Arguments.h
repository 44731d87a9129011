#pragma once
// Command-line helpers shared by the two executables.

#include <charconv>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/runtime/Runtime.h"

namespace app {

/// A refused command line; the reason is shown with the usage text.
struct BadArguments {
    std::string reason;
};

/// The whole of `text` as a number of type T, or BadArguments naming the flag.
template <class T>
T Number(const std::string& flag, const std::string& text) {
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        throw BadArguments{flag + " needs a number, not '" + text + "'"};
    return v;
}

/// The flags both executables take: what to run, how long, with which store, seed and input.
struct RunOptions {
    std::string sceneFile;
    int buildIndex = -1;
    int frames = 1;
    bool framesGiven = false;
    double dt = 1.0 / 60.0; ///< frame time (s)
    std::string prefs;
    std::string dataFolder; ///< empty: the preference file's folder
    std::uint32_t seed = 0;
    std::string input;
    std::string assets = "assets";
    std::string buildList;
    bool autopilot = false;
    double autopilotTime = 600; ///< game seconds before the autopilot gives up
};

/// Reads `flag` into `o` when it is one of the shared flags (`next` gives its value); false for
/// any other flag. Throws BadArguments for a bad value.
bool ReadRunFlag(const std::string& flag, const std::function<std::string()>& next, RunOptions& o);

/// The checks on the shared flags that look at more than one of them.
void CheckRunOptions(const RunOptions& o);

/// What the runtime starts from, for these flags (with the game's types).
engine::RuntimeSettings RuntimeSettingsOf(const RunOptions& o);
engine::FirstScene FirstSceneOf(const RunOptions& o);

} // namespace app
