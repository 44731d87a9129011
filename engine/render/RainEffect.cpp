#include "engine/render/RainEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

const RainEffect* RainEffect::Find(const World& world) {
    for (GameObject* g : world.Objects()) {
        if (!g->ActiveInHierarchy()) continue;
        for (auto* rain : g->GetComponents<RainEffect>())
            if (rain->IsEnabled()) return rain;
    }
    return nullptr;
}

} // namespace engine
