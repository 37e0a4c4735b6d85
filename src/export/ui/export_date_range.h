#pragma once

// The export's own date range: the quick selects of the range picker and the
// days its two calendars pick, in the user's calendar (time zone, first day of
// the week), with calendar-day arithmetic across DST changes.

#include <optional>
#include <string>

#include "store/local_calendar.h"
#include "store/models.h"

namespace kelvra {

enum class ExportQuickSelect {
  today,
  thisWeek,
  thisMonth,
  lastSevenDays,
  lastThirtyDays,
  thisYear
};

std::optional<ExportQuickSelect> exportQuickSelectFromRaw(const std::string& raw);

struct ExportDateRange {
  Date start{};
  Date end{};
  bool operator==(const ExportDateRange&) const = default;
};

// The start of the period (today, the calendar week, month or year, or today
// moved back 6 or 29 calendar days) and, as end, the present moment.
ExportDateRange quickSelectRange(ExportQuickSelect select, Date now, const LocalCalendar& calendar);

// A picked start day begins at its 00:00; a picked end day ends with its last
// second, so the whole day is exported. `dayKey` is "yyyy-MM-dd".
std::optional<Date> pickedStartOfDay(const std::string& dayKey, const LocalCalendar& calendar);
std::optional<Date> pickedEndOfDay(const std::string& dayKey, const LocalCalendar& calendar);

}  // namespace kelvra
