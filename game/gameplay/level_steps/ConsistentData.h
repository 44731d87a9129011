#pragma once
// The scene's holder of the minimap renderer, and the component that highlights its object's
// minimap item each time it is enabled.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace packages::minimap {
class MinimapRenderer;
}

namespace game {

class ConsistentData : public engine::Behaviour {
public:
    /// The registered instance: the first one created while none is alive.
    static inline engine::Handle<ConsistentData> Instance;
    engine::Handle<packages::minimap::MinimapRenderer> Map;

protected:
    void OnCreate() override;
};

/// Adds its object's minimap item to `ConsistentData.Instance.Map`'s highlighted items at every
/// enabling (so twice after two enablings); nothing removes it.
class MapIdentifier : public engine::Behaviour {
protected:
    void OnEnable() override;
};

} // namespace game
