/*
 * Writes floating-point numbers as culture-dependent text and reads them back without relying on
 * the C locale. Both writers first turn the binary value into its exact decimal digits through
 * Expand and BigDecimal, then round that digit string themselves: Fixed rounds half away from
 * zero, GeneralDigits half to even. Reading goes the other way: TryParseFloat checks the text
 * against the culture's separators while rebuilding it in a neutral form, and from_chars does the
 * conversion. The current culture is one value shared by the whole process.
 */
#include "engine/text/NumberText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <vector>

namespace engine {

Culture Culture::Invariant() { return Culture{}; }

Culture Culture::DecimalComma() { return Culture{"decimal-comma", ',', '.', "%d.%m.%Y %H:%M:%S"}; }

namespace {

// Built on first use, so it is ready even for other static initialisers. Current() hands out a
// reference to this one object, so a reference kept by a caller shows whatever a later SetCurrent
// stores.
Culture& CurrentCulture() {
    static Culture current = Culture::Invariant();
    return current;
}

} // namespace

const Culture& Culture::Current() { return CurrentCulture(); }

void Culture::SetCurrent(const Culture& culture) { CurrentCulture() = culture; }

namespace text {
namespace {

// Unsigned integer in base 1e9 limbs, least significant first; just enough to expand a double exactly.
class BigDecimal {
public:
    explicit BigDecimal(std::uint64_t value) {
        // The loop runs at least once, so zero still gets a limb and Digits() can rely on back().
        do {
            limbs_.push_back(static_cast<std::uint32_t>(value % kBase));
            value /= kBase;
        } while (value != 0);
    }

    void Multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            // Cannot overflow: a limb is below 1e9 and the factor below 2^32, so the product plus
            // carry stays under 2^63.
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product % kBase);
            carry = product / kBase;
        }
        // The carry can itself exceed one limb, since a factor such as 5^13 is larger than 1e9.
        while (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }

    void MultiplyByPowerOfTwo(int exponent) {
        for (; exponent >= 29; exponent -= 29)
            Multiply(1u << 29);
        Multiply(1u << exponent);
    }

    void MultiplyByPowerOfFive(int exponent) {
        // 5^13 is the largest power of five that fits in 32 bits, which keeps the number of passes
        // low.
        constexpr std::uint32_t kFiveTo13 = 1220703125;
        for (; exponent >= 13; exponent -= 13)
            Multiply(kFiveTo13);
        std::uint32_t rest = 1;
        for (; exponent > 0; --exponent)
            rest *= 5;
        Multiply(rest);
    }

    std::string Digits() const {
        std::string out = std::to_string(limbs_.back());
        for (auto it = limbs_.rbegin() + 1; it != limbs_.rend(); ++it) {
            const std::string limb = std::to_string(*it);
            // Limbs below the top one need their leading zeros back: the limbs {5, 1} read
            // "1000000005", not "15".
            out.append(9 - limb.size(), '0');
            out += limb;
        }
        return out;
    }

private:
    static constexpr std::uint64_t kBase = 1000000000;
    std::vector<std::uint32_t> limbs_;
};

// |value| == digits * 10^-fractionDigits, exactly. digits has no leading zeros ("0" for zero).
struct ExactDecimal {
    std::string digits;
    int fractionDigits = 0;
};

// Own expansion rather than printf: printf follows the C locale's decimal point and cannot round
// half away from zero.
ExactDecimal Expand(double value) {
    // Splits the double into an integer mantissa times 2^exponent. The sign bit is dropped, so
    // callers add the minus themselves, and they must filter NaN and infinity beforehand because
    // those bit patterns would expand as ordinary numbers.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = -1074;
    // Normal numbers carry an implicit top bit; subnormals do not and keep the fixed exponent
    // -1074. For 1.0 the biased exponent is 1023, giving 2^52 * 2^-52.
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    if (mantissa == 0) return {"0", 0};
    // Fewer powers of five to multiply out.
    const int shift = std::min(std::countr_zero(mantissa), std::max(0, -exponent));
    // The shift stops once the exponent reaches 0. For 1.5 the mantissa shrinks to 3 with exponent
    // -1, and 3 * 5 gives the digits "15" with one fraction digit.
    mantissa >>= shift;
    exponent += shift;

    BigDecimal number(mantissa);
    if (exponent >= 0) {
        number.MultiplyByPowerOfTwo(exponent);
        return {number.Digits(), 0};
    }
    // m / 2^k == m * 5^k / 10^k
    number.MultiplyByPowerOfFive(-exponent);
    return {number.Digits(), -exponent};
}

// Adds one to a string of decimal digits; may grow it by a leading '1'.
void Increment(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Reached only when every digit was 9: "999" has become "000" and turns into "1000".
    digits.insert(digits.begin(), '1');
}

std::optional<std::string> NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    return std::nullopt;
}

