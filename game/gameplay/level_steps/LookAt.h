#pragma once
// Level-step turners: an object that keeps facing the active player about the vertical axis,
// and one that spins at constant angular speeds.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

namespace game {

class GameManager;

/// Each frame, turns its object about the world vertical toward `Manager.ActivePlayer`, without
/// tilting or rolling.
class LookAt : public engine::Behaviour {
public:
    engine::Handle<GameManager> Manager;

protected:
    void OnFrame() override;
};

/// Each frame, turns its object by `angles` × the frame time about its own axes.
class rotator : public engine::Behaviour {
public:
    /// Degrees per second about the local x, y and z axes.
    engine::Vec3 angles{0, 0, 0};

protected:
    void OnFrame() override;
};

} // namespace game
