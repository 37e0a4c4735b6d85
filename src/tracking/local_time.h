#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace kelvra::local_time {

// Calendar arithmetic in the process's local time zone (TZ), through the C
// library's rules, so days across a DST change keep their local midnight.
using TimePoint = Clock::TimePoint;

TimePoint startOfDay(TimePoint time);
// Local midnight `days` days after the local day of `day`; none on overflow.
std::optional<TimePoint> addDays(TimePoint day, int days);
int hourOf(TimePoint time);
// "yyyy-MM-dd" of the local day.
std::string dayKey(TimePoint time);
// "yyyy-MM-dd'T'HH:mm:ss" in local time (the usage table's start_time).
std::string localDateTime(TimePoint time);
// RFC 3339 in UTC with whole seconds: "2025-03-01T08:15:00Z".
std::string utcTimestamp(TimePoint time);
// "yyyy-MM-dd" → local midnight of that day; none unless exactly three
// decimal pieces (an optional sign allowed) that make a real date.
std::optional<TimePoint> parseDayKey(std::string_view key);

}  // namespace kelvra::local_time
