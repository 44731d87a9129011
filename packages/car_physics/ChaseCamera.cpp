/*
 * Moves the camera's own object in the late frame step, toward a place behind and above the car.
 * OnLateFrame compares the car's id with the remembered one: a change goes to Snap, which jumps
 * and clears the smoothing state; otherwise the position is damped axis by axis while the rotation
 * is set directly, so the view stays on the car even while the position lags.
 */
#include "packages/car_physics/ChaseCamera.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "packages/car_physics/CarController.h"

namespace packages::car_physics {

namespace math = engine::math;

engine::Vec3 ChaseCamera::DesiredPosition() const {
    const engine::Transform& car = playerCar->GetTransform();
    engine::Vec3 back = car.Forward();
    back.y = 0;
    back = math::Normalized(back);
    // A car pointing straight up or down has no horizontal heading: keep the camera's own.
    if (back == engine::Vec3(0, 0, 0)) {
        back = GetTransform().Forward();
        back.y = 0;
        back = math::Normalized(back);
    }
    // With the default settings, a car at the origin heading (0, 0, 1) gives (0, 2.5, -6).
    return car.Position() - back * distance + math::kUp * height;
}

void ChaseCamera::Snap() {
    if (!playerCar) return;
    followed_ = playerCar.Id();
    // Speed gathered behind the previous car would carry into the first damped step after the
    // jump.
    velocity_ = {0, 0, 0};
    GetTransform().SetPosition(DesiredPosition());
    const engine::Vec3 look = playerCar->GetTransform().Position() + math::kUp * lookHeight;
    GetTransform().SetRotation(math::LookRotation(look - GetTransform().Position()));
}

void ChaseCamera::OnLateFrame() {
    if (!playerCar) return;
    // A new car: jump to it instead of sweeping across the town.
    if (followed_ != playerCar.Id()) {
        Snap();
        return;
    }
    const float dt = engine::Time::DeltaTime();
    const engine::Vec3 target = DesiredPosition();
    engine::Vec3 p = GetTransform().Position();
    if (followTime <= 0) {
        p = target;
    } else {
        for (int i = 0; i < 3; ++i)
            p[i] = math::SmoothDamp(p[i], target[i], velocity_[i], followTime, dt);
    }
    GetTransform().SetPosition(p);
    const engine::Vec3 look = playerCar->GetTransform().Position() + math::kUp * lookHeight;
    const engine::Vec3 dir = look - p;
    // An eye lying on the look point gives no direction to turn to, so the old rotation stays.
    if (glm::length(dir) > 1e-4f) GetTransform().SetRotation(math::LookRotation(dir));
}

} // namespace packages::car_physics
