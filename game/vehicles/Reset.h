#pragma once
// The vehicle test rig's restart: R (pressed in this frame, not held) reloads the active scene
// by its build index, at the end of the frame.

#include "engine/core/Component.h"

namespace game {

class Reset : public engine::Behaviour {
protected:
    void OnFrame() override;
};

void RegisterReset();

} // namespace game
