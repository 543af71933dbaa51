/*
 * Converts between instants and ISO 8601 text. Parsing moves one scanner from left to right: first
 * the date and clock fields, then an optional fraction, then an offset; what follows the fields
 * decides whether the local zone or the offset gives the instant. Formatting splits the instant
 * into whole seconds and a fraction that is not negative, and writes the local fields, the
 * fraction and the offset one after another. Both directions carry the fraction as an integer
 * number of ticks, so no rounding creeps in.
 */
#include "animations/DateTime.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace quilby {
namespace {

constexpr int kFractionDigits = 7;

// Reads the calendar and clock fields of an ISO 8601 text in order, with its optional fraction and offset.
class DateTimeScanner {
public:
    explicit DateTimeScanner(std::string_view text) : text_(text) {}

    bool AtEnd() const { return position_ == text_.size(); }
    bool Peek(char c) const { return !AtEnd() && text_[position_] == c; }

    // Moves on only when the character matches, so the result can serve for a required separator
    // as well as for an optional one.
    bool Skip(char c) {
        if (!Peek(c)) return false;
        ++position_;
        return true;
    }

    // Reads exactly count digits, or fails and leaves the position where it was.
    std::optional<int> Digits(int count) {
        if (position_ + static_cast<size_t>(count) > text_.size()) return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = text_[position_ + static_cast<size_t>(i)];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        position_ += static_cast<size_t>(count);
        return value;
    }

    // Any number of digits as ticks; digits past the seventh are below the stored precision and dropped.
    std::optional<std::int64_t> FractionTicks() {
        std::int64_t ticks = 0;
        int read = 0;
        while (!AtEnd() && text_[position_] >= '0' && text_[position_] <= '9') {
            // Keeping at most seven digits also keeps ticks below ten million, however long the
            // text is.
            if (read < kFractionDigits) ticks = ticks * 10 + (text_[position_] - '0');
            ++read;
            ++position_;
        }
        // A point with no digit after it is malformed.
        if (read == 0) return std::nullopt;
        // Scales a short fraction up to ticks: ".5" reads as 5 and becomes 5,000,000, half a
        // second.
        for (int i = read; i < kFractionDigits; ++i) ticks *= 10;
        return ticks;
    }

private:
    std::string_view text_;
    size_t position_ = 0;
};

struct CivilTime {
    std::chrono::year_month_day date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::int64_t fractionTicks = 0;
};

std::optional<CivilTime> ScanCivilTime(DateTimeScanner& scanner) {
    const auto year = scanner.Digits(4);
    if (!year || !scanner.Skip('-')) return std::nullopt;
    const auto month = scanner.Digits(2);
    if (!month || !scanner.Skip('-')) return std::nullopt;
    const auto day = scanner.Digits(2);
    if (!day || !scanner.Skip('T')) return std::nullopt;
    const auto hour = scanner.Digits(2);
    if (!hour || !scanner.Skip(':')) return std::nullopt;
    const auto minute = scanner.Digits(2);
    if (!minute || !scanner.Skip(':')) return std::nullopt;
    const auto second = scanner.Digits(2);
    if (!second) return std::nullopt;

    CivilTime civil{std::chrono::year{*year} / std::chrono::month{static_cast<unsigned>(*month)} /
                        std::chrono::day{static_cast<unsigned>(*day)},
                    *hour, *minute, *second, 0};
    // ok() refuses dates that do not exist, such as 30 February. A second of 60 is refused too, so
    // a leap second cannot be read.
    if (!civil.date.ok() || civil.hour > 23 || civil.minute > 59 || civil.second > 59) return std::nullopt;
    if (scanner.Skip('.')) {
        const auto ticks = scanner.FractionTicks();
        if (!ticks) return std::nullopt;
        civil.fractionTicks = *ticks;
    }
    return civil;
}

// Seconds east of UTC, or empty when the text is malformed.
std::optional<int> ScanOffsetSeconds(DateTimeScanner& scanner) {
    if (scanner.Skip('Z')) return 0;
    // Zero stands for neither sign, which makes the offset malformed.
    const int sign = scanner.Skip('-') ? -1 : (scanner.Skip('+') ? 1 : 0);
    if (sign == 0) return std::nullopt;
    const auto hours = scanner.Digits(2);
    if (!hours) return std::nullopt;
    // The colon is optional, so the result is ignored: "+01:30" and "+0130" both give 5400.
    scanner.Skip(':');
    const auto minutes = scanner.Digits(2);
    if (!minutes || *hours > 23 || *minutes > 59) return std::nullopt;
    return sign * (*hours * 3600 + *minutes * 60);
}

std::chrono::sys_seconds CivilSeconds(const CivilTime& civil) {
    return std::chrono::sys_days{civil.date} + std::chrono::hours{civil.hour} +
           std::chrono::minutes{civil.minute} + std::chrono::seconds{civil.second};
}

// The local clock reading as an instant, by the local zone's rules at that moment.
std::optional<std::time_t> LocalToUtcSeconds(const CivilTime& civil) {
    std::tm local{};
    // tm counts years from 1900 and months from zero, so March 2024 becomes 124 and 2.
    local.tm_year = static_cast<int>(civil.date.year()) - 1900;
    local.tm_mon = static_cast<int>(static_cast<unsigned>(civil.date.month())) - 1;
    local.tm_mday = static_cast<int>(static_cast<unsigned>(civil.date.day()));
    local.tm_hour = civil.hour;
    local.tm_min = civil.minute;
    local.tm_sec = civil.second;
    // A negative value leaves it to mktime to find out whether daylight saving time applies at
    // that moment.
    local.tm_isdst = -1;
    // mktime fills the weekday only when it succeeds; -1 alone is also a valid second.
    local.tm_wday = -1;
    const std::time_t seconds = std::mktime(&local);
    if (local.tm_wday < 0) return std::nullopt;
    return seconds;
}

std::string FractionText(std::int64_t ticks) {
    if (ticks == 0) return "";
    std::array<char, 32> digits{};
    // Padding to seven digits keeps the leading zeros: 1,200,000 ticks print as ".1200000" and end
    // as ".12". The trimming stops in time because ticks is not zero here.
    std::snprintf(digits.data(), digits.size(), ".%07lld", static_cast<long long>(ticks));
    std::string text = digits.data();
    while (text.back() == '0') text.pop_back();
    return text;
}

std::string OffsetText(long offsetSeconds) {
    // The sign is taken before dividing: -1800 seconds has zero whole hours and would otherwise
    // lose its minus instead of giving "-00:30".
    const char sign = offsetSeconds < 0 ? '-' : '+';
    const long magnitude = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    std::array<char, 48> text{};
    std::snprintf(text.data(), text.size(), "%c%02ld:%02ld", sign, magnitude / 3600, magnitude % 3600 / 60);
    return text.data();
}

}  // namespace

