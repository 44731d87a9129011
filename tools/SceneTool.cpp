/*
 * Runs one editing command on one object of a scene file and saves the result. RunSceneTool has
 * ParseArgs turn the command line into Options, starts an empty runtime, loads the scene into a
 * load that will be discarded, finds the object and runs the command on it. Then it turns the
 * hinges and saves. A refusal at any step writes its reason to `err` and returns 2, and since
 * saving is the last step, refusals before it leave the scene file untouched. Success writes one
 * line to `out` and returns 0.
 */
#include "tools/SceneTool.h"

#include <ostream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "engine/runtime/Runtime.h"
#include "game/GameTypes.h"
#include "game/gameplay/level_steps/PointMaker.h"
#include "game/traffic/InspectorTools.h"
#include "game/vehicles/kinematicHinge.h"

namespace tools {

namespace {

const char* const kUsage = "usage: delivery-scene-tool --scene-file FILE --object PATH --run COMMAND "
                           "[--output FILE] [--assets DIR]\n"
                           "commands: ReplaceBoxesWithPoints (on an object with a PointMaker),\n"
                           "          CreateSpawns (on an object with an InspectorTools)\n";

struct Options {
    std::string sceneFile, object, command, output, assets = "assets";
};

// Thrown while the arguments are read and caught in RunSceneTool, which adds the usage text. Later
// refusals are printed without it.
struct Bad {
    std::string reason;
};

// Starts at 1 to skip the program name. When a flag is given twice, the last value wins.
Options ParseArgs(int argc, const char* const* argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        // Moves the loop's own index on, so the value is not read as a flag afterwards. It takes
        // whatever comes next: "--object --run" makes "--run" the object's path.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw Bad{flag + " needs a value"};
            return argv[++i];
        };
        if (flag == "--scene-file")
            o.sceneFile = next();
        else if (flag == "--object")
            o.object = next();
        else if (flag == "--run")
            o.command = next();
        else if (flag == "--output")
            o.output = next();
        else if (flag == "--assets")
            o.assets = next();
        else
            throw Bad{"unknown argument '" + flag + "'"};
    }
    // Checked once all flags are read, so their order is free. An empty value counts as not given.
    if (o.sceneFile.empty()) throw Bad{"give --scene-file FILE"};
    if (o.object.empty()) throw Bad{"give --object PATH"};
    if (o.command.empty()) throw Bad{"give --run COMMAND"};
    // A new command must be added here and also get its own branch in RunSceneTool, where whatever
    // is not CreateSpawns runs ReplaceBoxesWithPoints.
    if (o.command != "ReplaceBoxesWithPoints" && o.command != "CreateSpawns")
        throw Bad{"unknown command '" + o.command + "'"};
    // Without --output the scene is written over its source.
    if (o.output.empty()) o.output = o.sceneFile;
    return o;
}

// "Create Vehicle Spawn Points": checks what the command relies on, so that a bad scene is
// refused with a message instead of failing half way. Returns the refusal, or empty.
std::string CreateSpawns(engine::GameObject& target, const Options& o, std::string& report) {
    auto* tools = target.GetComponent<game::InspectorTools>();
    if (!tools) return "'" + o.object + "' has no InspectorTools";
    const std::string where = o.sceneFile + ": object '" + o.object + "', component InspectorTools: ";
    // The two null checks come before the lookup on `spawnPoint`, which needs the pointer to be
    // set.
    if (!tools->spawnParent) return where + "field 'spawnParent' is not set";
    if (!tools->spawnPoint) return where + "field 'spawnPoint' is not set";
    if (!tools->spawnPoint->GetComponent<game::SplineHolder>())
        return where + "field 'spawnPoint': '" + tools->spawnPoint->Path() + "' has no SplineHolder";
    // All roads are checked before the first point is made. The message gives the index, such as
    // computers[1] for the second road.
    for (std::size_t i = 0; i < tools->computers.size(); ++i)
        if (!tools->computers[i]) return where + "field 'computers[" + std::to_string(i) + "]' is not set";
    tools->CreateSpawns();
    // Counts the children the parent has now, so the number is right because the old points are
    // already gone by this time.
    int made = tools->spawnParent->ChildCount();
    report = "Made " + std::to_string(made) + (made == 1 ? " spawn point" : " spawn points") + " under '" +
             tools->spawnParent->GetGameObject().Path() + "'";
    // An empty string means success; `report` is filled in that case alone.
    return {};
}

} // namespace

int RunSceneTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    Options o;
    try {
        o = ParseArgs(argc, argv);
    } catch (const Bad& bad) {
        err << "delivery-scene-tool: " << bad.reason << "\n" << kUsage;
        return 2;
    }
    engine::RuntimeSettings settings;
    settings.assets = o.assets;
    settings.writesNothing = true;
    settings.registerTypes = game::RegisterGameTypes;
    std::string error;
    auto runtime = engine::Runtime::StartEmpty(settings, error);
    if (!runtime) {
        err << "delivery-scene-tool: " << error << "\n";
        return 2;
    }
    // The world belongs to `runtime`, which is declared before the scope below and so is destroyed
    // after it.
    engine::World& world = runtime->GetWorld();
    // Everything happens inside one load that is thrown away at the end: the scene's objects
    // are made and read, but none of their hooks runs.
    engine::World::LoadScope scope(world);
    // Called right after opening, so that each early return below discards the load as well.
    scope.Abandon();
    engine::LoadResult loaded = engine::SceneFile::Load(world, o.sceneFile);
    if (!loaded) {
        err << "delivery-scene-tool: " << loaded.error << "\n";
        return 2;
    }
    engine::GameObject* target = world.FindObject(o.object);
    if (!target) {
        err << "delivery-scene-tool: " << o.sceneFile << ": no object at '" << o.object << "'\n";
        return 2;
    }
    std::string report;
    if (o.command == "CreateSpawns") {
        std::string failure = CreateSpawns(*target, o, report);
        if (!failure.empty()) {
            err << "delivery-scene-tool: " << failure << "\n";
            return 2;
        }
    } else {
        // ParseArgs has refused unknown commands, so ReplaceBoxesWithPoints is the one left here.
        auto* maker = target->GetComponent<game::PointMaker>();
        if (!maker) {
            err << "delivery-scene-tool: '" << o.object << "' has no PointMaker\n";
            return 2;
        }
        // The boxes have to be gone at once, because the scene is saved below without a frame in
        // which a delayed removal could happen.
        int made = maker->ReplaceBoxesWithPoints(game::PointMaker::Removal::AtOnce);
        report = "Replaced " + std::to_string(made) + (made == 1 ? " box" : " boxes") +
                 " with points under '" + o.object + "'";
    }
    // Hinges keep facing each other while a scene is edited, so they are saved that way.
    game::kinematicHinge::EditStepAll(world);
    // Saves all root objects, not just the target, so the output is a complete scene. Both
    // commands end here, even when 0 boxes were replaced.
    if (!engine::SceneFile::Save(world.RootObjects(), o.output, error)) {
        err << "delivery-scene-tool: " << error << "\n";
        return 2;
    }
    // Printed after the save has succeeded, so the line can be relied on to mean that the output
    // was written.
    out << report << "; wrote " << o.output << "\n";
    return 0;
}

} // namespace tools
