#include "tools/SceneTool.h"

#include <ostream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "game/GameTypes.h"
#include "game/gameplay/level_steps/PointMaker.h"

namespace tools {

namespace {

const char* const kUsage = "usage: delivery-scene-tool --scene-file FILE --object PATH --run COMMAND "
                           "[--output FILE] [--assets DIR]\n"
                           "commands: ReplaceBoxesWithPoints (on an object with a PointMaker)\n";

struct Options {
    std::string sceneFile, object, command, output, assets = "assets";
};

struct Bad {
    std::string reason;
};

Options ParseArgs(int argc, const char* const* argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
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
    if (o.sceneFile.empty()) throw Bad{"give --scene-file FILE"};
    if (o.object.empty()) throw Bad{"give --object PATH"};
    if (o.command.empty()) throw Bad{"give --run COMMAND"};
    if (o.command != "ReplaceBoxesWithPoints") throw Bad{"unknown command '" + o.command + "'"};
    if (o.output.empty()) o.output = o.sceneFile;
    return o;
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
    game::RegisterGameTypes();
    engine::AssetDatabase::SetRoot(o.assets);

    engine::World world;
    // Everything happens inside one load that is thrown away at the end: the scene's objects
    // are made and read, but none of their hooks runs.
    engine::World::LoadScope scope(world);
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
    auto* maker = target->GetComponent<game::PointMaker>();
    if (!maker) {
        err << "delivery-scene-tool: '" << o.object << "' has no PointMaker\n";
        return 2;
    }
    int made = maker->ReplaceBoxesWithPoints(game::PointMaker::Removal::AtOnce);
    std::string error;
    if (!engine::SceneFile::Save(world.RootObjects(), o.output, error)) {
        err << "delivery-scene-tool: " << error << "\n";
        return 2;
    }
    out << "Replaced " << made << (made == 1 ? " box" : " boxes") << " with points under '" << o.object
        << "'; wrote " << o.output << "\n";
    return 0;
}

} // namespace tools