std::string GeneralDigits(double value, int precision, const Culture& culture) {
    if (auto special = NonFinite(value)) return *special;
    if (value == 0) return "0";

    const ExactDecimal exact = Expand(value);
    std::string digits = exact.digits;
    // Decimal exponent of the leading digit.
    int exponent = static_cast<int>(digits.size()) - 1 - exact.fractionDigits;

    if (static_cast<int>(digits.size()) > precision) {
        const std::string_view rest = std::string_view(digits).substr(precision);
        // The digits are exact, so a 5 followed only by zeros is a true tie. At precision 7,
        // 16777215 ties after an odd 1 and rounds up to 1677722, while 16777205 ties after an even
        // 0 and stays 1677720.
        const bool aboveHalf =
            rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != rest.npos);
        const bool tie = rest[0] == '5' && !aboveHalf;
        digits.resize(precision);
        // Half to even, like printf's %g.
        if (aboveHalf || (tie && (digits.back() - '0') % 2 == 1)) {
            Increment(digits);
            if (static_cast<int>(digits.size()) > precision) {
                // All nines rolled over: 9999999 became 10000000, so the extra zero goes and the
                // exponent rises by one.
                digits.pop_back();
                ++exponent;
            }
        }
    }
    // The value is not zero here, so at least one digit survives. Zeros that belong to the integer
    // part are put back below.
    digits.erase(digits.find_last_not_of('0') + 1);

    std::string out = std::signbit(value) ? "-" : "";
    const auto count = static_cast<int>(digits.size());
    // Scientific form starts below 0.0001 and at 10^precision: with 15 digits 0.0001 stays plain
    // and 0.00001 becomes "1E-05".
    if (exponent < -4 || exponent >= precision) {
        out += digits[0];
        if (count > 1) {
            out += culture.decimalSeparator;
            out.append(digits, 1);
        }
        out += exponent < 0 ? "E-" : "E+";
        const std::string magnitude = std::to_string(std::abs(exponent));
        if (magnitude.size() < 2) out += '0';
        out += magnitude;
    } else if (exponent >= 0) {
        const int integerDigits = exponent + 1;
        out.append(digits, 0, integerDigits);
        if (count > integerDigits) {
            out += culture.decimalSeparator;
            out.append(digits, integerDigits);
        } else {
            // Restores stripped integer zeros: 1200 arrives as "12" with exponent 3, so two zeros
            // are added.
            out.append(integerDigits - count, '0');
        }
    } else {
        out += '0';
        out += culture.decimalSeparator;
        out.append(-exponent - 1, '0');
        out += digits;
    }
    return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::string Fixed(double value, int decimals, const Culture& culture) {
    if (auto special = NonFinite(value)) return *special;
    decimals = std::max(decimals, 0);

    const ExactDecimal exact = Expand(value);
    std::string digits = exact.digits;
    // At least one integer digit.
    if (static_cast<int>(digits.size()) <= exact.fractionDigits)
        digits.insert(0, exact.fractionDigits + 1 - digits.size(), '0');

    // The padding above guarantees at least one integer digit: 0.5 arrives as "5" with one
    // fraction digit and becomes "05".
    const auto integerDigits = digits.size() - exact.fractionDigits;
    if (exact.fractionDigits <= decimals) {
        digits.append(decimals - exact.fractionDigits, '0');
    } else {
        // Looking at one digit is enough, as a half and anything above it both round up in
        // magnitude: 2.5 with no decimals gives "3", -2.5 gives "-3".
        const bool roundUp = digits[integerDigits + decimals] >= '5';
        digits.resize(integerDigits + decimals);
        if (roundUp) Increment(digits);
    }
    // Tested after rounding, so that -0.4 with no decimals prints "0" and not "-0".
    const bool zero = digits.find_first_not_of('0') == std::string::npos;

    std::string out = std::signbit(value) && !zero ? "-" : "";
    // Counted from the end because Increment may have added a digit: 9.5 with no decimals is now
    // "10".
    const auto kept = digits.size() - decimals;
    out.append(digits, 0, kept);
    if (decimals > 0) {
        out += culture.decimalSeparator;
        out.append(digits, kept);
    }
    return out;
}

