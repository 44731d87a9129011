#pragma once
// Poses a part by its animator's current state: each named state gives the part a local
// rotation that it turns toward at a set speed, after the frame's animation. This is how a
// scene moves simple hinged parts (doors, lids, flaps) from an animator's states without clips.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace engine {

class Animator;

class StatePose : public Behaviour {
public:
    struct Pose {
        /// The animator state this pose belongs to.
        std::string state;
        /// The part's local rotation in that state (degrees).
        Vec3 localEulerAngles{0, 0, 0};
    };
    /// The animator whose state picks the pose.
    Handle<Animator> animator;
    /// The part that turns.
    Handle<Transform> part;
    std::vector<Pose> poses;
    /// Turn speed toward the pose (degrees per second).
    float speed = 90;

protected:
    void OnLateFrame() override;
};

void RegisterStatePose();

} // namespace engine
