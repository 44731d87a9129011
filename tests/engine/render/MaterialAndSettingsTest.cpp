// Materials (colour, named floats, copies), the scene's render settings and its sun.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/RenderSettings.h"

namespace {

using engine::Color;
using engine::Material;
using engine::RenderSettings;

// Covers Material as a colour with a list of named floats, and the two components that light a
// scene. The static RenderSettings calls take no world: they act on the one the test has just
// built, so the World has to exist before the first of them. DirectionalLight::Find and
// RenderSettings::Find are given the world and return null when nothing in it fits.
TEST(Material, FloatsAreReadWithAFallbackAndSetOrAdded) {
    Material m;
    EXPECT_FALSE(m.HasFloat("_Exposure"));
    EXPECT_EQ(m.GetFloat("_Exposure"), 0.0f);
    EXPECT_EQ(m.GetFloat("_Exposure", 1.0f), 1.0f);
    m.SetFloat("_Exposure", 1.3f);
    m.SetFloat("_Rotation", 90.0f);
    // Three sets with two names leave two entries: 0.05f replaces 1.3f, and _Exposure keeps index
    // 0.
    m.SetFloat("_Exposure", 0.05f);
    ASSERT_EQ(m.floats.size(), 2u) << "setting a present property changes it in place";
    EXPECT_EQ(m.floats[0].name, "_Exposure");
    EXPECT_EQ(m.GetFloat("_Exposure"), 0.05f);
    EXPECT_EQ(m.GetFloat("_Rotation"), 90.0f);
}

TEST(Material, ACopyStartsEqualAndThenGoesItsOwnWay) {
    Material original;
    original.path = "data/materials/day.json";
    original.color = {0.4f, 0.6f, 0.8f, 1};
    original.SetFloat("_Exposure", 1.3f);
    auto copy = original.Copy();
    EXPECT_EQ(copy->color, original.color);
    EXPECT_EQ(copy->GetFloat("_Exposure"), 1.3f);
    EXPECT_TRUE(copy->path.empty()) << "a copy made in code has no file";
    EXPECT_NE(copy->Id(), original.Id());
    copy->SetFloat("_Exposure", 0.0f);
    copy->color = Color::Black();
    // Checked after the copy was changed, which shows that the list of floats was duplicated and
    // is not shared.
    EXPECT_EQ(original.GetFloat("_Exposure"), 1.3f);
    EXPECT_EQ(original.color, (Color{0.4f, 0.6f, 0.8f, 1}));
}

TEST(RenderSettings, TheStaticCallsMakeOneSettingsObjectWhenTheSceneHasNone) {
    engine::World world;
    // Find only looks; the settings object comes into being with the static calls below.
    EXPECT_EQ(RenderSettings::Find(world), nullptr);
    auto sky = std::make_shared<Material>();
    RenderSettings::SetSkybox(sky);
    RenderSettings::SetAmbientLight({0.05f, 0.05f, 0.1f, 1});
    RenderSettings::UpdateEnvironment();
    // Called twice because the counter has to grow with each call, not merely note that a refresh
    // was requested.
    RenderSettings::UpdateEnvironment();
    RenderSettings* made = RenderSettings::Find(world);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetGameObject().name, "RenderSettings");
    EXPECT_EQ(&RenderSettings::Current(), made) << "one object, made once";
    EXPECT_EQ(RenderSettings::Skybox(), sky);
    EXPECT_EQ(RenderSettings::AmbientLight(), (Color{0.05f, 0.05f, 0.1f, 1}));
    EXPECT_EQ(RenderSettings::EnvironmentRefreshCount(), 2u);
}

TEST(RenderSettings, TheScenesOwnSettingsAreUsedEvenOnAnInactiveObject) {
    engine::World world;
    auto& holder = world.CreateObject("Lighting");
    auto& settings = holder.AddComponent<RenderSettings>();
    // If the search skipped inactive objects, the static call below would make a second settings
    // object and leave this one unchanged.
    holder.SetActive(false);
    RenderSettings::SetAmbientLight({1, 0, 0, 1});
    EXPECT_EQ(settings.ambientLight, (Color{1, 0, 0, 1}));
    EXPECT_EQ(world.Objects().size(), 1u) << "no second settings object";
}

TEST(DirectionalLight, TheFirstEnabledLightOnAnActiveObjectIsTheSun) {
    engine::World world;
    auto& off = world.CreateObject("Off").AddComponent<engine::DirectionalLight>();
    off.SetEnabled(false);
    auto& hiddenObject = world.CreateObject("Hidden");
    hiddenObject.AddComponent<engine::DirectionalLight>();
    hiddenObject.SetActive(false);
    // One light is disabled on an active object, the other enabled on an inactive object; either
    // condition alone rules a light out.
    EXPECT_EQ(engine::DirectionalLight::Find(world), nullptr);
    auto& sun = world.CreateObject("Sun").AddComponent<engine::DirectionalLight>();
    // Equally eligible but created later, so creation order decides for the sun.
    world.CreateObject("Moon").AddComponent<engine::DirectionalLight>();
    EXPECT_EQ(engine::DirectionalLight::Find(world), &sun);
}

} // namespace
