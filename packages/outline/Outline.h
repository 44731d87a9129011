#pragma once
// A highlight drawn around an object's shapes while enabled (the enabled flag is the switch).

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace packages::outline {

class Outline : public engine::Behaviour {
public:
    engine::Color color{1.0f, 0.85f, 0.2f, 1.0f};
    /// Line width (pixels).
    float width = 4.0f;
};

void RegisterOutlineTypes();

} // namespace packages::outline