std::string F0(float value) { return Fixed(value, 0); }
// Widening a float to double is exact, so rounding sees the float's real value: 0.15f is slightly
// above 0.15 and rounds up to two tenths.
std::string F1(float value) { return Fixed(value, 1); }
std::string F2(float value) { return Fixed(value, 2); }

// Seven significant digits hide the tail of the float's binary value: 0.1f expands to
// 0.100000001490116... and prints as one tenth.
std::string General(float value, const Culture& culture) { return GeneralDigits(value, 7, culture); }

std::string General(double value, const Culture& culture) { return GeneralDigits(value, 15, culture); }

std::optional<float> TryParseFloat(std::string_view text, const Culture& culture) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);

    // Rebuilt in the "C" form for from_chars, which ignores the C locale.
    std::string normal;
    normal.reserve(text.size());
    std::size_t i = 0;
    // Reading past the end yields '\0', which lets the sign, separator and exponent tests skip
    // their own bounds checks.
    const auto at = [&](std::size_t index) { return index < text.size() ? text[index] : '\0'; };

    bool negative = false;
    if (at(i) == '+' || at(i) == '-') {
        negative = at(i) == '-';
        normal += at(i++);
    }

    // Digits seen and where the first non-zero one sits, to tell underflow from overflow.
    std::size_t integerDigits = 0;
    std::size_t fractionDigits = 0;
    // Scale of the number written as 0.d... times ten to this power, d being the first non-zero
    // digit: 123.4 gives 3 and 0.05 gives -1.
    long long leadingDigitExponent = 0;
    bool nonZero = false;

    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            normal += c;
            ++integerDigits;
            if (c != '0' && !nonZero) nonZero = true;
            if (nonZero) ++leadingDigitExponent;
        } else if (c == culture.groupSeparator && c != culture.decimalSeparator) {
            // Only between two digits of the integer part.
            if (integerDigits == 0 || !IsDigit(at(i + 1))) return std::nullopt;
        } else {
            break;
        }
    }
    if (at(i) == culture.decimalSeparator) {
        normal += '.';
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            normal += text[i];
            ++fractionDigits;
            if (!nonZero) {
                if (text[i] != '0')
                    nonZero = true;
                else
                    --leadingDigitExponent;
            }
        }
    }
    // Refuses a lone sign or separator, and also the words NonFinite writes, so "NaN" and
    // "Infinity" do not read back.
    if (integerDigits + fractionDigits == 0) return std::nullopt;

    long long exponent = 0;
    if (at(i) == 'e' || at(i) == 'E') {
        normal += 'e';
        ++i;
        bool negativeExponent = false;
        if (at(i) == '+' || at(i) == '-') {
            negativeExponent = at(i) == '-';
            normal += at(i++);
        }
        const std::size_t start = i;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            normal += text[i];
            // Saturates: only its sign matters beyond float range.
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000'000LL);
        }
        // An exponent mark needs digits after it: "5e" is refused, not read as 5.
        if (i == start) return std::nullopt;
        if (negativeExponent) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;

    float value = 0;
    const char* end = normal.data() + normal.size();
    // from_chars takes no leading '+'.
    const char* begin = normal.data() + (normal[0] == '+' ? 1 : 0);
    const auto [ptr, error] = std::from_chars(begin, end, value);
    if (error == std::errc::result_out_of_range) {
        // A value too small for a float is zero; one too large has no float.
        if (nonZero && leadingDigitExponent + exponent > 0) return std::nullopt;
        // Underflow keeps the sign: "-1e-60" has scale 1 - 60 = -59 and gives -0.0f, while "1e60"
        // has scale 61 and was refused above.
        return negative ? -0.0f : 0.0f;
    }
    if (error != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

} // namespace text
} // namespace engine
