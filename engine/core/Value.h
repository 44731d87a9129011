#pragma once
// A small tree of plain values (null, bool, number, text, array, members): what scene and
// asset files hold once parsed, independent of the file format's library.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Value {
public:
    enum class Kind { Null, Bool, Number, String, Array, Members };
    using Array = std::vector<Value>;
    using Members = std::vector<std::pair<std::string, Value>>; // in file order

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    Value(int i) : data_(static_cast<double>(i)), integer_(true) {}
    Value(std::int64_t i) : data_(static_cast<double>(i)), integer_(true) {}
    Value(float f) : data_(static_cast<double>(f)) {}
    Value(double d) : data_(d) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(Array a) : data_(std::move(a)) {}
    Value(Members m) : data_(std::move(m)) {}

    static Value Integer(std::int64_t i) { return Value(i); }
    /// A whole number held as a double (one too large for std::int64_t, say).
    static Value Whole(double d) {
        Value v(d);
        v.integer_ = true;
        return v;
    }

    Kind GetKind() const { return static_cast<Kind>(data_.index()); }
    bool IsNull() const { return GetKind() == Kind::Null; }
    bool IsBool() const { return GetKind() == Kind::Bool; }
    bool IsNumber() const { return GetKind() == Kind::Number; }
    /// A number written without fraction or exponent.
    bool IsInteger() const { return IsNumber() && integer_; }
    /// The whole number when a double holds it exactly (|n| <= 2^53): what ids may use.
    std::optional<std::int64_t> AsExactInteger() const;
    bool IsString() const { return GetKind() == Kind::String; }
    bool IsArray() const { return GetKind() == Kind::Array; }
    bool IsMembers() const { return GetKind() == Kind::Members; }

    bool AsBool() const { return std::get<bool>(data_); }
    double AsNumber() const { return std::get<double>(data_); }
    const std::string& AsString() const { return std::get<std::string>(data_); }
    const Array& AsArray() const { return std::get<Array>(data_); }
    Array& AsArray() { return std::get<Array>(data_); }
    const Members& AsMembers() const { return std::get<Members>(data_); }
    Members& AsMembers() { return std::get<Members>(data_); }

    /// Member by name, or nullptr (also when this is not a members value).
    const Value* Find(const std::string& name) const;
    /// Adds or replaces a member (this becomes a members value if it was null).
    void Set(const std::string& name, Value v);

    /// Short name of the kind for error messages ("a number", "a text", ...).
    static const char* KindName(Kind kind);

    bool operator==(const Value&) const = default;

private:
    std::variant<std::nullptr_t, bool, double, std::string, Array, Members> data_;
    bool integer_ = false;
};

} // namespace engine
