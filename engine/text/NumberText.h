#pragma once
// Number texts in the device culture. The culture is a setting; the default is invariant.
// Date-time texts of the culture are in DateTimeText.h.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// How numbers and dates are written and read.
struct Culture {
    std::string name = "invariant";
    char decimalSeparator = '.';
    char groupSeparator = ',';
    /// The general date-time form (date library's % fields), to the second.
    std::string dateTimeFormat = "%m/%d/%Y %H:%M:%S";

    static Culture Invariant();
    /// A decimal-comma culture ("1.234,5", dates "09.03.2024 18:05:42").
    static Culture DecimalComma();

    /// The device culture every number text uses (main thread).
    static const Culture& Current();
    static void SetCurrent(const Culture& culture);
};

namespace text {

/// "F" + decimals: exactly that many decimals, rounded half away from zero on the float's
/// exact value (F2 of 0.125 is "0.13"), no group separators. "-0" never appears.
/// NaN is "NaN", infinities "Infinity" / "-Infinity"; a negative count of decimals counts as 0.
std::string Fixed(double value, int decimals, const Culture& culture = Culture::Current());
std::string F0(float value);
std::string F1(float value);
std::string F2(float value);

/// General form of a float: at most seven significant digits, no trailing zeros
/// (150 -> "150", 12.5 -> "12.5"); exponent form for very large or small values ("1E+07").
/// Rounds half to even; zero of either sign is "0"; NaN and infinities as in Fixed.
std::string General(float value, const Culture& culture = Culture::Current());
/// General form of a double: at most fifteen significant digits.
std::string General(double value, const Culture& culture = Culture::Current());

/// Parses a float in the culture: leading/trailing white space, sign, group separators,
/// decimal separator, exponent. Nothing on an empty or bad text.
/// A group separator may stand between any two digits of the integer part, so in the invariant
/// culture "12,5" is 125; none may follow the decimal separator. A value beyond the float range
/// gives nothing; one too small for a float gives zero. "NaN" and "Infinity" are not read.
std::optional<float> TryParseFloat(std::string_view text, const Culture& culture = Culture::Current());

} // namespace text
} // namespace engine
