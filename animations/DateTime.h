#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilby {

// An instant kept to a tenth of a microsecond, the precision documents store.
using DateTimeTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using DateTime = std::chrono::time_point<std::chrono::system_clock, DateTimeTicks>;

DateTime DateTimeNow();

// ISO 8601 in local time with the local offset and up to seven fraction digits, trailing zeros dropped:
// 2024-03-05T14:07:09.1234567+01:00.
std::string FormatDateTime(DateTime time);
// The instant of an ISO 8601 date-time; an offset ("Z", "+01:00", "+0100") fixes it, a text without one
// is read as local time. Empty for anything else.
std::optional<DateTime> ParseDateTime(std::string_view text);

}  // namespace quilby
