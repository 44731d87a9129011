#include "engine/render/Camera.h"

#include "engine/core/TypeRegistry.h"

namespace engine {

void RegisterRenderTypes() {
    TypeRegistry::Instance()
        .AddComponent<Camera, Behaviour>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("depth", &Camera::depth);
}

} // namespace engine
