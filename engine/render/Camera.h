#pragma once
// A camera: projection settings on an object's transform. The window renders from the active
// camera with the highest depth; game code switches cameras by switching their objects.

#include "engine/core/Component.h"

namespace engine {

class Camera : public Behaviour {
public:
    /// Vertical field of view (degrees).
    float fieldOfView = 60.0f;
    /// Near and far clip distances (m).
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    /// Among active cameras the highest depth draws last (on top).
    float depth = 0.0f;
    /// Width over height of the picture; the window writes it each frame.
    float aspect = 16.0f / 9.0f;
};

/// Registers cameras, materials, mesh renderers, render settings and lights for scene files.
void RegisterRenderTypes();

} // namespace engine
