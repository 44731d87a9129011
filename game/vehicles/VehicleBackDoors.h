#pragma once
// A vehicle's back doors, through its animator's bool parameters "Open" and "Close": O held
// opens them, C held closes them (with both held they close). The animator's own states play
// the doors.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Animator;
}

namespace game {

class VehicleBackDoors : public engine::Behaviour {
protected:
    /// Finds the animator on the same object.
    void OnCreate() override;
    void OnFrame() override;

private:
    engine::Handle<engine::Animator> _anim;
};

void RegisterVehicleBackDoors();

} // namespace game
