/*
 * Each late frame turns the part a limited step toward the rotation listed for its animator's
 * current state; if no pose names that state, the part stays as it is.
 */
#include "engine/anim/StatePose.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

void StatePose::OnLateFrame() {
    if (!animator || !part) return;
    for (const Pose& pose : poses) {
        if (pose.state != animator->CurrentState()) continue;
        // At 90 degrees per second, a frame of 1/60 s turns the part by at most 1.5 degrees.
        part->SetLocalRotation(math::RotateTowards(part->LocalRotation(), math::Euler(pose.localEulerAngles),
                                                   speed * Time::DeltaTime()));
        return;
    }
}

void RegisterStatePose() {
    auto& r = TypeRegistry::Instance();
    r.AddRecord<StatePose::Pose>("StatePoseEntry")
        .Field("state", &StatePose::Pose::state)
        .Field("localEulerAngles", &StatePose::Pose::localEulerAngles);
    r.AddComponent<StatePose, Behaviour>("StatePose")
        .Field("animator", &StatePose::animator)
        .Field("part", &StatePose::part)
        .Field("poses", &StatePose::poses)
        .Field("speed", &StatePose::speed);
}

} // namespace engine
