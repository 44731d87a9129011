// Date-time texts: the culture's general form both ways, the fixed round-trip form, the fixed
// shape of time-service replies, hours between two times; and the first match of a pattern.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/text/DateTimeText.h"
#include "engine/text/Pattern.h"

using engine::Culture;
using engine::DateTime;
namespace text = engine::text;

namespace {

// Dereferences the optional unchecked, so the parts must name a real calendar time. Checks on
// refused parts call FromParts directly instead.
DateTime At(int y, int mo, int d, int h, int mi, int s) { return *DateTime::FromParts(y, mo, d, h, mi, s); }

TEST(DateTimeText, PartsMakeOnlyRealCalendarTimes) {
    EXPECT_EQ(At(1970, 1, 1, 0, 0, 0).seconds, 0);
    EXPECT_EQ(At(2024, 3, 9, 18, 5, 42).seconds, 1710007542); // 19791 days + 65142 s
    EXPECT_EQ(At(2024, 2, 29, 0, 0, 0).seconds, 1709164800);  // a leap day
    EXPECT_FALSE(DateTime::FromParts(2023, 2, 29, 0, 0, 0)) << "no leap day in 2023";
    EXPECT_FALSE(DateTime::FromParts(2024, 4, 31, 0, 0, 0));
    EXPECT_FALSE(DateTime::FromParts(2024, 13, 1, 0, 0, 0));
    // Hour 24 is refused and not carried over to midnight of the next day.
    EXPECT_FALSE(DateTime::FromParts(2024, 1, 1, 24, 0, 0));
    EXPECT_FALSE(DateTime::FromParts(0, 1, 1, 0, 0, 0));
    // A year of five digits would not fit the four-digit year used in the text forms below.
    EXPECT_FALSE(DateTime::FromParts(10000, 1, 1, 0, 0, 0));
}

TEST(DateTimeText, TheGeneralFormFollowsTheCultureBothWays) {
    struct Case {
        const char* name;
        Culture culture;
        const char* written;
    };
    const Case cases[] = {
        {"invariant: month, day, year", Culture::Invariant(), "03/09/2024 18:05:42"},
        {"decimal comma: day, month, year", Culture::DecimalComma(), "09.03.2024 18:05:42"},
    };
    // Day 9 and month 3 are both valid as a month, so a swapped order would still parse and show
    // up only as a wrong value, 3 September.
    const DateTime t = At(2024, 3, 9, 18, 5, 42);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::GeneralDateTime(t, c.culture), c.written);
        // An empty optional never equals a DateTime, so this fails on a refused text as well as on
        // a wrong time.
        EXPECT_EQ(text::TryParseGeneralDateTime(c.written, c.culture), t);
    }
    // The same text read in the other culture swaps day and month, or does not parse at all.
    EXPECT_EQ(text::TryParseGeneralDateTime("03.09.2024 18:05:42", Culture::DecimalComma()),
              At(2024, 9, 3, 18, 5, 42));
    // Read as day and month, 03 and 09 would be a real date here, so it is the slash that gets the
    // text refused.
    EXPECT_FALSE(text::TryParseGeneralDateTime("03/09/2024 18:05:42", Culture::DecimalComma()));
    EXPECT_FALSE(text::TryParseGeneralDateTime("09.03.2024 18:05:42", Culture::Invariant()));
    EXPECT_FALSE(text::TryParseGeneralDateTime("02/30/2024 10:00:00", Culture::Invariant())) << "30 February";
    // The whole text has to be used up; a valid beginning is not enough.
    EXPECT_FALSE(text::TryParseGeneralDateTime("03/09/2024 18:05:42 and more", Culture::Invariant()));
    EXPECT_FALSE(text::TryParseGeneralDateTime("", Culture::Invariant()));
}

