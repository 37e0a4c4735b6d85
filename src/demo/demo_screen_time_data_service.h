#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "demo/demo_sample_data.h"
#include "store/local_calendar.h"
#include "store/screen_time_data_serving.h"

namespace kelvra {

// The screen-time data service of demo mode: answers every query from one
// immutable list of generated sessions and a fixed category table. Opens no
// database and touches no file; the category writes are accepted and ignored.
// Immutable after construction, so any thread may call it.
//
// Ranges of a filter include both ends. The windows the service derives
// itself (previous period, calendar day and week, yesterday) end just before
// the instant where the next one begins, so a session starting exactly on a
// boundary is counted in one period only.
class DemoScreenTimeDataService final : public ScreenTimeDataServing {
 public:
  // clock: "now" of the today summary (the system clock when null).
  DemoScreenTimeDataService(std::shared_ptr<const Clock> clock, LocalCalendar calendar,
                            std::vector<DemoUsageSession> sessions,
                            std::map<std::string, std::string> categoryByApp);

  // The demo environment's service: sessions generated at the clock's now,
  // the demo category table; its sentences name apps with `displayName`
  // (fallbackAppDisplayName when empty), as the live service does.
  static std::shared_ptr<DemoScreenTimeDataService> makeDemo(std::shared_ptr<const Clock> clock,
                                                             const LocalCalendar& calendar,
                                                             AppDisplayNameFunction displayName = {});

  // About ninety days of sessions up to and including now's day, sorted by
  // start time; a pure function of its arguments.
  static std::vector<DemoUsageSession> generateSessions(Date now, const LocalCalendar& calendar);

  const LocalCalendar& calendar() const { return m_calendar; }
  const std::vector<DemoUsageSession>& sessions() const { return m_sessions; }
  const std::map<std::string, std::string>& categoryByApp() const { return m_categoryByApp; }

  // ---- ScreenTimeDataServing ------------------------------------------------
  DashboardCompositeData fetchDashboardComposite(const FilterSnapshot& filters,
                                                 int topAppsLimit) override;
  ReportScreenData fetchReportCore(const FilterSnapshot& filters, int topAppsLimit,
                                   int topCategoriesLimit) override;
  ReviewScreenData fetchReviewData(const FilterSnapshot& filters, int topAppsLimit,
                                   int topCategoriesLimit, int dailyTopN) override;
  TrendScreenData fetchTrendData(const FilterSnapshot& filters, int topN) override;
  CalendarMonthData fetchCalendarMonthData(const FilterSnapshot& filters, int topN) override;
  CalendarDayData fetchCalendarDayData(Date date) override;
  CalendarWeekData fetchCalendarWeekData(Date weekStart) override;
  DetailsScreenData fetchDetailsData(const FilterSnapshot& filters,
                                     const std::optional<std::string>& selectedApp,
                                     int sessionLimit) override;
  DetailsAnalyticsData fetchDetailsAnalytics(const FilterSnapshot& filters) override;
  DashboardSummary fetchDashboardSummary(const FilterSnapshot& filters) override;
  std::vector<TrendPoint> fetchTrend(const FilterSnapshot& filters) override;
  std::vector<AppUsageSummary> fetchTopApps(const FilterSnapshot& filters, int limit) override;
  std::vector<CategoryUsageSummary> fetchTopCategories(const FilterSnapshot& filters,
                                                       int limit) override;
  std::vector<SessionBucket> fetchSessionBuckets(const FilterSnapshot& filters) override;
  std::vector<HeatmapCell> fetchHeatmap(const FilterSnapshot& filters) override;
  std::vector<HeatmapCellAppUsage> fetchHeatmapCellAppUsage(const FilterSnapshot& filters) override;
  std::vector<FocusDay> fetchFocusDays(const FilterSnapshot& filters) override;
  std::vector<HourlyAppUsage> fetchHourlyAppUsage(Date day) override;
  std::vector<AppCategoryMapping> fetchCategoryMappings() override;
  void setCategoryMapping(const std::string& appName, const std::string& category) override;
  void removeCategoryMapping(const std::string& appName) override;
  TodaySummary fetchTodaySummary() override;
  std::vector<ContextSwitchPoint> fetchContextSwitchRate(const FilterSnapshot& filters) override;
  std::vector<AppTransition> fetchAppTransitions(const FilterSnapshot& filters, int limit) override;
  PeriodDelta fetchPeriodComparison(const FilterSnapshot& current,
                                    const FilterSnapshot& previous) override;
  std::vector<RawSession> fetchRawSessions(const FilterSnapshot& filters) override;

