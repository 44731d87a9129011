/*
 * Integer access, member lookup and member setting for the value tree; members form a list in file
 * order, so lookups scan from the front and the first match wins.
 */
#include "engine/core/Value.h"

namespace engine {

std::optional<std::int64_t> Value::AsExactInteger() const {
    constexpr double kExact = 9007199254740992.0; // 2^53
    if (!IsInteger()) return std::nullopt;
    double d = AsNumber();
    // Tested before the cast, because converting a double beyond the std::int64_t range is
    // undefined; a whole 1e300 gives nullopt here.
    if (d < -kExact || d > kExact) return std::nullopt;
    return static_cast<std::int64_t>(d);
}

const Value* Value::Find(const std::string& name) const {
    if (!IsMembers()) return nullptr;
    for (const auto& [key, v] : AsMembers())
        if (key == name) return &v;
    return nullptr;
}

void Value::Set(const std::string& name, Value v) {
    // Null is the one kind that turns into members; for other kinds AsMembers throws
    // std::bad_variant_access.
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
