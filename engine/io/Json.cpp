#include "engine/io/Json.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace engine::json {

namespace {
// The ordered form keeps members in file order, which messages and rewrites rely on.
using Json = nlohmann::ordered_json;

// "line L, column C" of a byte offset (both from 1).
std::string Where(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The library's message without its own prefix and place ("[json.exception...] parse error at
// line 1, column 2: "), which we give in our own words.
std::string Cause(const char* what) {
    std::string s = what;
    if (auto close = s.find("] "); s.rfind("[json.exception", 0) == 0 && close != std::string::npos)
        s.erase(0, close + 2);
    if (s.rfind("parse error", 0) == 0)
        if (auto colon = s.find(": "); colon != std::string::npos) s.erase(0, colon + 2);
    return s;
}

// Whole numbers above the int64 range stay whole but only as doubles: fields that need an exact
// integer refuse them.
Value Unsigned(std::uint64_t u) {
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return Value::Whole(static_cast<double>(u));
    return Value::Integer(static_cast<std::int64_t>(u));
}

// A repeated key keeps its first place and takes its last value, as the file's last word.
void MergeRepeatedKeys(Value::Members& members) {
    const std::size_t n = members.size();
    if (n < 2) return;
    std::vector<std::size_t> firstOf(n);
    bool repeated = false;
    if (n <= 32) {
        for (std::size_t i = 0; i < n; ++i) {
            firstOf[i] = i;
            for (std::size_t j = 0; j < i; ++j) {
                if (members[j].first == members[i].first) {
                    firstOf[i] = j;
                    repeated = true;
                    break;
                }
            }
        }
    } else {
        std::unordered_map<std::string_view, std::size_t> seen;
        seen.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            auto [it, added] = seen.emplace(members[i].first, i);
            firstOf[i] = it->second;
            repeated = repeated || !added;
        }
    }
    if (!repeated) return;
    for (std::size_t i = 0; i < n; ++i)
        if (firstOf[i] != i) members[firstOf[i]].second = std::move(members[i].second);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (firstOf[i] == i) {
            if (kept != i) members[kept] = std::move(members[i]);
            ++kept;
        }
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
}

// ---- the fast reader ----

// Turns the fast reader's document into Values, holding it to our limits. The fast reader bounds
// the depth too, so the recursion stays shallow even before our own check.
class Converter {
public:
    explicit Converter(const Limits& limits) : limits_(limits) {}

    bool tooDeep = false;
    bool tooMany = false;

    bool Convert(simdjson::dom::element e, Value& out, int depth = 0) {
        if (++values_ > limits_.maxValues) return !(tooMany = true);
        using T = simdjson::dom::element_type;
        switch (e.type()) {
        case T::NULL_VALUE:
            out = Value(nullptr);
            return true;
        case T::BOOL:
            out = Value(e.get_bool().value_unsafe());
            return true;
        case T::INT64:
            out = Value::Integer(e.get_int64().value_unsafe());
            return true;
        case T::UINT64:
            out = Unsigned(e.get_uint64().value_unsafe());
            return true;
        case T::DOUBLE:
            out = Value(e.get_double().value_unsafe());
            return true;
        case T::STRING:
            out = Value(std::string(e.get_string().value_unsafe()));
            return true;
        case T::ARRAY: {
            if (depth >= limits_.maxDepth) return !(tooDeep = true);
            simdjson::dom::array a = e.get_array().value_unsafe();
            Value::Array items;
            items.reserve(a.size());
            for (simdjson::dom::element item : a) {
                items.emplace_back();
                if (!Convert(item, items.back(), depth + 1)) return false;
            }
            out = Value(std::move(items));
            return true;
        }
        case T::OBJECT: {
            if (depth >= limits_.maxDepth) return !(tooDeep = true);
            simdjson::dom::object o = e.get_object().value_unsafe();
            Value::Members members;
            members.reserve(o.size());
            for (simdjson::dom::key_value_pair kv : o) {
                members.emplace_back(std::piecewise_construct, std::forward_as_tuple(kv.key),
                                     std::forward_as_tuple());
                if (!Convert(kv.value, members.back().second, depth + 1)) return false;
            }
            MergeRepeatedKeys(members);
            out = Value(std::move(members));
            return true;
        }
        }
        return false;
    }

private:
    const Limits& limits_;
    std::size_t values_ = 0;
};

// ---- the located reader ----

// Reads the text again when the fast reader refuses it, to say where and why (the fast reader
// only knows that something is wrong), and to take what it alone accepts, such as whole numbers
// too long for 64 bits. Builds the Value from the parser's events without recursion.
class Builder {
public:
    Builder(std::string_view text, const Limits& limits, std::string& error)
        : text_(text), limits_(limits), error_(error) {}

    bool null() { return Put(Value(nullptr)); }
    bool boolean(bool b) { return Put(Value(b)); }
    bool number_integer(std::int64_t i) { return Put(Value::Integer(i)); }
    bool number_unsigned(std::uint64_t u) { return Put(Unsigned(u)); }
    bool number_float(double d, const std::string&) { return Put(Value(d)); }
    bool string(std::string& s) { return Put(Value(std::move(s))); }
    bool binary(Json::binary_t&) { return Fail("binary values are not JSON"); }

