#pragma once
// A telehandler's boom, tilt and telescope. Page Up and Page Down swing the boom about its
// local x axis toward two angles and move the attachment's tilt with it; Home and End tilt the
// attachment between two limits; L and K slide the telescopic section between two points. The
// attachment's local angles are owned from creation on: every step writes them back.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace game {

class TelehandlerForkliftController : public engine::Behaviour {
public:
    /// The boom, turned about its local x axis.
    engine::Handle<engine::Transform> Arrow1;
    /// The boom's telescopic section, moved between `forwardPos` and `rearPos` (local).
    engine::Handle<engine::Transform> Arrow2;
    /// The attachment at the boom's end; its local x angle is driven.
    engine::Handle<engine::Transform> detail1;
    /// Boom angle that Page Up turns toward (degrees about local x).
    float maxAngleArr = 0;
    /// Boom angle that Page Down turns toward (degrees).
    float minAngleArr = 0;
    /// Tilt limit for End (degrees).
    float maxAngleDet = 0;
    /// Tilt limit for Home (degrees).
    float minAngleDet = 0;
    /// Boom and tilt speed (degrees per second).
    float ArrowSpeed = 0;
    /// Telescope speed, both ways (m/s).
    float Arrow2SpeedForward = 0;
    /// Local position of `Arrow2` that L moves toward.
    engine::Vec3 forwardPos{0, 0, 0};
    /// Local position of `Arrow2` that K moves toward.
    engine::Vec3 rearPos{0, 0, 0};

protected:
    /// Reads the attachment's local angles.
    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    engine::Vec3 startRotDet{0, 0, 0};
};

void RegisterTelehandlerForkliftController();

} // namespace game