DateTime DateTimeNow() {
    return std::chrono::time_point_cast<DateTimeTicks>(std::chrono::system_clock::now());
}

std::string FormatDateTime(DateTime time) {
    // floor rounds towards the past, so the fraction is not negative even before 1970: a quarter
    // of a second before the epoch is second -1 plus 7,500,000 ticks.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    const std::int64_t fractionTicks = (time - seconds).count();
    // Straight from the seconds: the system clock's nanoseconds cover only the years 1678 to 2261.
    const auto utcSeconds = static_cast<std::time_t>(seconds.time_since_epoch().count());
    std::tm local{};
    // Fills the caller's own tm, so threads formatting at once do not share a buffer. It also sets
    // tm_gmtoff to the offset in force at that instant, daylight saving time included.
    localtime_r(&utcSeconds, &local);

    // Room for any int the fields could hold, so the compiler can see nothing is cut.
    std::array<char, 80> civil{};
    std::snprintf(civil.data(), civil.size(), "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return civil.data() + FractionText(fractionTicks) + OffsetText(local.tm_gmtoff);
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
    DateTimeScanner scanner(text);
    const auto civil = ScanCivilTime(scanner);
    if (!civil) return std::nullopt;
    const DateTimeTicks fraction{civil->fractionTicks};
    // Nothing left after the fields means no offset. The fraction is added afterwards because
    // mktime works in whole seconds.
    if (scanner.AtEnd()) {
        const auto utcSeconds = LocalToUtcSeconds(*civil);
        if (!utcSeconds) return std::nullopt;
        return std::chrono::time_point_cast<DateTimeTicks>(
                   std::chrono::sys_seconds{std::chrono::seconds{*utcSeconds}}) +
               fraction;
    }
    const auto offset = ScanOffsetSeconds(scanner);
    // Text left over after the offset makes the whole input invalid.
    if (!offset || !scanner.AtEnd()) return std::nullopt;
    // The offset is subtracted because zones east of UTC are ahead of it: 14:07:09+01:00 is
    // 13:07:09 UTC.
    return std::chrono::time_point_cast<DateTimeTicks>(CivilSeconds(*civil) - std::chrono::seconds{*offset}) +
           fraction;
}

}  // namespace quilby