    bool start_object(std::size_t) { return Open(true); }
    bool key(std::string& k) {
        keys_.back() = std::move(k);
        return true;
    }
    bool end_object() {
        MergeRepeatedKeys(open_.back().AsMembers());
        return Close();
    }
    bool start_array(std::size_t) { return Open(false); }
    bool end_array() { return Close(); }

    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        // A syntax error's `position` is just past the character that failed; a number out of range
        // is reported once the whole number is read: point at its first character.
        constexpr int kNumberOverflow = 406;
        std::size_t back = e.id == kNumberOverflow ? token.size() : 1;
        std::size_t start = position > back ? position - back : 0;
        return Fail("not valid JSON at " + Where(text_, start) + ": " + Cause(e.what()));
    }

    Value Take() { return std::move(root_); }

private:
    bool Fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }

    bool Count() {
        if (++values_ > limits_.maxValues)
            return Fail("more than " + std::to_string(limits_.maxValues) + " values in one file");
        return true;
    }

    bool Open(bool object) {
        if (!Count()) return false;
        if (static_cast<int>(open_.size()) >= limits_.maxDepth)
            return Fail("arrays and objects nested deeper than " + std::to_string(limits_.maxDepth) +
                        " levels");
        Value& v = open_.emplace_back();
        if (object)
            v = Value::Members{};
        else
            v = Value::Array{};
        keys_.emplace_back();
        return true;
    }

    bool Close() {
        Value done = std::move(open_.back());
        open_.pop_back();
        keys_.pop_back();
        return Attach(std::move(done));
    }

    bool Put(Value v) { return Count() && Attach(std::move(v)); }

    bool Attach(Value v) {
        if (open_.empty()) {
            root_ = std::move(v);
            return true;
        }
        Value& top = open_.back();
        if (top.IsArray()) {
            top.AsArray().push_back(std::move(v));
        } else {
            top.AsMembers().emplace_back(std::piecewise_construct,
                                         std::forward_as_tuple(std::move(keys_.back())),
                                         std::forward_as_tuple());
            top.AsMembers().back().second = std::move(v);
        }
        return true;
    }

    std::string_view text_;
    const Limits& limits_;
    std::string& error_;
    std::vector<Value> open_;
    std::vector<std::string> keys_; // the pending key of each open object
    Value root_;
    std::size_t values_ = 0;
};

std::optional<Value> ParseLocated(std::string_view text, std::string& error, const Limits& limits) {
    Builder builder(text, limits, error);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                             /*strict=*/true, /*ignore_comments=*/false);
    } catch (const std::exception& e) { // out of memory, or anything the library throws after all
        if (error.empty()) error = std::string("not readable: ") + e.what();
        ok = false;
    }
    if (!ok) {
        if (error.empty()) error = "not valid JSON";
        return std::nullopt;
    }
    return builder.Take();
}

// ---- writing ----

Json ToJson(const Value& v) {
    switch (v.GetKind()) {
    case Value::Kind::Null:
        return nullptr;
    case Value::Kind::Bool:
        return v.AsBool();
    case Value::Kind::Number:
        if (v.IsInteger() && std::abs(v.AsNumber()) < 9.2e18) return static_cast<std::int64_t>(v.AsNumber());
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

std::optional<Value> Parse(std::string_view text, std::string& error, const Limits& limits) {
    error.clear();
    if (text.size() > limits.maxBytes) {
        error = "larger than " + std::to_string(limits.maxBytes) + " bytes";
        return std::nullopt;
    }
    // One reader stops at a NUL byte as if the text ended there; JSON never holds one.
    if (const void* nul = std::memchr(text.data(), 0, text.size())) {
        auto offset = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
        error = "not valid JSON at " + Where(text, offset) + ": a NUL byte";
        return std::nullopt;
    }
    if (limits.maxDepth < 1) {
        error = "arrays and objects nested deeper than " + std::to_string(limits.maxDepth) + " levels";
        return std::nullopt;
    }
    {
        simdjson::dom::parser parser;
        simdjson::dom::element document;
        // One level of slack: the converter holds the exact limit.
        if (!parser.allocate(text.size(), static_cast<std::size_t>(limits.maxDepth) + 1) &&
            !parser.parse(text.data(), text.size(), /*realloc_if_needed=*/true).get(document)) {
            Value out;
            Converter converter(limits);
            if (converter.Convert(document, out)) return out;
            if (converter.tooMany) {
                error = "more than " + std::to_string(limits.maxValues) + " values in one file";
                return std::nullopt;
            }
            // Too deep: the located reader says so with its own words.
        }
    }
    return ParseLocated(text, error, limits);
}

std::optional<Value> ReadFile(const std::filesystem::path& file, std::string& error, const Limits& limits) {
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = file.string() + ": cannot be read (" + (ec ? ec.message() : "no such file") + ")";
        return std::nullopt;
    }
    if (std::filesystem::is_directory(status)) {
        error = file.string() + ": cannot be read (a folder, not a file)";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    // Read at most one byte past the limit: enough to refuse, never the whole of a huge file.
    std::string text;
    std::size_t want = limits.maxBytes + 1;
    if (std::filesystem::is_regular_file(status)) {
        auto size = std::filesystem::file_size(file, ec);
        if (!ec) want = std::min<std::uintmax_t>(size + 1, want);
    }
    text.resize(want);
    in.read(text.data(), static_cast<std::streamsize>(want));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::string cause;
    auto value = Parse(text, cause, limits);
    if (!value) error = file.string() + ": " + cause;
    return value;
}

std::string Write(const Value& value, int indent) { return ToJson(value).dump(indent); }

} // namespace engine::json
