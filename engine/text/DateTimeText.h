#pragma once
// Dates and times of day to the second, without a time zone, and their texts: the device
// culture's general form, a fixed round-trip form (ISO 8601 in UTC) and the fixed
// "yyyy-MM-dd HH:mm:ss" shape of time-service replies. Years 1 to 9999.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/text/NumberText.h"

namespace engine {

struct DateTime {
    /// Seconds since 1970-01-01 00:00:00 (negative before).
    std::int64_t seconds = 0;

    /// A valid calendar date and time of day, or nothing (30 February, 24:00:00, year 0, ...).
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour, int minute, int second);
    auto operator<=>(const DateTime&) const = default;
};

namespace text {

/// The culture's general date-time text, e.g. "03/09/2024 18:05:42" in the invariant culture,
/// "09.03.2024 18:05:42" in the decimal-comma one.
std::string GeneralDateTime(DateTime value, const Culture& culture = Culture::Current());
/// Reads the culture's general date-time text (day and month may have one digit); nothing
/// for any other text.
std::optional<DateTime> TryParseGeneralDateTime(std::string_view text,
                                                const Culture& culture = Culture::Current());

/// "2024-03-09T18:05:42Z": the same in every culture.
std::string IsoDateTime(DateTime value);
/// Reads exactly the form IsoDateTime writes.
std::optional<DateTime> TryParseIsoDateTime(std::string_view text);

/// Reads "yyyy-MM-dd HH:mm:ss" exactly (two-digit fields, four-digit year).
std::optional<DateTime> TryParseDateAndTime(std::string_view text);

/// `to` minus `from` (h), fractional.
double HoursBetween(DateTime from, DateTime to);

} // namespace text
} // namespace engine
