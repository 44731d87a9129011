/*
 * Finds the scene's lighting components and routes the static accessors through Current(), so even
 * a plain getter such as AmbientLight() may add an object to the current world.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/World.h"

namespace engine {

RenderSettings* RenderSettings::Find(const World& world) {
    // The true argument takes in inactive objects, so Current() does not make a second settings
    // object while the first is switched off.
    return world.FindObjectOfType<RenderSettings>(true);
}

RenderSettings& RenderSettings::Current() {
    World& world = World::Current();
    if (RenderSettings* found = Find(world)) return *found;
    return world.CreateObject("RenderSettings").AddComponent<RenderSettings>();
}

AssetRef<Material> RenderSettings::Skybox() { return Current().skybox; }
void RenderSettings::SetSkybox(AssetRef<Material> material) { Current().skybox = std::move(material); }
Color RenderSettings::AmbientLight() { return Current().ambientLight; }
void RenderSettings::SetAmbientLight(const Color& color) { Current().ambientLight = color; }
void RenderSettings::UpdateEnvironment() { ++Current().refreshCount_; }
std::uint64_t RenderSettings::EnvironmentRefreshCount() { return Current().refreshCount_; }

DirectionalLight* DirectionalLight::Find(const World& world) {
    return world.FirstEnabled<DirectionalLight>();
}

} // namespace engine
