#include "demo/demo_screen_time_data_service.h"

#include <algorithm>

#include "demo/internal/calendar_math.h"

namespace kelvra {

using demo_internal::plainWindow;

namespace {

constexpr int kSparklineBuckets = 30;
constexpr int kDetailsTransitions = 12;

}  // namespace

DemoScreenTimeDataService::DemoScreenTimeDataService(
    std::shared_ptr<const Clock> clock, LocalCalendar calendar,
    std::vector<DemoUsageSession> sessions, std::map<std::string, std::string> categoryByApp)
    : m_clock(std::move(clock)),
      m_calendar(std::move(calendar)),
      m_sessions(std::move(sessions)),
      m_categoryByApp(std::move(categoryByApp)) {
  if (!m_clock) m_clock = std::shared_ptr<const Clock>(&Clock::system(), [](const Clock*) {});
  // Every computation relies on start-time order.
  std::stable_sort(m_sessions.begin(), m_sessions.end(),
                   [](const DemoUsageSession& a, const DemoUsageSession& b) {
                     return a.startTime < b.startTime;
                   });
}

std::shared_ptr<DemoScreenTimeDataService> DemoScreenTimeDataService::makeDemo(
    std::shared_ptr<const Clock> clock, const LocalCalendar& calendar, AppDisplayNameFunction displayName) {
  if (!clock) clock = std::shared_ptr<const Clock>(&Clock::system(), [](const Clock*) {});
  auto sessions = generateSessions(clock->now(), calendar);
  auto service = std::make_shared<DemoScreenTimeDataService>(std::move(clock), calendar,
                                                             std::move(sessions), demoCategoryMap());
  if (displayName) service->m_displayName = std::move(displayName);
  return service;
}

// ---- Filtering ------------------------------------------------------------------------

std::string DemoScreenTimeDataService::categoryForApp(const std::string& appName) const {
  const auto it = m_categoryByApp.find(appName);
  return it == m_categoryByApp.end() ? "Other" : it->second;
}

bool DemoScreenTimeDataService::matchesFilter(const DemoUsageSession& session,
                                              const FilterSnapshot& filters, RangeEnd end) const {
  if (session.startTime < filters.startDate) return false;
  if (end == RangeEnd::inclusive ? session.startTime > filters.endDate
                                 : session.startTime >= filters.endDate) {
    return false;
  }
  if (!filters.selectedApps.empty() && !filters.selectedApps.count(session.appName)) return false;
  if (!filters.selectedCategories.empty() &&
      !filters.selectedCategories.count(categoryForApp(session.appName))) {
    return false;
  }
  if (filters.minDurationSeconds && session.durationSeconds < *filters.minDurationSeconds)
    return false;
  if (filters.maxDurationSeconds && session.durationSeconds > *filters.maxDurationSeconds)
    return false;
  if (filters.weekdayFilter.empty() && filters.timeOfDayRanges.empty() &&
      filters.selectedHeatmapCells.empty()) {
    return true;
  }
  const int weekday = m_calendar.weekday(session.startTime);
  if (!filters.weekdayFilter.empty() && !filters.weekdayFilter.count(weekday)) return false;
  const int hour = m_calendar.hour(session.startTime);
  if (!filters.timeOfDayRanges.empty() &&
      std::none_of(filters.timeOfDayRanges.begin(), filters.timeOfDayRanges.end(),
                   [hour](const TimeOfDayRange& range) { return range.containsHour(hour); })) {
    return false;
  }
  if (!filters.selectedHeatmapCells.empty() &&
      !filters.selectedHeatmapCells.count(HeatmapCellCoordinate{weekday, hour})) {
    return false;
  }
  return true;
}

std::vector<DemoUsageSession> DemoScreenTimeDataService::filteredSessions(
    const FilterSnapshot& filters, RangeEnd end) const {
  std::vector<DemoUsageSession> result;
  for (const auto& session : m_sessions) {
    if (matchesFilter(session, filters, end)) result.push_back(session);
  }
  return result;
}

std::optional<FilterSnapshot> DemoScreenTimeDataService::previousPeriod(
    const FilterSnapshot& filters) const {
  const auto length = filters.endDate - filters.startDate;
  if (length <= Date::duration::zero()) return std::nullopt;
  FilterSnapshot previous = filters;
  previous.startDate = filters.startDate - length;
  previous.endDate = filters.startDate;
  return previous;
}

FilterSnapshot DemoScreenTimeDataService::dayWindow(Date date) const {
  const Date start = m_calendar.startOfDay(date);
  return plainWindow(start, m_calendar.addDays(start, 1).value_or(date), TimeGranularity::day);
}

FilterSnapshot DemoScreenTimeDataService::weekWindow(Date weekStart) const {
  const Date start = m_calendar.startOfDay(weekStart);
  return plainWindow(start, m_calendar.addDays(start, 7).value_or(weekStart),
                     TimeGranularity::week);
}

// ---- Operations --------------------------------------------------------------------------

DashboardCompositeData DemoScreenTimeDataService::fetchDashboardComposite(
    const FilterSnapshot& filters, int topAppsLimit) {
  const auto sessions = filteredSessions(filters);
  DashboardCompositeData data;
  data.summary = dashboardSummary(filters);
  data.topApps = topApps(sessions, topAppsLimit);
  data.longestSession = longestSession(sessions);
  data.periodSummary = periodSummary(filters);
  data.sparklinePoints = sparklinePoints(filters, kSparklineBuckets);
  data.hourlyTrendPoints = hourlyTrendPoints(filters);
  data.heatmapCells = heatmapCells(sessions);
  for (const auto& cell : data.heatmapCells)
    data.heatmapMax = std::max(data.heatmapMax, cell.totalSeconds);
  data.insights = demoInsights(filters);
  data.periodDelta = previousPeriodDelta(filters);
  return data;
}

ReportScreenData DemoScreenTimeDataService::fetchReportCore(const FilterSnapshot& filters,
                                                            int topAppsLimit,
                                                            int topCategoriesLimit) {
  const auto sessions = filteredSessions(filters);
  ReportScreenData data;
  data.topApps = topApps(sessions, topAppsLimit);
  data.topCategories = topCategories(sessions, topCategoriesLimit);
  data.trendPoints = trendPoints(filters);
  data.periodSummary = periodSummary(filters);
  data.weekdayAverages = weekdayAverages(sessions);
  return data;
}

ReviewScreenData DemoScreenTimeDataService::fetchReviewData(const FilterSnapshot& filters,
                                                            int topAppsLimit,
                                                            int topCategoriesLimit, int dailyTopN) {
  const auto sessions = filteredSessions(filters);
  ReviewScreenData data;
  data.topApps = topApps(sessions, topAppsLimit);
  data.topCategories = topCategories(sessions, topCategoriesLimit);
  data.trendPoints = trendPoints(filters);
  data.heatmapCells = heatmapCells(sessions);
  data.periodSummary = periodSummary(filters);
  data.dailyBreakdown = dailyBreakdown(sessions, dailyTopN);
  return data;
}

TrendScreenData DemoScreenTimeDataService::fetchTrendData(const FilterSnapshot& filters, int topN) {
  const auto sessions = filteredSessions(filters);
  TrendScreenData data;
  data.trend = trendPoints(filters);
  data.dailyBreakdown = dailyBreakdown(sessions, topN);
  data.hourlyAppData = hourlyAppUsage(sessions);
  return data;
}

CalendarMonthData DemoScreenTimeDataService::fetchCalendarMonthData(const FilterSnapshot& filters,
                                                                    int topN) {
  return calendarMonthData(filteredSessions(filters), topN);
}

CalendarDayData DemoScreenTimeDataService::fetchCalendarDayData(Date date) {
  return calendarDayData(date);
}

CalendarWeekData DemoScreenTimeDataService::fetchCalendarWeekData(Date weekStart) {
  return calendarWeekData(weekStart);
}

DetailsScreenData DemoScreenTimeDataService::fetchDetailsData(
    const FilterSnapshot& filters, const std::optional<std::string>& selectedApp,
    int sessionLimit) {
  return detailsData(filters, selectedApp, sessionLimit);
}

DetailsAnalyticsData DemoScreenTimeDataService::fetchDetailsAnalytics(
    const FilterSnapshot& filters) {
  const auto sessions = filteredSessions(filters);
  return {contextSwitches(sessions), appTransitions(sessions, kDetailsTransitions)};
}

DashboardSummary DemoScreenTimeDataService::fetchDashboardSummary(const FilterSnapshot& filters) {
  return dashboardSummary(filters);
}

std::vector<TrendPoint> DemoScreenTimeDataService::fetchTrend(const FilterSnapshot& filters) {
  return trendPoints(filters);
}

std::vector<AppUsageSummary> DemoScreenTimeDataService::fetchTopApps(const FilterSnapshot& filters,
                                                                     int limit) {
  return topApps(filteredSessions(filters), limit);
}

std::vector<CategoryUsageSummary> DemoScreenTimeDataService::fetchTopCategories(
    const FilterSnapshot& filters, int limit) {
  return topCategories(filteredSessions(filters), limit);
}

std::vector<SessionBucket> DemoScreenTimeDataService::fetchSessionBuckets(
    const FilterSnapshot& filters) {
  return sessionBuckets(filteredSessions(filters));
}

std::vector<HeatmapCell> DemoScreenTimeDataService::fetchHeatmap(const FilterSnapshot& filters) {
  return heatmapCells(filteredSessions(filters));
}

std::vector<HeatmapCellAppUsage> DemoScreenTimeDataService::fetchHeatmapCellAppUsage(
    const FilterSnapshot& filters) {
  return heatmapCellAppUsage(filteredSessions(filters));
}

std::vector<FocusDay> DemoScreenTimeDataService::fetchFocusDays(const FilterSnapshot& filters) {
  return focusDays(filteredSessions(filters));
}

std::vector<HourlyAppUsage> DemoScreenTimeDataService::fetchHourlyAppUsage(Date day) {
  return calendarDayData(day).hourlyData;
}

std::vector<AppCategoryMapping> DemoScreenTimeDataService::fetchCategoryMappings() {
  std::vector<AppCategoryMapping> mappings;
  for (const auto& [app, category] : m_categoryByApp)
    mappings.push_back({app, category});  // map order: by name
  return mappings;
}

// The demo's category table is fixed; assignments made in demo mode are dropped.
void DemoScreenTimeDataService::setCategoryMapping(const std::string&, const std::string&) {}
void DemoScreenTimeDataService::removeCategoryMapping(const std::string&) {}

TodaySummary DemoScreenTimeDataService::fetchTodaySummary() {
  return todaySummary();
}

std::vector<ContextSwitchPoint> DemoScreenTimeDataService::fetchContextSwitchRate(
    const FilterSnapshot& filters) {
  return contextSwitches(filteredSessions(filters));
}

std::vector<AppTransition> DemoScreenTimeDataService::fetchAppTransitions(
    const FilterSnapshot& filters, int limit) {
  return appTransitions(filteredSessions(filters), limit);
}

PeriodDelta DemoScreenTimeDataService::fetchPeriodComparison(const FilterSnapshot& current,
                                                             const FilterSnapshot& previous) {
  // A previous period that ends where the current one begins leaves the
  // shared instant to the current one.
  const RangeEnd previousEnd =
      previous.endDate == current.startDate ? RangeEnd::exclusive : RangeEnd::inclusive;
  return periodComparison(filteredSessions(current), filteredSessions(previous, previousEnd));
}

std::vector<RawSession> DemoScreenTimeDataService::fetchRawSessions(const FilterSnapshot& filters) {
  const auto sessions = filteredSessions(filters);
  return rawSessions(sessions, sessions.size());
}

}  // namespace kelvra
