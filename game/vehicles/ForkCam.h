#pragma once
// The forklift camera: the look axes "Mouse X" and "Mouse Y" (unsmoothed) turn it, its pitch
// held between two limits and its roll removed.

#include "engine/core/Component.h"

namespace game {

class ForkCam : public engine::Behaviour {
public:
    /// Lowest pitch (degrees).
    float minX = 0;
    /// Highest pitch (degrees).
    float maxX = 0;
    /// Turn speed (degrees per second per unit of look axis).
    float Speed = 0;

protected:
    void OnFrame() override;
};

void RegisterForkCam();

} // namespace game
