#include "demo/internal/calendar_math.h"

#include <chrono>
#include <cstdio>

namespace kelvra::demo_internal {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long long daysFromCivil(int year, int month, int day) {
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  return std::chrono::sys_days{date}.time_since_epoch().count();
}

}  // namespace

WallClock wallClock(const LocalCalendar& calendar, Date date) {
  WallClock fields;
  const std::string text = calendar.formatTimestamp(date);  // yyyy-MM-ddTHH:mm:ss
  std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &fields.year, &fields.month, &fields.day,
              &fields.hour, &fields.minute, &fields.second);
  return fields;
}

std::optional<int> dayDifference(const LocalCalendar& calendar, Date a, Date b) {
  const WallClock from = wallClock(calendar, a);
  const WallClock to = wallClock(calendar, b);
  if (from.month < 1 || from.month > 12 || to.month < 1 || to.month > 12) return std::nullopt;
  return static_cast<int>(daysFromCivil(to.year, to.month, to.day) -
                          daysFromCivil(from.year, from.month, from.day));
}

std::optional<Date> startOfHour(const LocalCalendar& calendar, Date date) {
  const WallClock fields = wallClock(calendar, date);
  return calendar.dateFromComponents(fields.year, fields.month, fields.day, fields.hour);
}

Date addSeconds(Date date, double seconds) {
  return date + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds));
}

double secondsBetween(Date from, Date to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace kelvra::demo_internal
