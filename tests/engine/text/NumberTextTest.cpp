/*
 * Checks number texts in both directions: fixed decimals, the general form with a limited number
 * of significant digits, and parsing to float. Most tests walk a table of named rows, with
 * SCOPED_TRACE adding the row's name to a failure. The two output forms treat ties differently:
 * the fixed form rounds them away from zero, the general form to an even last digit. Most checks
 * pass a culture explicitly, but F0, F1 and F2 are called without one and read the process-wide
 * setting. The table of fixed floats therefore needs the invariant culture to be current, which is
 * why the test that changes it holds a CultureGuard.
 */
#include "engine/text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

using namespace std::literals;
using engine::Culture;
namespace text = engine::text;

namespace {

// NaN is unequal even to itself, so the tests compare its text and not its value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Puts the process culture back when a test ends.
class CultureGuard {
public:
    // Construct the guard before the first SetCurrent of a test, or it saves the changed culture
    // and later restores that one.
    CultureGuard() : saved_(Culture::Current()) {}
    // Runs on any exit from the test's scope, including the early return of a failed ASSERT.
    ~CultureGuard() { Culture::SetCurrent(saved_); }

private:
    // Held by value, so that later SetCurrent calls cannot alter what gets restored.
    Culture saved_;
};

TEST(Culture, BuiltInCulturesHaveTheirSeparators) {
    struct Case {
        const char* name;
        Culture culture;
        // As a std::string it makes EXPECT_EQ compare characters, not addresses.
        std::string cultureName;
        char decimalSeparator;
        char groupSeparator;
    };
    const Case cases[] = {
        {"the invariant culture uses a decimal point and comma groups", Culture::Invariant(), "invariant",
         '.', ','},
        {"the decimal-comma culture uses a decimal comma and point groups", Culture::DecimalComma(),
         "decimal-comma", ',', '.'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.culture.name, c.cultureName);
        EXPECT_EQ(c.culture.decimalSeparator, c.decimalSeparator);
        EXPECT_EQ(c.culture.groupSeparator, c.groupSeparator);
    }
}

TEST(Culture, CurrentCultureIsTheDefaultForEveryNumberText) {
    CultureGuard guard;
    // Also checks the starting point: a test that ran earlier in this process and left another
    // culture behind would fail here.
    EXPECT_EQ(Culture::Current().name, "invariant");
    // 0.125 is exact in binary, so at two decimals it is a true tie and goes up to 0.13.
    EXPECT_EQ(text::F2(0.125f), "0.13");

    Culture culture = Culture::DecimalComma();
    Culture::SetCurrent(culture);
    // If SetCurrent kept a reference to this local, the texts below would show '!' in place of the
    // comma.
    culture.decimalSeparator = '!'; // the setting keeps its own copy
    EXPECT_EQ(Culture::Current().name, "decimal-comma");
    EXPECT_EQ(text::F2(0.125f), "0,13");
    EXPECT_EQ(text::Fixed(-1.5, 1), "-1,5");
    EXPECT_EQ(text::General(12.5f), "12,5");
    EXPECT_EQ(text::General(0.25), "0,25");
    // The point is a group separator here and is dropped, while the comma starts the fraction:
    // 1234.5.
    EXPECT_EQ(text::TryParseFloat("1.234,5"), std::optional<float>(1234.5f));

    Culture::SetCurrent(Culture::Invariant());
    // 2.25 is another exact tie; rounding to even would give 2.2.
    EXPECT_EQ(text::F1(2.25f), "2.3");
    EXPECT_EQ(text::TryParseFloat("1.5"), std::optional<float>(1.5f));
}

TEST(FixedText, FloatsRoundHalfAwayFromZeroOnTheirExactValue) {
    struct Case {
        const char* name;
        // A function pointer carries no default arguments, so F0, F1 and F2 must take exactly one
        // float. Giving one of them a second parameter, even a defaulted one, would stop it from
        // fitting this table.
        std::string (*format)(float);
        // The literals are rounded to the nearest float before formatting, and the expected text
        // follows that stored value, not the decimal in the source.
        float value;
        std::string expected;
    };
    // Rounding looks at the stored value: 2.675f is really 2.6749999523, so the part after 2.67 is
    // under one half and is dropped. The sign is settled after rounding: -0.001 becomes 0.00 and
    // loses its minus, while -99.96 carries through to -100.0 and keeps it. The 0.49999997 row
    // catches the shortcut of adding one half and cutting off, because that sum rounds to 1 in
    // float arithmetic.
    const Case cases[] = {
        {"an exact tie rounds up", text::F2, 0.125f, "0.13"},
        {"a negative exact tie rounds away from zero", text::F2, -0.125f, "-0.13"},
        {"a float just above a tie rounds up (0.115000002...)", text::F2, 0.115f, "0.12"},
        {"a float just above a tie rounds up (1.1150000095...)", text::F2, 1.115f, "1.12"},
        {"a float just below a tie rounds down (2.6749999523...)", text::F2, 2.675f, "2.67"},
        {"a float just below a tie rounds down (1.0049999952...)", text::F2, 1.005f, "1.00"},
        {"one decimal of an exact tie rounds up", text::F1, 12.25f, "12.3"},
        {"one decimal of a negative exact tie rounds away from zero", text::F1, -12.25f, "-12.3"},
        {"one half rounds to one", text::F0, 0.5f, "1"},
        {"minus one half rounds to minus one", text::F0, -0.5f, "-1"},
        {"two and a half rounds to three, not to even", text::F0, 2.5f, "3"},
        {"one and a half rounds to two", text::F0, 1.5f, "2"},
        {"the float just below one half rounds to zero", text::F0, 0.49999997f, "0"},
        {"a carry runs into the integer part", text::F2, 0.996f, "1.00"},
        {"a carry adds an integer digit", text::F0, 9.5f, "10"},
        {"a negative carry adds an integer digit", text::F1, -99.96f, "-100.0"},
        {"a tiny negative value has no minus sign", text::F2, -0.001f, "0.00"},
        {"a negative value rounding to zero has no minus sign", text::F0, -0.4f, "0"},
        {"a negative value just below a tie rounds to an unsigned zero", text::F2, -0.005f, "0.00"},
        {"negative zero has no minus sign", text::F2, -0.0f, "0.00"},
        {"zero without decimals has no separator", text::F0, 0.0f, "0"},
        {"whole numbers get trailing zeros", text::F2, 7.0f, "7.00"},
        {"large values have no group separators", text::F1, 1234567.0f, "1234567.0"},
        {"huge floats print every integer digit", text::F0, 1e30f, "1000000015047466219876688855040"},
        {"the largest float prints every digit", text::F0, std::numeric_limits<float>::max(),
         "340282346638528859811704183484516925440"},
        {"NaN is named", text::F2, std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {"infinity is named", text::F2, std::numeric_limits<float>::infinity(), "Infinity"},
        {"negative infinity is named", text::F0, -std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.format(c.value), c.expected);
    }
}

TEST(FixedText, DoublesUseTheirWholeExactExpansion) {
    struct Case {
        const char* name;
        double value;
        // A negative count is legal input and acts as zero, so 2.5 with -1 decimals gives 3.
        int decimals;
        std::string expected;
    };
    // No digit limit applies before rounding. Widening 0.1f to double keeps the float's value,
    // 0.10000000149..., so ten decimals give 0.1000000015 and not 0.1000000000. Likewise 1e23 has
    // no exact double, and the digits of its nearest neighbour are printed. The sign bit of a NaN
    // is ignored, while an infinity keeps its sign.
    const Case cases[] = {
        {"a double just below a tie rounds down (2.67499999999999982...)", 2.675, 2, "2.67"},
        {"a double just below a tie rounds down (1.00499999999999989...)", 1.005, 2, "1.00"},
        {"digits beyond seventeen are the exact ones", 0.1, 20, "0.10000000000000000555"},
        {"a widened float rounds on its own digits", static_cast<double>(0.1f), 10, "0.1000000015"},
        {"an exact value gets trailing zeros", 0.125, 5, "0.12500"},
        {"a double that is not a round power of ten prints its true digits", 1e23, 0,
         "99999999999999991611392"},
        {"an exact large double prints exactly", 1e21, 1, "1000000000000000000000.0"},
        {"the smallest subnormal rounds to zero", 4.9406564584124654e-324, 2, "0.00"},
        {"the negative smallest subnormal rounds to an unsigned zero", -4.9406564584124654e-324, 0, "0"},
        {"a negative count of decimals counts as zero", 2.5, -1, "3"},
        {"NaN with the sign bit set has no minus sign", -kNaN, 1, "NaN"},
        {"negative infinity is named", -kInf, 3, "-Infinity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The culture is passed in, so this table does not depend on the process setting.
        EXPECT_EQ(text::Fixed(c.value, c.decimals, Culture::Invariant()), c.expected);
    }
}

TEST(FixedText, CultureSeparatorReplacesThePoint) {
    const Culture comma = Culture::DecimalComma();
    // Only the decimal separator is written; the thousands stay ungrouped in this culture too.
    EXPECT_EQ(text::Fixed(-1234.5, 1, comma), "-1234,5");
    // With no decimals the separator is left out as well, and the tie at 1234.5 goes up.
    EXPECT_EQ(text::Fixed(1234.5, 0, comma), "1235");
    EXPECT_EQ(text::Fixed(0.125, 2, comma), "0,13");
}

TEST(GeneralText, FloatsKeepSevenSignificantDigits) {
    struct Case {
        const char* name;
        float value;
        std::string expected;
    };
    // The value is first rounded to seven digits, and the rounded exponent then picks the form: -4
    // to 6 stays fixed, anything outside gets an exponent of at least two digits. So 1e-4f, stored
    // slightly below 0.0001, rounds up to it and stays fixed, while 1e7 becomes 1E+07. Trailing
    // zeros are dropped. Ties go to the even digit: 1234567.5 and 1234568.5 both give 1234568,
    // whereas the fixed form would turn the second into 1234569.
    const Case cases[] = {
        {"an integer has no separator", 150.0f, "150"},
        {"a short fraction stays short", 12.5f, "12.5"},
        {"a negative fraction keeps its sign", -2.5f, "-2.5"},
        {"a float near a tenth is written as a tenth", 0.1f, "0.1"},
        {"a third keeps seven digits", 1.0f / 3.0f, "0.3333333"},
        {"zero is written plainly", 0.0f, "0"},
        {"negative zero has no minus sign", -0.0f, "0"},
        {"a six-digit integer stays fixed", 100000.0f, "100000"},
        {"a seven-digit integer stays fixed", 9999999.0f, "9999999"},
        {"999999.95 is really 999999.9375 and rounds down", 999999.95f, "999999.9"},
        {"an exact tie rounds to an even last digit (up)", 1234567.5f, "1234568"},
        {"an exact tie rounds to an even last digit (down)", 1234568.5f, "1234568"},
        {"a negative exact tie rounds to even", -1234568.5f, "-1234568"},
        {"above a tie rounds up", 1234568.625f, "1234569"},
        {"ten million switches to the exponent form", 1e7f, "1E+07"},
        {"the exponent form drops trailing zeros", 2e10f, "2E+10"},
        {"the exponent form rounds to seven digits", 12345678.0f, "1.234568E+07"},
        {"a negative value in the exponent form keeps its sign", -1e7f, "-1E+07"},
        {"a small value uses a negative exponent", 1.5e-5f, "1.5E-05"},
        {"a small value rounded up keeps its digits", 1.234e-5f, "1.234E-05"},
        {"the float below 1e-4 rounds up to 0.0001 and stays fixed", 1e-4f, "0.0001"},
        {"the float below 1e-5 rounds up to 1E-05", 1e-5f, "1E-05"},
        {"a fixed small value keeps its leading zeros", 0.00012345f, "0.00012345"},
        {"the largest float", std::numeric_limits<float>::max(), "3.402823E+38"},
        {"the smallest subnormal float", std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
        {"NaN is named", std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {"infinity is named", std::numeric_limits<float>::infinity(), "Infinity"},
        {"negative infinity is named", -std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::General(c.value, Culture::Invariant()), c.expected);
    }
}

TEST(GeneralText, DoublesKeepFifteenSignificantDigits) {
    struct Case {
        const char* name;
        double value;
        std::string expected;
    };
    // The same scheme with fifteen digits, so the exponent form starts at 1e15. The double just
    // below 1e15 is 999999999999999.875; it rounds up to 1e15 first and only then is the form
    // chosen, which gives 1E+15. Rounding to fifteen digits also hides small binary errors: 2.675
    // is stored slightly low yet prints as 2.675, although the fixed form with two decimals gives
    // 2.67.
    const Case cases[] = {
        {"a tenth is written as a tenth", 0.1, "0.1"},
        {"a sum with a tiny error is rounded away", 0.1 + 0.2, "0.3"},
        {"a third keeps fifteen digits", 1.0 / 3.0, "0.333333333333333"},
        {"a double just below a tie is rounded to fifteen digits first", 2.675, "2.675"},
        {"the double below ten rounds up to ten", std::nextafter(10.0, 0.0), "10"},
        {"a fifteen-digit integer stays fixed", 999999999999999.0, "999999999999999"},
        {"rounding up to 1e15 switches to the exponent form", std::nextafter(1e15, 0.0), "1E+15"},
        {"an exact tie rounds to an even last digit (down)", 100000000000000.5, "100000000000000"},
        {"an exact tie rounds to an even last digit (up)", 100000000000001.5, "100000000000002"},
        {"a large value rounds to fifteen digits", 123456789012345678.0, "1.23456789012346E+17"},
        {"a three-digit exponent", 1e100, "1E+100"},
        {"the largest double", std::numeric_limits<double>::max(), "1.79769313486232E+308"},
        {"the smallest subnormal double", std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {"negative zero has no minus sign", -0.0, "0"},
        {"NaN is named", kNaN, "NaN"},
        {"negative infinity is named", -kInf, "-Infinity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::General(c.value, Culture::Invariant()), c.expected);
    }
}

TEST(GeneralText, CultureSeparatorReplacesThePoint) {
    const Culture comma = Culture::DecimalComma();
    EXPECT_EQ(text::General(12.5f, comma), "12,5");
    // In the exponent form the culture changes only the separator in the mantissa; the E, the sign
    // and the two exponent digits stay as they are.
    EXPECT_EQ(text::General(1.5e-5f, comma), "1,5E-05");
    EXPECT_EQ(text::General(0.0001f, comma), "0,0001");
    EXPECT_EQ(text::General(1.0 / 3.0, comma), "0,333333333333333");
}

struct ParseCase {
    const char* name;
    // A view carries its own length, so a row can hold a NUL. As a plain C string, the text "1\0"
    // would end after the 1 and look like a valid number.
    std::string_view text;
    // Empty means that the text must be refused, which is different from a text that parses to
    // zero.
    std::optional<float> expected;
};

// Returns void because ASSERT_EQ needs that. A failed assertion leaves only this helper, so the
// caller's loop goes on with the next row.
void ExpectParses(const Culture& culture, const ParseCase& c) {
    SCOPED_TRACE(c.name);
    const std::optional<float> result = text::TryParseFloat(c.text, culture);
    // Must come before the dereferences below: past this line either both optionals hold a value
    // or neither does.
    ASSERT_EQ(result.has_value(), c.expected.has_value());
    if (!result) return;
    // Compared exactly, without a tolerance, because the parser has to return the nearest float.
    EXPECT_EQ(*result, *c.expected);
    // -0.0 == 0.0 is true, so the comparison above cannot see a lost minus sign; the rows for "-0"
    // and "-1e-50" rely on this check.
    EXPECT_EQ(std::signbit(*result), std::signbit(*c.expected));
}

TEST(ParseFloat, InvariantCulture) {
    // Range errors are not symmetric: too small gives a zero that keeps its sign, too large gives
    // nothing. Size is judged on the whole value, so 1000000e33, which is 1e39, is refused, while
    // a zero mantissa stays zero under any exponent. Groups need not have three digits, so "12,5"
    // is 125, but a separator must stand between two integer digits. The long 1.00000005... text
    // lies just above the midpoint between 1 and the next float; going through double would lose
    // its tail, land on the tie and round to 1.
    const ParseCase cases[] = {
        {"white space around a negative number is skipped", "  -12.5 ", -12.5f},
        {"tabs and new lines count as white space", "\t42\n", 42.0f},
        {"a plus sign is allowed", "+7", 7.0f},
        {"an exponent scales the value", "1e3", 1000.0f},
        {"an upper-case exponent with a sign", "1E+3", 1000.0f},
        {"a negative exponent", "2.5e-2", 0.025f},
        {"a fraction without an integer part", ".5", 0.5f},
        {"an integer part with a trailing separator", "5.", 5.0f},
        {"leading zeros are fine", "000123", 123.0f},
        {"negative zero keeps its sign", "-0", -0.0f},
        {"a decimal text gives the nearest float", "0.1", 0.1f},
        {"a group separator between thousands", "1,234.5", 1234.5f},
        {"several group separators", "-1,234,567", -1234567.0f},
        {"a group separator anywhere between integer digits", "12,5", 125.0f},
        {"a value just above a float tie rounds up, not via double", "1.0000000596046447753906250000001",
         1.00000012f},
        {"the largest float is read", "3.4028235e38", std::numeric_limits<float>::max()},
        {"a value too small for a float is zero", "1e-50", 0.0f},
        {"a negative value too small for a float is negative zero", "-1e-50", -0.0f},
        {"an exponent too negative to count is zero", "1e-999999999999999999999", 0.0f},
        {"zero with a huge exponent is zero", "0e999999999999999999999", 0.0f},
        {"a tiny value can be subnormal", "1e-45", std::numeric_limits<float>::denorm_min()},
        {"a value past the largest float is nothing", "3.5e38", std::nullopt},
        {"a negative value past the largest float is nothing", "-1e39", std::nullopt},
        {"a huge exponent is nothing", "1e999999999999999999999", std::nullopt},
        {"a large value with a small exponent is still too large", "1000000e33", std::nullopt},
        {"an empty text is nothing", "", std::nullopt},
        {"only spaces is nothing", "   ", std::nullopt},
        {"a lone minus is nothing", "-", std::nullopt},
        {"a lone plus is nothing", "+", std::nullopt},
        {"a lone separator is nothing", ".", std::nullopt},
        {"a sign and a separator is nothing", "-.", std::nullopt},
        {"two decimal separators is nothing", "1.2.3", std::nullopt},
        {"letters are nothing", "abc", std::nullopt},
        {"trailing letters are nothing", "12a", std::nullopt},
        {"a space inside the number is nothing", "1 2", std::nullopt},
        {"a space after the sign is nothing", "- 5", std::nullopt},
        {"two signs is nothing", "+-1", std::nullopt},
        {"a leading group separator is nothing", ",5", std::nullopt},
        {"a trailing group separator is nothing", "5,", std::nullopt},
        {"two group separators in a row is nothing", "1,,2", std::nullopt},
        {"a group separator before the decimal separator is nothing", "1,.5", std::nullopt},
        {"a group separator in the fraction is nothing", "1.2,3", std::nullopt},
        {"an exponent without digits is nothing", "1e", std::nullopt},
        {"an exponent sign without digits is nothing", "1e+", std::nullopt},
        {"an exponent without a mantissa is nothing", "e5", std::nullopt},
        {"a fractional exponent is nothing", "1e3.5", std::nullopt},
        {"hexadecimal is nothing", "0x10", std::nullopt},
        {"infinity is not read", "Infinity", std::nullopt},
        {"NaN is not read", "NaN", std::nullopt},
        {"a NUL inside the text is nothing", "1\0"sv, std::nullopt},
    };
    for (const ParseCase& c : cases)
        ExpectParses(Culture::Invariant(), c);
}

TEST(ParseFloat, DecimalCommaCulture) {
    // The two separators trade places, so texts valid in both cultures can differ in value: "12.5"
    // is 125 here and 12.5 in the invariant culture. ".5" is refused because a group separator
    // cannot lead, and "1,234.5" because the comma has already begun the fraction, where grouping
    // is not allowed.
    const ParseCase cases[] = {
        {"a decimal comma", "12,5", 12.5f},
        {"a point groups thousands", "1.234,5", 1234.5f},
        {"a point alone groups digits", "12.5", 125.0f},
        {"a negative fraction", " -0,25 ", -0.25f},
        {"a fraction without an integer part", ",5", 0.5f},
        {"an exponent after a decimal comma", "2,5e2", 250.0f},
        {"two decimal commas is nothing", "1,2,3", std::nullopt},
        {"a point in the fraction is nothing", "1,234.5", std::nullopt},
        {"a leading point is nothing", ".5", std::nullopt},
    };
    for (const ParseCase& c : cases)
        ExpectParses(Culture::DecimalComma(), c);
}

} // namespace
