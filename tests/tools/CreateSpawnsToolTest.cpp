// delivery-scene-tool's "CreateSpawns": the traffic manager's spawn points made from its roads'
// control points and written into the scene, and the refusals of a scene it cannot work on.

#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "game/traffic/InspectorTools.h"
#include "tests/testkit/Run.h"
#include "tests/testkit/TempDir.h"
#include "tools/SceneTool.h"

namespace {

using testkit::ReadFile;
using testkit::RunResult;

// Runs the tool inside the test process. The arguments leave out the program name, which RunMain
// is given separately.
RunResult Tool(std::vector<std::string> args) {
    return testkit::RunMain(tools::RunSceneTool, "delivery-scene-tool", std::move(args));
}

// Two roads (three points, then two on an object moved 10 m along x), a template and a parent
// that still holds an old spawn point.
const char* const kScene = R"({ "objects": [
  { "id": 1, "name": "Loop", "components": [ { "type": "SplineRoad", "closed": true,
      "points": [[0, 0, 0], [10, 0, 0], [10, 0, 10]] } ] },
  { "id": 2, "name": "Spur", "position": [10, 0, 0], "components": [ { "type": "SplineRoad",
      "points": [[0, 0, 20], [0, 0, 30]] } ] },
  { "id": 3, "name": "Templates", "active": false, "children": [
      { "id": 4, "name": "Spawn", "layer": 20,
        "components": [ { "type": "SphereCollider", "isTrigger": true }, { "type": "SplineHolder" } ] } ] },
  { "id": 5, "name": "Traffic", "components": [ { "type": "InspectorTools",
      "computers": [ {"ref": 1, "component": "SplineRoad"}, {"ref": 2, "component": "SplineRoad"} ],
      "spawnPoint": {"ref": 4}, "spawnParent": {"ref": 6} %EXTRA% } ],
    "children": [ { "id": 6, "name": "Spawns", "children": [ { "id": 7, "name": "Old" } ] } ] }
] })";

// The marker is 7 characters long and sits right after the "spawnParent" field, so a non-empty
// `extra` has to begin with a comma to keep the JSON valid.
std::string SceneText(const std::string& extra) {
    std::string s = kScene;
    s.replace(s.find("%EXTRA%"), 7, extra);
    return s;
}

struct CreateSpawnsTool : ::testing::Test {
    testkit::TempDir dir;
    // Members are initialised in the order they are declared, so `dir` has to stay above this
    // line.
    std::filesystem::path scene = dir.File("scene.json");
    void Write(const std::string& text) { std::ofstream(scene) << text; }
};

// Loop gives 3 points and Spur 2, so 5 are made; closing the loop adds none. The child "Old" must
// be gone, or the parent would hold 6.
TEST_F(CreateSpawnsTool, FillsTheSpawnParentWithOnePointPerControlPoint) {
    Write(SceneText(""));
    RunResult r = Tool({"--scene-file", scene.string(), "--object", "Traffic", "--run", "CreateSpawns"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Made 5 spawn points under 'Traffic/Spawns'"), std::string::npos) << r.out;

    // A second world reads the file back, so the checks below see what was saved and not what the
    // tool had in memory.
    engine::World world;
    ASSERT_TRUE(engine::SceneFile::Load(world, scene));
    engine::GameObject* parent = world.FindObject("Traffic/Spawns");
    ASSERT_TRUE(parent);
    const auto& spawns = parent->GetTransform().Children();
    ASSERT_EQ(spawns.size(), 5u);
    // Control points are local to their road: Spur stands at x = 10, so its (0, 0, 20) becomes
    // (10, 0, 20). The values are whole numbers, which floats hold exactly, so plain equality will
    // do.
    const engine::Vec3 expected[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {10, 0, 20}, {10, 0, 30}};
    const char* roads[] = {"Loop", "Loop", "Loop", "Spur", "Spur"};
    for (std::size_t i = 0; i < spawns.size(); ++i) {
        EXPECT_EQ(spawns[i]->Position(), expected[i]) << "spawn point " << i;
        // The link from spawn point to road must survive saving and loading, so it is followed to
        // the road's name.
        auto* holder = spawns[i]->GetGameObject().GetComponent<game::SplineHolder>();
        ASSERT_TRUE(holder && holder->spline) << "spawn point " << i;
        EXPECT_EQ(holder->spline->GetGameObject().name, roads[i]) << "spawn point " << i;
        // The layer comes from the template, object 4 in the scene.
        EXPECT_EQ(spawns[i]->GetGameObject().Layer(), 20);
    }
}

TEST_F(CreateSpawnsTool, RefusesAManagerItCannotWorkOnAndLeavesTheFile) {
    struct Case {
        const char* name;
        std::string scene, object, mustMention;
    };
    std::string base = SceneText("");
    auto without = [&base](const std::string& part) {
        std::string s = base;
        // The part must match the scene text to the letter: if it is not found, erase gets npos
        // and throws std::out_of_range.
        s.erase(s.find(part), part.size());
        return s;
    };
    std::string noParent = without(R"(, "spawnParent": {"ref": 6})");
    // Takes the leading comma along, so the template keeps its collider and the JSON stays valid.
    std::string noHolder = without(R"(, { "type": "SplineHolder" })");
    const Case cases[] = {
        {"an object without a traffic manager", base, "Loop", "'Loop' has no InspectorTools"},
        {"no spawn parent", noParent, "Traffic", "field 'spawnParent' is not set"},
        {"a template without a spline holder", noHolder, "Traffic", "has no SplineHolder"},
    };
    for (const Case& c : cases) {
        // Each case writes its own scene, so nothing carries over from the one before.
        Write(c.scene);
        RunResult r = Tool({"--scene-file", scene.string(), "--object", c.object, "--run", "CreateSpawns"});
        EXPECT_EQ(r.code, 2) << c.name;
        EXPECT_NE(r.err.find(c.mustMention), std::string::npos) << c.name << ": " << r.err;
        // The whole text is compared, so even a save that changed nothing but the layout would
        // show.
        EXPECT_EQ(ReadFile(scene), c.scene) << c.name;
    }
}

} // namespace
