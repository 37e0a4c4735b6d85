#include "export/ui/export_date_range.h"

#include <chrono>

namespace kelvra {

std::optional<ExportQuickSelect> exportQuickSelectFromRaw(const std::string& raw) {
  if (raw == "today") return ExportQuickSelect::today;
  if (raw == "thisWeek") return ExportQuickSelect::thisWeek;
  if (raw == "thisMonth") return ExportQuickSelect::thisMonth;
  if (raw == "last7Days") return ExportQuickSelect::lastSevenDays;
  if (raw == "last30Days") return ExportQuickSelect::lastThirtyDays;
  if (raw == "thisYear") return ExportQuickSelect::thisYear;
  return std::nullopt;
}

ExportDateRange quickSelectRange(ExportQuickSelect select, Date now,
                                 const LocalCalendar& calendar) {
  const Date today = calendar.startOfDay(now);
  Date start = today;
  switch (select) {
    case ExportQuickSelect::today:
      break;
    case ExportQuickSelect::thisWeek:
      start = calendar.startOfWeek(now);
      break;
    case ExportQuickSelect::thisMonth:
      start = calendar.startOfMonth(now);
      break;
    case ExportQuickSelect::thisYear:
      start = calendar.startOfYear(now);
      break;
    case ExportQuickSelect::lastSevenDays:
      start = calendar.addDays(today, -6).value_or(now);
      break;
    case ExportQuickSelect::lastThirtyDays:
      start = calendar.addDays(today, -29).value_or(now);
      break;
  }
  return {start, now};
}

std::optional<Date> pickedStartOfDay(const std::string& dayKey, const LocalCalendar& calendar) {
  return calendar.parseDayKey(dayKey);
}

std::optional<Date> pickedEndOfDay(const std::string& dayKey, const LocalCalendar& calendar) {
  const auto start = calendar.parseDayKey(dayKey);
  if (!start) return std::nullopt;
  const auto next = calendar.addDays(*start, 1);
  if (!next) return std::nullopt;
  return *next - std::chrono::seconds(1);
}

}  // namespace kelvra
