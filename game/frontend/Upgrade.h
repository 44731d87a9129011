#pragma once
// One garage upgrade of the store: its name, its price and the scene objects it switches on.
// An upgrade's ID is its index in the store's list.

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

struct Upgrade {
    std::string name;
    /// Whole cash units.
    int price = 0;
    /// Shown when the upgrade is bought or previewed.
    std::vector<engine::Handle<engine::GameObject>> Objects;
};

} // namespace game