  std::vector<CursorHeatmapBin> fetchCursorHeatmapBins(
      Date from, Date to, std::optional<int> screenID,
      const std::optional<std::string>& bundleID) override;
  std::vector<TypedWordRow> fetchTopTypedWords(Date from, Date to,
                                               const std::optional<std::string>& bundleID,
                                               int limit) override;
  std::vector<TypedKeyRow> fetchTopKeyCodes(Date from, Date to, int limit) override;
  std::vector<IntensityPoint> fetchTypingIntensity(Date from, Date to, bool hourly) override;
  std::vector<int> fetchInputScreenIDs(Date from, Date to) override;
  std::vector<std::string> fetchInputBundleIDs(Date from, Date to) override;
  std::vector<ClickLocation> fetchClickLocations(Date from, Date to, std::optional<int> screenID,
                                                 const std::optional<std::string>& bundleID,
                                                 int limit) override;
  std::vector<RawKeystrokeEvent> fetchRawKeystrokeEvents(Date from, Date to, int limit) override;
  std::vector<RawMouseEvent> fetchRawMouseEvents(Date from, Date to, int limit) override;

  // ---- Filtering --------------------------------------------------------------
  // Whether the range's end instant itself belongs to the range.
  enum class RangeEnd { inclusive, exclusive };
  std::string categoryForApp(const std::string& appName) const;
  bool matchesFilter(const DemoUsageSession& session, const FilterSnapshot& filters,
                     RangeEnd end = RangeEnd::inclusive) const;
  std::vector<DemoUsageSession> filteredSessions(const FilterSnapshot& filters,
                                                 RangeEnd end = RangeEnd::inclusive) const;
  // The same-length window just before the filter (its end excluded), or
  // none when the filter's range is empty.
  std::optional<FilterSnapshot> previousPeriod(const FilterSnapshot& filters) const;
  FilterSnapshot dayWindow(Date date) const;
  FilterSnapshot weekWindow(Date weekStart) const;

  // ---- Rankings, summaries, comparisons -------------------------------------------
  std::vector<AppUsageSummary> topApps(const std::vector<DemoUsageSession>& sessions,
                                       int limit) const;
  std::vector<CategoryUsageSummary> topCategories(const std::vector<DemoUsageSession>& sessions,
                                                  int limit) const;
  std::optional<LongestSession> longestSession(const std::vector<DemoUsageSession>& sessions) const;
  DashboardSummary dashboardSummary(const FilterSnapshot& filters) const;
  PeriodSummary periodSummary(const FilterSnapshot& filters) const;
  TodaySummary todaySummary() const;
  PeriodDelta periodComparison(const std::vector<DemoUsageSession>& current,
                               const std::vector<DemoUsageSession>& previous) const;
  std::optional<PeriodDelta> previousPeriodDelta(const FilterSnapshot& filters) const;
  std::vector<WeekdayAverage> weekdayAverages(const std::vector<DemoUsageSession>& sessions) const;
  std::vector<Insight> demoInsights(const FilterSnapshot& filters) const;
  // Every symbol a demo insight carries, for the check that the interface kit
  // draws them all.
  static std::vector<std::string> insightSymbolNames();

  // ---- Time series, daily breakdowns, calendar --------------------------------------
  std::vector<SparklinePoint> sparklinePoints(const FilterSnapshot& filters, int limit) const;
  std::vector<SparklinePoint> hourlyTrendPoints(const FilterSnapshot& filters) const;
  std::vector<TrendPoint> trendPoints(const FilterSnapshot& filters) const;
  std::vector<HourlyAppUsage> hourlyAppUsage(const std::vector<DemoUsageSession>& sessions) const;
  std::vector<DailyAppBreakdown> dailyBreakdown(const std::vector<DemoUsageSession>& sessions,
                                                int appsPerDay) const;
  std::vector<FocusDay> focusDays(const std::vector<DemoUsageSession>& sessions) const;
  CalendarMonthData calendarMonthData(const std::vector<DemoUsageSession>& sessions,
                                      int appsPerDay) const;
  CalendarDayData calendarDayData(Date date) const;
  CalendarWeekData calendarWeekData(Date weekStart) const;

  // ---- Heat maps, session lists, switching --------------------------------------------
  std::vector<HeatmapCell> heatmapCells(const std::vector<DemoUsageSession>& sessions) const;
  std::vector<HeatmapCellAppUsage> heatmapCellAppUsage(
      const std::vector<DemoUsageSession>& sessions) const;
  std::vector<SessionBucket> sessionBuckets(const std::vector<DemoUsageSession>& sessions) const;
  std::vector<RawSession> rawSessions(const std::vector<DemoUsageSession>& sessions,
                                      std::size_t limit) const;
  DetailsScreenData detailsData(const FilterSnapshot& filters,
                                const std::optional<std::string>& selectedApp,
                                int sessionLimit) const;
  std::vector<ContextSwitchPoint> contextSwitches(
      const std::vector<DemoUsageSession>& sessions) const;
  std::vector<AppTransition> appTransitions(const std::vector<DemoUsageSession>& sessions,
                                            int limit) const;

 private:
  struct PeakHour {
    int hour = 0;
    double seconds = 0;
  };
  PeakHour peakHour(const std::vector<DemoUsageSession>& sessions) const;

  std::shared_ptr<const Clock> m_clock;
  LocalCalendar m_calendar;
  std::vector<DemoUsageSession> m_sessions;
  std::map<std::string, std::string> m_categoryByApp;
  AppDisplayNameFunction m_displayName = fallbackAppDisplayName;
};

}  // namespace kelvra
