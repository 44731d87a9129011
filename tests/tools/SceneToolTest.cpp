// delivery-scene-tool, run in-process: "ReplaceBoxesWithPoints" on a named object of a scene
// file, the file written back, and the refusals.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "engine/prefs/Prefs.h"
#include "game/gameplay/level_steps/PointMaker.h"
#include "tests/testkit/Run.h"
#include "tests/testkit/TempDir.h"
#include "tools/SceneTool.h"

namespace {

using testkit::ReadFile;
using testkit::RunResult;
using testkit::Source;

testkit::RunResult Tool(std::vector<std::string> args) {
    // The tool skips the first argument as the program name, so the name is passed apart from
    // `args`.
    return testkit::RunMain(tools::RunSceneTool, "delivery-scene-tool", std::move(args));
}

// The maker holds a box on a shelf and a crate; a box outside it stays. The wallet's cash
// manager would store "Cash" if any creation hook ran.
const char* const kScene = R"({ "objects": [
  { "id": 1, "name": "Props", "components": [ { "type": "PointMaker" } ],
    "children": [
      { "id": 2, "name": "Shelf", "position": [4, 0, 0],
        "children": [
          { "id": 3, "name": "Left" },
          { "id": 4, "name": "CardBox", "position": [0, 1, 2], "rotation": [0, 90, 0] },
          { "id": 5, "name": "Right" } ] },
      { "id": 6, "name": "Crate" } ] },
  { "id": 7, "name": "Box" },
  { "id": 8, "name": "Wallet", "components": [ { "type": "Label" },
      { "type": "CashManager", "cashtext": {"ref": 8, "component": "Label"} } ] }
] })";

struct SceneTool : ::testing::Test {
    SceneTool() {
        // The first test looks for "Cash" in the current prefs, so they are reset before each test
        // to keep out what earlier ones set.
        engine::Prefs::SetCurrent(nullptr);
        // Written in the constructor, so each test begins with the same scene on disk.
        std::ofstream(scene) << kScene;
    }
    testkit::TempDir dir;
    // Built from `dir`, which must therefore be declared first.
    std::filesystem::path scene = dir.File("scene.json");
};

