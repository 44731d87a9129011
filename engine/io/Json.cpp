#include "engine/io/Json.h"

#include <nlohmann/json.hpp>

namespace engine::json {

namespace {
// The ordered form keeps members in file order, which messages and rewrites rely on.
using Json = nlohmann::ordered_json;

Value FromJson(const Json& j) {
    switch (j.type()) {
    case Json::value_t::boolean:
        return j.get<bool>();
    case Json::value_t::number_integer:
        return Value::Integer(j.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return Value::Integer(static_cast<std::int64_t>(j.get<std::uint64_t>()));
    case Json::value_t::number_float:
        return j.get<double>();
    case Json::value_t::string:
        return j.get<std::string>();
    case Json::value_t::array: {
        Value::Array a;
        a.reserve(j.size());
        for (const auto& e : j)
            a.push_back(FromJson(e));
        return a;
    }
    case Json::value_t::object: {
        Value::Members m;
        m.reserve(j.size());
        for (auto it = j.begin(); it != j.end(); ++it)
            m.emplace_back(it.key(), FromJson(it.value()));
        return m;
    }
    default:
        return nullptr;
    }
}

Json ToJson(const Value& v) {
    switch (v.GetKind()) {
    case Value::Kind::Null:
        return nullptr;
    case Value::Kind::Bool:
        return v.AsBool();
    case Value::Kind::Number:
        if (v.IsInteger()) return static_cast<std::int64_t>(v.AsNumber());
        return v.AsNumber();
    case Value::Kind::String:
        return v.AsString();
    case Value::Kind::Array: {
        auto a = Json::array();
        for (const auto& e : v.AsArray())
            a.push_back(ToJson(e));
        return a;
    }
    case Value::Kind::Members: {
        auto o = Json::object();
        for (const auto& [k, e] : v.AsMembers())
            o[k] = ToJson(e);
        return o;
    }
    }
    return nullptr;
}
} // namespace

std::optional<Value> Parse(std::string_view text, std::string& error) {
    try {
        return FromJson(Json::parse(text.begin(), text.end()));
    } catch (const Json::parse_error& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::string Write(const Value& value, int indent) { return ToJson(value).dump(indent); }

} // namespace engine::json
