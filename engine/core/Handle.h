#pragma once
// Handle<T>: the one reference type for anything that can be destroyed before its holder.
// It resolves through the object table on every use, so a destroyed target reads as empty
// and compares equal to nullptr.

#include <cstddef>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Handle {
public:
    using Target = T;

    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : id_(IdOf(target)) {}
    Handle(T& target) : id_(IdOf(&target)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : id_(IdOf(other.Get())) {}

    /// Builds a handle from a raw id (for loaders and the clone path).
    static Handle FromId(ObjectId id) {
        Handle h;
        h.id_ = id;
        return h;
    }

    /// The target, or nullptr when unset or destroyed.
    T* Get() const {
        Object* o = Object::Resolve(id_);
        if (!o) return nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<T*>(o);
        } else {
            return dynamic_cast<T*>(o);
        }
    }
    /// The target; throws MissingReferenceError when unset or destroyed.
    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }
    explicit operator bool() const { return Get() != nullptr; }

    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

private:
    static ObjectId IdOf(T* target) {
        if (!target) return {};
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<const Object*>(target)->Id();
        } else {
            auto* o = dynamic_cast<const Object*>(target);
            return o ? o->Id() : ObjectId{};
        }
    }
    T& Deref() const {
        T* p = Get();
        if (!p)
            throw MissingReferenceError(id_ ? "reference to a destroyed object" : "reference not set", this);
        return *p;
    }

    ObjectId id_;
};

} // namespace engine
