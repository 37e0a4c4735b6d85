// Time series, daily breakdowns and calendar data of the demo service.

#include <algorithm>

#include "demo/demo_screen_time_data_service.h"
#include "demo/internal/calendar_math.h"

namespace kelvra {

namespace {

constexpr int kTrendBuckets = 366;
constexpr double kFocusBlockSeconds = 1500;

std::vector<SparklinePoint> toPoints(const std::map<Date, double>& totals) {
  std::vector<SparklinePoint> points;
  points.reserve(totals.size());
  for (const auto& [date, total] : totals) points.push_back({date, total});
  return points;
}

}  // namespace

std::vector<SparklinePoint> DemoScreenTimeDataService::sparklinePoints(
    const FilterSnapshot& filters, int limit) const {
  std::map<Date, double> totals;
  for (const auto& session : filteredSessions(filters)) {
    const Date bucket = filters.granularity == TimeGranularity::year
                            ? m_calendar.startOfMonth(session.startTime)
                            : m_calendar.startOfDay(session.startTime);
    totals[bucket] += session.durationSeconds;
  }
  auto points = toPoints(totals);
  const std::size_t keep = limit < 0 ? 0 : static_cast<std::size_t>(limit);
  if (points.size() > keep)
    points.erase(points.begin(), points.end() - static_cast<std::ptrdiff_t>(keep));
  return points;
}

std::vector<SparklinePoint> DemoScreenTimeDataService::hourlyTrendPoints(
    const FilterSnapshot& filters) const {
  std::map<Date, double> totals;
  for (const auto& session : filteredSessions(filters)) {
    if (const auto bucket = demo_internal::startOfHour(m_calendar, session.startTime)) {
      totals[*bucket] += session.durationSeconds;
    }
  }
  return toPoints(totals);
}

std::vector<TrendPoint> DemoScreenTimeDataService::trendPoints(
    const FilterSnapshot& filters) const {
  std::vector<TrendPoint> points;
  for (const auto& point : sparklinePoints(filters, kTrendBuckets)) {
    TrendPoint trend;
    trend.date = point.date;
    trend.totalSeconds = point.totalSeconds;
    points.push_back(std::move(trend));
  }
  return points;
}

std::vector<HourlyAppUsage> DemoScreenTimeDataService::hourlyAppUsage(
    const std::vector<DemoUsageSession>& sessions) const {
  std::map<std::pair<int, std::string>, double> totals;
  for (const auto& session : sessions) {
    totals[{m_calendar.hour(session.startTime), session.appName}] += session.durationSeconds;
  }
  std::vector<HourlyAppUsage> usage;
  for (const auto& [key, total] : totals) usage.push_back({key.first, key.second, total});
  // Within an hour the largest first; equal totals stay in name order.
  std::stable_sort(usage.begin(), usage.end(),
                   [](const HourlyAppUsage& a, const HourlyAppUsage& b) {
                     if (a.hour != b.hour) return a.hour < b.hour;
                     return a.totalSeconds > b.totalSeconds;
                   });
  return usage;
}

std::vector<DailyAppBreakdown> DemoScreenTimeDataService::dailyBreakdown(
    const std::vector<DemoUsageSession>& sessions, int appsPerDay) const {
  std::map<Date, std::vector<DemoUsageSession>> byDay;
  for (const auto& session : sessions)
    byDay[m_calendar.startOfDay(session.startTime)].push_back(session);
  std::vector<DailyAppBreakdown> breakdown;
  for (const auto& [day, daySessions] : byDay) {  // days ascending
    for (const auto& app : topApps(daySessions, appsPerDay)) {
      DailyAppBreakdown entry;
      entry.date = day;
      entry.appName = app.appName;
      entry.totalSeconds = app.totalSeconds;
      breakdown.push_back(std::move(entry));
    }
  }
  return breakdown;
}

std::vector<FocusDay> DemoScreenTimeDataService::focusDays(
    const std::vector<DemoUsageSession>& sessions) const {
  std::map<Date, FocusDay> byDay;
  for (const auto& session : sessions) {
    const Date day = m_calendar.startOfDay(session.startTime);
    auto& focus = byDay[day];
    focus.date = day;
    focus.totalSeconds += session.durationSeconds;
    if (session.durationSeconds >= kFocusBlockSeconds) ++focus.focusBlocks;
  }
  std::vector<FocusDay> days;
  for (const auto& [day, focus] : byDay) days.push_back(focus);
  return days;
}

CalendarMonthData DemoScreenTimeDataService::calendarMonthData(
    const std::vector<DemoUsageSession>& sessions, int appsPerDay) const {
  CalendarMonthData data;
  for (const auto& session : sessions)
    data.dailyTotals[m_calendar.startOfDay(session.startTime)] += session.durationSeconds;
  for (auto& entry : dailyBreakdown(sessions, appsPerDay)) {
    data.dailyApps[m_calendar.startOfDay(entry.date)].push_back(std::move(entry));
  }
  return data;
}

CalendarDayData DemoScreenTimeDataService::calendarDayData(Date date) const {
  // The next midnight belongs to the next day only.
  const auto sessions = filteredSessions(dayWindow(date), RangeEnd::exclusive);
  return {hourlyAppUsage(sessions), rawSessions(sessions, sessions.size())};
}

CalendarWeekData DemoScreenTimeDataService::calendarWeekData(Date weekStart) const {
  std::map<Date, std::vector<DemoUsageSession>> byDay;
  for (const auto& session : filteredSessions(weekWindow(weekStart), RangeEnd::exclusive)) {
    byDay[m_calendar.startOfDay(session.startTime)].push_back(session);
  }
  CalendarWeekData data;
  for (const auto& [day, daySessions] : byDay) {
    data.hourlyByDay[day] = hourlyAppUsage(daySessions);
    data.rawSessionsByDay[day] = rawSessions(daySessions, daySessions.size());
  }
  return data;
}

}  // namespace kelvra
