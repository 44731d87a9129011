#pragma once
// Places its object at a target transform plus a world offset, with the object's character
// controller paused for 0.2 s so that it does not fight the jump.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace engine {
class CharacterController;
}

namespace game {

class PosRotSet : public engine::Behaviour {
public:
    /// Optional; paused during a placement.
    engine::Handle<engine::CharacterController> characterController;
    /// Added to the target position in world axes (m).
    engine::Vec3 offset{0, 0, 0};

    void setposrot(engine::Handle<engine::Transform> target);

private:
    engine::Task waitEnable();
};

void RegisterPosRotSet();

} // namespace game