TEST(DateTimeText, TheRoundTripFormIsTheSameInEveryCulture) {
    const DateTime t = At(2024, 3, 9, 18, 5, 42);
    EXPECT_EQ(text::IsoDateTime(t), "2024-03-09T18:05:42Z");
    EXPECT_EQ(text::TryParseIsoDateTime("2024-03-09T18:05:42Z"), t);
    struct Case {
        const char* name;
        const char* text;
    };
    // The shape is strict: no missing or other zone mark, no short fields, no other divider. The
    // 31 April row has the right shape and fails on the calendar alone.
    const Case refused[] = {
        {"no zone letter", "2024-03-09T18:05:42"},  {"an offset instead of Z", "2024-03-09T18:05:42+01:00"},
        {"one-digit month", "2024-3-09T18:05:42Z"}, {"a blank instead of T", "2024-03-09 18:05:42Z"},
        {"31 April", "2024-04-31T18:05:42Z"},       {"the culture's form", "03/09/2024 18:05:42"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(text::TryParseIsoDateTime(c.text));
    }
}

TEST(DateTimeText, TheReplyShapeIsReadExactly) {
    EXPECT_EQ(text::TryParseDateAndTime("2024-03-09 18:05:42"), At(2024, 3, 9, 18, 5, 42));
    EXPECT_EQ(text::TryParseDateAndTime("1999-12-31 23:59:59"), At(1999, 12, 31, 23, 59, 59));
    // An empty time is not filled in as midnight, and in the next check an empty date gets no
    // default day.
    EXPECT_FALSE(text::TryParseDateAndTime("2024-03-09 "));
    EXPECT_FALSE(text::TryParseDateAndTime(" 18:05:42"));
    EXPECT_FALSE(text::TryParseDateAndTime("2024-03-09 25:05:42"));
    EXPECT_FALSE(text::TryParseDateAndTime("2024-02-30 10:00:00"));
}

TEST(DateTimeText, HoursBetweenAreFractionalAndSigned) {
    const DateTime t = At(2024, 3, 9, 18, 0, 0);
    EXPECT_DOUBLE_EQ(text::HoursBetween(t, At(2024, 3, 10, 18, 0, 0)), 24.0);
    // 23 h 54 min is 86040 s, and 86040 / 3600 = 23.9; whole-number division would give 23.
    EXPECT_DOUBLE_EQ(text::HoursBetween(t, At(2024, 3, 10, 17, 54, 0)), 23.9);
    // The first argument is the start, so an end that lies earlier gives a negative count.
    EXPECT_DOUBLE_EQ(text::HoursBetween(At(2024, 3, 10, 18, 0, 0), t), -24.0);
    // Four full days count as 96 hours; comparing only the time of day would give 0.
    EXPECT_DOUBLE_EQ(text::HoursBetween(t, At(2024, 3, 13, 18, 0, 0)), 96.0);
}

TEST(Pattern, TheFirstMatchOrNothing) {
    struct Case {
        const char* name;
        const char* text;
        const char* pattern;
        const char* match;
    };
    // The caret ties the date to the start of the text, while the time pattern has no anchor and
    // may match anywhere.
    const char* date = R"(^\d{4}-\d{2}-\d{2})";
    const char* time = R"(\d{2}:\d{2}:\d{2})";
    // An empty match column means that nothing was found, since FirstMatch reports that as an
    // empty string.
    const Case cases[] = {
        {"the date at the start of a reply value", "2024-03-09T18:05:42.513+01:00", date, "2024-03-09"},
        {"the time of day inside it", "2024-03-09T18:05:42.513+01:00", time, "18:05:42"},
        {"a date not at the start does not count", " 2024-03-09T18:05:42", date, ""},
        {"a short year is no date", "24-03-09T18:05:42", date, ""},
        {"no time of day", "2024-03-09", time, ""},
        {"the first of two times", "10:11:12 and 13:14:15", time, "10:11:12"},
        {"an empty text", "", time, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::FirstMatch(c.text, c.pattern), c.match);
    }
    // The text is one character over the limit and holds only digits, so the pattern would match
    // at once; the empty result can come only from the length check.
    EXPECT_EQ(text::FirstMatch(std::string(text::kMaxPatternText + 1, '1'), R"(\d)"), "")
        << "too long to search";
}

} // namespace
