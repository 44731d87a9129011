/*
 * Converts between a count of seconds and calendar text by way of the date library's time points.
 * The readers share ParseWith, which demands that the whole text is used and then has
 * FromTimePoint enforce the year range. The two fixed-form readers check the character layout
 * first, because the library's numeric fields also accept fewer digits.
 */
#include "engine/text/DateTimeText.h"

#include <date/date.h>

#include <chrono>
#include <sstream>

namespace engine {

namespace {

using Seconds = std::chrono::sys_seconds;

constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

Seconds ToTimePoint(DateTime value) { return Seconds{std::chrono::seconds{value.seconds}}; }

std::optional<DateTime> FromTimePoint(Seconds tp) {
    // Rounds towards earlier days, so one second before 1970 falls on 1969-12-31 and not on
    // 1970-01-01.
    auto days = date::floor<date::days>(tp);
    date::year_month_day ymd{days};
    int year = static_cast<int>(ymd.year());
    if (!ymd.ok() || year < kMinYear || year > kMaxYear) return std::nullopt;
    return DateTime{tp.time_since_epoch().count()};
}

// Parses all of `text` with a date-library format; nothing when anything is left over.
std::optional<DateTime> ParseWith(std::string_view text, const char* format) {
    if (text.empty() || text.size() > 64) return std::nullopt;
    std::istringstream in{std::string(text)};
    Seconds tp;
    in >> date::parse(format, tp);
    if (in.fail()) return std::nullopt;
    // A successful parse may stop early; requiring the end of the stream refuses trailing
    // characters, spaces included.
    if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;
    return FromTimePoint(tp);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "dddd-dd-dd?dd:dd:dd" with `middle` between the two halves.
bool HasFixedShape(std::string_view t, char middle) {
    // Checks the layout only: "2024-99-99 99:99:99" passes here with a space as middle, and is
    // left for the parse to refuse.
    static constexpr std::string_view shape = "dddd-dd-dd?dd:dd:dd";
    if (t.size() != shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd') {
            if (!IsDigit(t[i])) return false;
        } else if (shape[i] == '?') {
            if (t[i] != middle) return false;
        } else if (t[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
    if (year < kMinYear || year > kMaxYear || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    date::year_month_day ymd{date::year{year}, date::month{static_cast<unsigned>(month)},
                             date::day{static_cast<unsigned>(day)}};
    if (month < 1 || month > 12 || day < 1 || !ymd.ok()) return std::nullopt;
    // The day count widens to seconds: 1970-01-02 01:00:00 gives 86400 + 3600 = 90000.
    Seconds tp = date::sys_days{ymd} + std::chrono::hours{hour} + std::chrono::minutes{minute} +
                 std::chrono::seconds{second};
    return DateTime{tp.time_since_epoch().count()};
}

namespace text {

std::string GeneralDateTime(DateTime value, const Culture& culture) {
    return date::format(culture.dateTimeFormat.c_str(), ToTimePoint(value));
}

std::optional<DateTime> TryParseGeneralDateTime(std::string_view text, const Culture& culture) {
    return ParseWith(text, culture.dateTimeFormat.c_str());
}

std::string IsoDateTime(DateTime value) { return date::format("%Y-%m-%dT%H:%M:%SZ", ToTimePoint(value)); }

std::optional<DateTime> TryParseIsoDateTime(std::string_view text) {
    // The length is tested first, so back() never sees an empty text and the first 19 characters
    // exist for the shape check.
    if (text.size() != 20 || text.back() != 'Z' || !HasFixedShape(text.substr(0, 19), 'T'))
        return std::nullopt;
    return ParseWith(text, "%Y-%m-%dT%H:%M:%SZ");
}

std::optional<DateTime> TryParseDateAndTime(std::string_view text) {
    if (!HasFixedShape(text, ' ')) return std::nullopt;
    return ParseWith(text, "%Y-%m-%d %H:%M:%S");
}

double HoursBetween(DateTime from, DateTime to) {
    // Negative when `to` is the earlier one; 5400 seconds apart gives 1.5.
    return static_cast<double>(to.seconds - from.seconds) / 3600.0;
}

} // namespace text
} // namespace engine
