/*
 * Turns command-line flags into a RunOptions and that into the structures the runtime starts from.
 * Flags are fed one at a time to ReadRunFlag; CheckRunOptions belongs after the last of them,
 * because a clash between two flags shows only then, and the two conversions follow. A refusal
 * leaves as a thrown BadArguments.
 */
#include "app/Arguments.h"

#include "game/GameTypes.h"

namespace app {

bool ReadRunFlag(const std::string& flag, const std::function<std::string()>& next, RunOptions& o) {
    if (flag == "--scene-file") {
        o.sceneFile = next();
    } else if (flag == "--build-index") {
        o.buildIndex = Number<int>(flag, next());
        // -1 in buildIndex stands for "not given", so a negative value from the command line has
        // to be refused here.
        if (o.buildIndex < 0) throw BadArguments{"--build-index must be 0 or more"};
    } else if (flag == "--frames") {
        o.frames = Number<int>(flag, next());
        o.framesGiven = true;
    } else if (flag == "--dt") {
        o.dt = Number<double>(flag, next());
        // Written as a negation so that a NaN, which from_chars can read, is refused too: every
        // comparison with it is false.
        if (!(o.dt > 0) || o.dt > 10) throw BadArguments{"--dt must be above 0 and at most 10 seconds"};
    } else if (flag == "--prefs") {
        o.prefs = next();
    } else if (flag == "--data-folder") {
        o.dataFolder = next();
    } else if (flag == "--seed") {
        o.seed = Number<std::uint32_t>(flag, next());
    } else if (flag == "--input") {
        o.input = next();
    } else if (flag == "--assets") {
        o.assets = next();
    } else if (flag == "--build-list") {
        o.buildList = next();
    } else if (flag == "--autopilot") {
        o.autopilot = true;
    } else if (flag == "--autopilot-time") {
        o.autopilotTime = Number<double>(flag, next());
        if (!(o.autopilotTime > 0)) throw BadArguments{"--autopilot-time must be above 0 seconds"};
    } else {
        // `next` has not been called on this path, so the flag's value is still there for the
        // caller to read.
        return false;
    }
    return true;
}

void CheckRunOptions(const RunOptions& o) {
    if (o.frames < 0) throw BadArguments{"--frames must be 0 or more"};
    if (!o.sceneFile.empty() && o.buildIndex >= 0)
        throw BadArguments{"give only one of --scene-file and --build-index"};
}

engine::RuntimeSettings RuntimeSettingsOf(const RunOptions& o) {
    engine::RuntimeSettings s;
    s.assets = o.assets;
    s.buildList = o.buildList;
    s.prefsFile = o.prefs;
    s.dataFolder = o.dataFolder;
    s.seed = o.seed;
    s.registerTypes = game::RegisterGameTypes;
    return s;
}

engine::FirstScene FirstSceneOf(const RunOptions& o) { return {o.sceneFile, o.buildIndex}; }

} // namespace app
