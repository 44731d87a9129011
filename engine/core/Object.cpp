#include "engine/core/Object.h"

#include <vector>

namespace engine {

namespace {
struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots{Slot{}}; // slot 0 is "none"
    std::vector<std::uint32_t> free;
};
Table& ObjectTable() {
    static Table table;
    return table;
}
} // namespace

Object::Object() {
    auto& t = ObjectTable();
    std::uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].object = this;
    id_ = {index, t.slots[index].generation};
}

Object::~Object() {
    auto& t = ObjectTable();
    auto& slot = t.slots[id_.index];
    slot.object = nullptr;
    ++slot.generation;
    t.free.push_back(id_.index);
}

Object* Object::Resolve(ObjectId id) {
    if (!id) return nullptr;
    auto& t = ObjectTable();
    if (id.index >= t.slots.size()) return nullptr;
    const auto& slot = t.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

} // namespace engine
