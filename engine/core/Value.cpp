#include "engine/core/Value.h"

namespace engine {

const Value* Value::Find(const std::string& name) const {
    if (!IsMembers()) return nullptr;
    for (const auto& [key, v] : AsMembers())
        if (key == name) return &v;
    return nullptr;
}

void Value::Set(const std::string& name, Value v) {
    if (IsNull()) data_ = Members{};
    auto& members = AsMembers();
    for (auto& [key, existing] : members) {
        if (key == name) {
            existing = std::move(v);
            return;
        }
    }
    members.emplace_back(name, std::move(v));
}

const char* Value::KindName(Kind kind) {
    switch (kind) {
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return "a bool";
    case Kind::Number:
        return "a number";
    case Kind::String:
        return "a text";
    case Kind::Array:
        return "an array";
    case Kind::Members:
        return "an object";
    }
    return "?";
}

} // namespace engine
