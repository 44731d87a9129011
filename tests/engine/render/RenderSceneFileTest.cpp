// Render components and material assets read from scene files.

#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/runtime/EngineTypes.h"
#include "tests/testkit/TempDir.h"

namespace {

// Loads scene text into a fresh world and checks that render components take their fields from it,
// including a material reached through an asset reference. SetUp has to come before any load: the
// scene gives its component types by name and its asset as a path relative to the database root.
// That root is set through static calls and so outlasts a single test unless TearDown clears it.
class RenderSceneFile : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterEngineTypes();
        std::filesystem::create_directories(dir.Path() / "materials");
        // The unnamed stream closes at the end of the statement, so the file is complete before a
        // load reads it. The folder is created first because a stream does not create one.
        std::ofstream(dir.Path() / "materials" / "sky.json")
            << R"({"class": "Material", "color": [0.4, 0.6, 0.8], "floats": [{"name": "_Exposure", "value": 1.3}]})";
        engine::AssetDatabase::SetRoot(dir.Path());
    }
    // Runs before the fixture's members are destroyed, so the database lets go of its root while
    // the temporary folder still exists.
    void TearDown() override { engine::AssetDatabase::Clear(); }

    testkit::TempDir dir;
    engine::World world;
};

TEST_F(RenderSceneFile, MeshesSettingsLightsAndCamerasReadTheirFields) {
    auto loaded = engine::SceneFile::LoadText(world, R"({"objects": [
        {"name": "Env", "components": [{"type": "RenderSettings", "skybox": {"asset": "materials/sky.json"},
                                        "ambientLight": [0.1, 0.2, 0.3]}]},
        {"name": "Sun", "components": [{"type": "DirectionalLight", "color": [1, 0.9, 0.8], "intensity": 0.7}]},
        {"name": "Eye", "components": [{"type": "Camera", "depth": 3}]},
        {"name": "Ball", "components": [{"type": "MeshRenderer", "shape": "Sphere", "size": [2, 2, 2],
                                         "center": [0, 1, 0], "color": [1, 0, 0, 0.5],
                                         "material": {"asset": "materials/sky.json"}}]},
        {"name": "Ramp", "components": [{"type": "MeshRenderer", "shape": "Mesh",
                                         "vertices": [[0, 0, 0], [0, 1, 1], [1, 0, 0]], "triangles": [0, 1, 2]}]}
    ]})",
                                              "render.json");
    // Stops the test on a failed load, because the lookups below dereference what they find.
    ASSERT_TRUE(loaded) << loaded.error;
    auto* settings = engine::RenderSettings::Find(world);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->skybox);
    EXPECT_EQ(settings->skybox->GetFloat("_Exposure"), 1.3f);
    // The file gives three numbers, and the missing alpha reads as 1.
    EXPECT_EQ(settings->ambientLight, (engine::Color{0.1f, 0.2f, 0.3f, 1}));
    auto* sun = engine::DirectionalLight::Find(world);
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->intensity, 0.7f);
    EXPECT_EQ(world.FindObject("Eye")->GetComponent<engine::Camera>()->depth, 3.0f);
    auto* ball = world.FindObject("Ball")->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(ball->shape, engine::MeshRenderer::Shape::Sphere);
    EXPECT_EQ(ball->center, (engine::Vec3{0, 1, 0}));
    // Material colour (0.4, 0.6, 0.8, 1) times the tint (1, 0, 0, 0.5).
    EXPECT_EQ(ball->DrawColor(), (engine::Color{0.4f, 0, 0, 0.5f}));
    // Compares pointers, not contents: two materials loaded separately from the same file would be
    // equal in value and still fail.
    EXPECT_EQ(ball->material, settings->skybox) << "one asset file, one shared material";
    auto* ramp = world.FindObject("Ramp")->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(ramp->vertices.size(), 3u);
    EXPECT_EQ(ramp->triangles, (std::vector<int>{0, 1, 2}));
}

TEST_F(RenderSceneFile, AnUnknownShapeIsRefusedNamingTheField) {
    auto loaded = engine::SceneFile::LoadText(
        world,
        R"({"objects": [{"name": "Odd", "components": [{"type": "MeshRenderer", "shape": "Torus"}]}]})",
        "odd.json");
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error.find("MeshRenderer"), std::string::npos) << loaded.error;
    // The quotes are part of the search, so the message has to name the field itself and not just
    // contain the word.
    EXPECT_NE(loaded.error.find("'shape'"), std::string::npos) << loaded.error;
    // The object was named before its component was refused, yet it must not stay behind half
    // built.
    EXPECT_TRUE(world.Objects().empty());
}

} // namespace
