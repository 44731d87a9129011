#pragma once
// The scene's lighting environment: the sky material, the ambient light colour and a counter
// of environment-lighting refreshes, plus the one directional light (the sun). The first
// RenderSettings in the current world is the scene's; the static calls act on it and make one
// (an object named "RenderSettings") when the scene has none.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"

namespace engine {

class World;

class RenderSettings : public Component {
public:
    /// The sky: drawn as its colour times its "_Exposure" (1 when it has none).
    AssetRef<Material> skybox;
    /// Light that reaches every surface from all sides (linear RGB, 0..1).
    Color ambientLight{0.4f, 0.4f, 0.45f, 1.0f};

    /// Environment refreshes asked for since the scene loaded.
    std::uint64_t RefreshCount() const { return refreshCount_; }

    /// The scene's settings in `world` (first in creation order, inactive objects included), or
    /// nullptr.
    static RenderSettings* Find(const World& world);
    /// The current world's settings, made when missing.
    static RenderSettings& Current();

    static AssetRef<Material> Skybox();
    static void SetSkybox(AssetRef<Material> material);
    static Color AmbientLight();
    static void SetAmbientLight(const Color& color);
    /// Recomputes environment lighting from the sky (here: counts the request).
    static void UpdateEnvironment();
    static std::uint64_t EnvironmentRefreshCount();

private:
    std::uint64_t refreshCount_ = 0;
};

/// The sun: light along its object's forward (+z) axis.
class DirectionalLight : public Behaviour {
public:
    Color color = Color::White();
    /// Multiplies the colour (0 = off).
    float intensity = 1.0f;

    /// The first enabled light on an active object in `world`, or nullptr.
    static DirectionalLight* Find(const World& world);
};

} // namespace engine
