#pragma once
// A camera rig that follows the player car given to it: behind it and above, smoothly, looking
// at a point above the car. It moves its own object after each frame's animation.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

namespace packages::car_physics {

class CarController;

class ChaseCamera : public engine::Behaviour {
public:
    /// The car followed; none leaves the camera where it is.
    engine::Handle<CarController> playerCar;
    /// Behind the car along its flattened forward axis (m).
    float distance = 6;
    /// Above the car (m).
    float height = 2.5f;
    /// Height of the point looked at, above the car (m).
    float lookHeight = 1;
    /// Smoothing time of the position (s); 0 follows rigidly.
    float followTime = 0.2f;

    /// Where the camera heads for, behind and above the car (world, m).
    engine::Vec3 DesiredPosition() const;
    /// Puts the camera at its desired place at once (also done when the car changes).
    void Snap();

protected:
    void OnLateFrame() override;

private:
    engine::Vec3 velocity_{0, 0, 0};
    engine::ObjectId followed_;
};

} // namespace packages::car_physics
