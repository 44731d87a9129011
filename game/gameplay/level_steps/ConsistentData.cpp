#include "game/gameplay/level_steps/ConsistentData.h"

#include "engine/core/GameObject.h"
#include "packages/minimap/Minimap.h"

namespace game {

void ConsistentData::OnCreate() {
    // A later instance stays unregistered and harmless; the scenes hold one.
    if (!Instance) Instance = this;
}

void MapIdentifier::OnEnable() {
    auto* item = GetGameObject().GetComponent<packages::minimap::MinimapItem>();
    if (!item) throw engine::MissingReferenceError(GetGameObject().Path() + " has no MinimapItem");
    ConsistentData::Instance->Map->highlightedItems.emplace_back(item);
}

} // namespace game
