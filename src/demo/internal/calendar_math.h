#pragma once

#include <optional>

#include "store/local_calendar.h"
#include "store/models.h"

namespace kelvra::demo_internal {

// Local wall-clock fields of an instant (month 1-12).
struct WallClock {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

WallClock wallClock(const LocalCalendar& calendar, Date date);

// Calendar days from a's day to b's day (negative when b's day is earlier);
// counts day boundaries, independent of DST.
std::optional<int> dayDifference(const LocalCalendar& calendar, Date a, Date b);

// The first instant of the local hour that holds date.
std::optional<Date> startOfHour(const LocalCalendar& calendar, Date date);

// A window the service derives itself: a range and nothing else selected.
inline FilterSnapshot plainWindow(Date start, Date end, TimeGranularity granularity) {
  FilterSnapshot window;
  window.startDate = start;
  window.endDate = end;
  window.granularity = granularity;
  return window;
}

Date addSeconds(Date date, double seconds);
double secondsBetween(Date from, Date to);

}  // namespace kelvra::demo_internal
