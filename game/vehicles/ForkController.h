#pragma once
// A forklift's fork and mast: while Page Up or Page Down is held, the fork moves along its own
// up axis, and the mast with it while the fork is above the mast's top height. The limits are
// world heights, applied before each step's movement, so a part can end a step past its limit
// by up to one step's travel; the next step puts it back.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace game {

class ForkController : public engine::Behaviour {
public:
    /// The fork carriage.
    engine::Handle<engine::Transform> fork;
    /// The mast.
    engine::Handle<engine::Transform> mast;
    /// Lift speed along the moved part's own up axis (m/s).
    float speedTranslate = 0;
    /// Only y counts: the fork's highest world height (m).
    engine::Vec3 maxY{0, 0, 0};
    /// Only y: the fork's lowest world height (m).
    engine::Vec3 minY{0, 0, 0};
    /// Only y: the mast's highest world height, and the fork height above which the mast
    /// moves with the fork (m).
    engine::Vec3 maxYmast{0, 0, 0};
    /// Only y: the mast's lowest world height (m).
    engine::Vec3 minYmast{0, 0, 0};

protected:
    void OnPhysicsStep() override;

private:
    bool mastMoveTrue = false;
};

void RegisterForkController();

} // namespace game
