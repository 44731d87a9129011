/*
 * Describes the render components, the material asset and their helper types to the single
 * TypeRegistry, tying a text name to each listed member through a member pointer. The calls chain,
 * so each Field belongs to the Add call that starts its statement. Members not listed here stay
 * unknown to the registry.
 */
#include "engine/render/Camera.h"

#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RainEffect.h"
#include "engine/render/RenderSettings.h"

namespace engine {

void RegisterRenderTypes() {
    auto& r = TypeRegistry::Instance();
    // The camera's aspect is left out because the window overwrites it each frame, so a stored
    // value would not last.
    r.AddComponent<Camera, Behaviour>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("depth", &Camera::depth);
    // This describes the element type of Material::floats, the list registered with the material
    // just below.
    r.AddRecord<MaterialFloat>("MaterialFloat")
        .Field("name", &MaterialFloat::name)
        .Field("value", &MaterialFloat::value);
    r.AddAsset<Material>("Material").Field("color", &Material::color).Field("floats", &Material::floats);
    // The numbers are written by hand and must agree with MeshRenderer::Shape. A new shape needs a
    // pair here as well as a case in BuildMesh.
    r.AddEnum<MeshRenderer::Shape>(
        "MeshShape", {{"Box", 0}, {"Sphere", 1}, {"Capsule", 2}, {"Cylinder", 3}, {"Plane", 4}, {"Mesh", 5}});
    r.AddComponent<MeshRenderer, Behaviour>("MeshRenderer")
        .Field("shape", &MeshRenderer::shape)
        .Field("center", &MeshRenderer::center)
        .Field("size", &MeshRenderer::size)
        .Field("material", &MeshRenderer::material)
        .Field("color", &MeshRenderer::color)
        .Field("vertices", &MeshRenderer::vertices)
        .Field("triangles", &MeshRenderer::triangles);
    r.AddComponent<RenderSettings, Component>("RenderSettings")
        .Field("skybox", &RenderSettings::skybox)
        .Field("ambientLight", &RenderSettings::ambientLight);
    r.AddComponent<DirectionalLight, Behaviour>("DirectionalLight")
        .Field("color", &DirectionalLight::color)
        .Field("intensity", &DirectionalLight::intensity);
    r.AddComponent<RainEffect, Behaviour>("RainEffect")
        .Field("drops", &RainEffect::drops)
        .Field("color", &RainEffect::color)
        .Field("speed", &RainEffect::speed)
        .Field("length", &RainEffect::length)
        .Field("slant", &RainEffect::slant)
        .Field("gloom", &RainEffect::gloom);
}

} // namespace engine
