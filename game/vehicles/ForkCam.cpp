/*
 * Adds the frame's mouse turn to the local angles read back from the transform, limits the pitch
 * and writes both back with roll 0; no angle is kept between frames.
 */
#include "game/vehicles/ForkCam.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"

namespace game {

void ForkCam::OnFrame() {
    engine::Transform& t = GetTransform();
    const float dt = engine::Time::DeltaTime();
    const engine::Vec3 local = t.LocalEulerAngles();
    const float yaw = local.y + engine::Input::GetAxisRaw("Mouse X") * Speed * dt;
    float pitch = local.x + engine::Input::GetAxisRaw("Mouse Y") * Speed * dt;
    // Angles read back in 0..360: a camera looking up reads 350, which is -10 to the limits.
    if (t.EulerAngles().x > 180) pitch -= 360;
    // With limits of -30 and 40, a pitch read as 350 has become -10 and passes, while 45 is cut to
    // 40.
    if (pitch > maxX) pitch = maxX;
    if (pitch < minX) pitch = minX;
    t.SetLocalRotation(engine::math::Euler(pitch, yaw, 0));
}

void RegisterForkCam() {
    engine::TypeRegistry::Instance()
        .AddComponent<ForkCam, engine::Behaviour>("ForkCam")
        .Field("minX", &ForkCam::minX)
        .Field("maxX", &ForkCam::maxX)
        .Field("Speed", &ForkCam::Speed);
}

} // namespace game