// One box is expected although three objects might seem to qualify: Crate is below Props but is
// not taken for a box, and Box lies outside Props.
TEST_F(SceneTool, ReplacesTheBoxesBelowTheNamedObjectAndWritesTheSceneBack) {
    RunResult r =
        Tool({"--scene-file", scene.string(), "--object", "Props", "--run", "ReplaceBoxesWithPoints"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Replaced 1 box with points under 'Props'"), std::string::npos) << r.out;
    // Has to come before the load below: that one is not abandoned, so the wallet could store its
    // cash there and spoil the check.
    EXPECT_FALSE(engine::Prefs::Current().HasKey("Cash")) << "no hook of the scene ran";

    engine::World world;
    engine::LoadResult loaded = engine::SceneFile::Load(world, scene);
    ASSERT_TRUE(loaded) << loaded.error;
    engine::GameObject* shelf = world.FindObject("Props/Shelf");
    ASSERT_NE(shelf, nullptr);
    std::vector<std::string> names;
    for (auto* t : shelf->GetTransform().Children())
        names.push_back(t->GetGameObject().name);
    // The point takes the box's place between its siblings and the box's name with "_point" added;
    // being appended at the end would fail here.
    EXPECT_EQ(names, (std::vector<std::string>{"Left", "CardBox_point", "Right"}));
    engine::Transform& point = shelf->GetTransform().GetChild(1);
    // The shelf stands at (4, 0, 0) without a turn and the box at (0, 1, 2) within it, which adds
    // up to (4, 1, 2).
    EXPECT_LT(glm::length(point.Position() - engine::Vec3(4, 1, 2)), 1e-4f);
    EXPECT_LT(engine::math::Angle(point.Rotation(), engine::math::Euler(0, 90, 0)), 0.05f);
    EXPECT_NE(world.FindObject("Props/Crate"), nullptr);
    EXPECT_NE(world.FindObject("Box"), nullptr) << "a box outside the named object stays";
    EXPECT_NE(world.FindObject("Props")->GetComponent<game::PointMaker>(), nullptr)
        << "the command's object stays";
}

// With --output the source must stay as it was, down to the last character, and the change must
// appear in the copy.
TEST_F(SceneTool, WritesToAnotherFileWhenAsked) {
    const auto copy = dir.File("copy.json");
    RunResult r = Tool({"--scene-file", scene.string(), "--object", "Props", "--run",
                        "ReplaceBoxesWithPoints", "--output", copy.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadFile(scene), kScene) << "the source is untouched";
    EXPECT_NE(ReadFile(copy).find("CardBox_point"), std::string::npos);
}

TEST_F(SceneTool, RefusalsExitWithTwoSayWhyAndLeaveTheFileAlone) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string mustMention;
    };
    const std::string file = scene.string();
    // Nothing is written to this path, so loading it must fail.
    const std::string missing = dir.File("none.json").string();
    // The cases follow the tool's own order: the first three stop while the arguments are read,
    // the next at loading, then at finding the object and last at its component. "--fast" is
    // refused as soon as it is met, before the lack of --object is noticed.
    const Case cases[] = {
        {"no scene file", {"--object", "Props", "--run", "ReplaceBoxesWithPoints"}, "--scene-file"},
        {"an unknown command",
         {"--scene-file", file, "--object", "Props", "--run", "Explode"},
         "unknown command 'Explode'"},
        {"an unknown flag", {"--scene-file", file, "--fast"}, "unknown argument '--fast'"},
        {"a missing file",
         {"--scene-file", missing, "--object", "Props", "--run", "ReplaceBoxesWithPoints"},
         "none.json"},
        {"no object at the path",
         {"--scene-file", file, "--object", "Props/Nope", "--run", "ReplaceBoxesWithPoints"},
         "no object at 'Props/Nope'"},
        {"an object without the command's component",
         {"--scene-file", file, "--object", "Props/Shelf", "--run", "ReplaceBoxesWithPoints"},
         "'Props/Shelf' has no PointMaker"},
    };
    for (const Case& c : cases) {
        RunResult r = Tool(c.args);
        EXPECT_EQ(r.code, 2) << c.name;
        EXPECT_NE(r.err.find(c.mustMention), std::string::npos) << c.name << ": " << r.err;
        // All cases share one file, so it is compared after each one to name the case that changed
        // it.
        EXPECT_EQ(ReadFile(scene), kScene) << c.name;
    }
}

// Props has no boxes, so the command replaces 0 and still succeeds. The turning of the hinges
// belongs to saving, not to what the command found.
TEST(SceneToolHinges, SavingASceneTurnsItsHingesToFaceEachOther) {
    // A hinge pair 3 m apart along x and 4 m along z, and a lone hinge that must not turn.
    testkit::TempDir dir;
    std::filesystem::path scene = dir.File("hinges.json");
    std::ofstream(scene) << R"({ "objects": [
      { "id": 1, "name": "Props", "components": [ { "type": "PointMaker" } ] },
      { "id": 2, "name": "Cylinder", "components": [
          { "type": "kinematicHinge", "Hinge1": {"ref": 2}, "Hinge2": {"ref": 3} } ] },
      { "id": 3, "name": "Ram", "position": [3, 0, 4] },
      { "id": 4, "name": "Lone", "components": [ { "type": "kinematicHinge", "Hinge1": {"ref": 4} } ] }
    ] })";
    RunResult r =
        Tool({"--scene-file", scene.string(), "--object", "Props", "--run", "ReplaceBoxesWithPoints"});
    ASSERT_EQ(r.code, 0) << r.err;
    // No frame is stepped in this world, so the directions read below come from the saved
    // rotations.
    engine::World world;
    ASSERT_TRUE(engine::SceneFile::Load(world, scene));
    // From (0, 0, 0) to (3, 0, 4) the distance is 5, so Cylinder must look along (0.6, 0, 0.8) and
    // Ram back along (-0.6, 0, -0.8).
    const engine::Vec3 cylinder = world.FindObject("Cylinder")->GetTransform().Forward();
    const engine::Vec3 ram = world.FindObject("Ram")->GetTransform().Forward();
    EXPECT_NEAR(cylinder.x, 0.6f, 1e-4f);
    EXPECT_NEAR(cylinder.z, 0.8f, 1e-4f);
    EXPECT_NEAR(ram.x, -0.6f, 1e-4f);
    EXPECT_NEAR(ram.z, -0.8f, 1e-4f);
    // Lone has no second hinge to face, so it keeps the unturned forward direction, +z.
    EXPECT_NEAR(world.FindObject("Lone")->GetTransform().Forward().z, 1, 1e-6f);
}

} // namespace
