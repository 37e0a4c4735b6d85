// The calendar's screen-time queries: a month's daily totals and top apps,
// a week's hourly apps and sessions per day, a day's hours and sessions.
#include <algorithm>

#include "store/internal/screen_time_query_support.h"

namespace kelvra {

CalendarMonthData SQLiteScreenTimeDataService::fetchCalendarMonthData(const FilterSnapshot& filters, int topN) {
  const int n = internal::atLeastOne(topN);
  return withReadConnection("fetchCalendarMonthData(filters:topN:)", !filters.selectedCategories.empty(),
                            [&](SQLiteConnectionContext& context) {
    internal::ScreenTimeQueries q(*this, context);
    CalendarMonthData data;
    for (const auto& day : fillFocusDays(q.focusDayRows(filters), filters)) {
      data.dailyTotals[m_calendar->startOfDay(day.date)] = day.totalSeconds;
    }
    for (auto& record : dailyTopAppBreakdown(q.dailyAppRows(filters), filters, n)) {
      data.dailyApps[m_calendar->startOfDay(record.date)].push_back(std::move(record));
    }
    for (auto& [day, records] : data.dailyApps) {
      std::stable_sort(records.begin(), records.end(), [](const DailyAppBreakdown& a, const DailyAppBreakdown& b) {
        return a.totalSeconds > b.totalSeconds;
      });
    }
    return data;
  });
}

CalendarWeekData SQLiteScreenTimeDataService::fetchCalendarWeekData(Date weekStart) {
  const Date first = m_calendar->startOfDay(weekStart);
  const Date last = m_calendar->addDays(first, 6).value_or(first);
  std::vector<Date> days;
  for (int i = 0; i < 7; ++i) {
    if (auto d = m_calendar->addDays(first, i)) days.push_back(*d);
  }
  FilterSnapshot filters = internal::dayFilter(first, TimeGranularity::week);
  filters.endDate = last;
  return withReadConnection("fetchCalendarWeekData(weekStart:)", false, [&](SQLiteConnectionContext& context) {
    internal::ScreenTimeQueries q(*this, context);
    CalendarWeekData data;
    data.hourlyByDay = q.dayHourAppUsage(filters);
    for (auto& session : q.rawSessions(filters, std::nullopt)) {
      data.rawSessionsByDay[m_calendar->startOfDay(session.startTime)].push_back(std::move(session));
    }
    for (const auto& day : days) data.hourlyByDay.try_emplace(m_calendar->startOfDay(day));
    return data;
  });
}

CalendarDayData SQLiteScreenTimeDataService::fetchCalendarDayData(Date date) {
  const FilterSnapshot filters =
      internal::dayFilter(m_calendar->startOfDay(date), TimeGranularity::day);
  return withReadConnection("fetchCalendarDayData(date:)", false,
                            [&](SQLiteConnectionContext& context) {
                              internal::ScreenTimeQueries q(*this, context);
                              CalendarDayData data;
                              data.hourlyData = q.hourlyAppUsage(filters);
                              data.sessions = q.rawSessions(filters, std::nullopt);
                              return data;
                            });
}

}  // namespace kelvra
