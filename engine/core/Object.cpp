#include "engine/core/Object.h"

#include <new>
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
    // Never destroyed: objects held by other statics (cached assets) may go after it at exit.
    static Table* table = new Table;
    return *table;
}
// Pools of fixed-size blocks, one per 16-byte size class, carved from 64 KiB chunks. Freed
// blocks are reused by the same class; chunks live for the whole run.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kChunk = 64 * 1024;

struct Pool {
    void* freeList = nullptr;
    char* next = nullptr;
    char* end = nullptr;
};

#if defined(__has_feature)
#if __has_feature(address_sanitizer) // clang's way of saying it
#define DELIVERY_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(DELIVERY_ADDRESS_SANITIZER)
constexpr bool kPooled = false; // let the sanitizer see every object on its own
#else
constexpr bool kPooled = true;
#endif

Pool& PoolFor(std::size_t size) {
    static Pool pools[kLargest / kGrain];
    return pools[(size - 1) / kGrain];
}
} // namespace

void* Object::operator new(std::size_t size) {
    if (!kPooled || size > kLargest || size == 0) return ::operator new(size);
    Pool& pool = PoolFor(size);
    if (pool.freeList) {
        void* p = pool.freeList;
        pool.freeList = *static_cast<void**>(p);
        return p;
    }
    const std::size_t block = ((size + kGrain - 1) / kGrain) * kGrain;
    if (!pool.next || pool.end - pool.next < static_cast<std::ptrdiff_t>(block)) { // no arithmetic on null
        // Cache-line aligned, so a 64-byte object never straddles two lines.
        pool.next = static_cast<char*>(::operator new(kChunk, std::align_val_t(64)));
        pool.end = pool.next + kChunk;
    }
    void* p = pool.next;
    pool.next += block;
    return p;
}

void Object::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!kPooled || size > kLargest || size == 0) return ::operator delete(p);
    Pool& pool = PoolFor(size);
    *static_cast<void**>(p) = pool.freeList;
    pool.freeList = p;
}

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
