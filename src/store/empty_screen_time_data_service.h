#pragma once

#include "store/screen_time_data_serving.h"

namespace kelvra {

// Answers every query with no data and touches no file. Runs that must not
// read the user's data (self-tests, screenshots) use it, and test fakes derive
// from it to override only the queries they answer.
class EmptyScreenTimeDataService : public ScreenTimeDataServing {
 public:
  DashboardCompositeData fetchDashboardComposite(const FilterSnapshot&, int) override { return {}; }
  ReportScreenData fetchReportCore(const FilterSnapshot&, int, int) override { return {}; }
  ReviewScreenData fetchReviewData(const FilterSnapshot&, int, int, int) override { return {}; }
  TrendScreenData fetchTrendData(const FilterSnapshot&, int) override { return {}; }
  CalendarMonthData fetchCalendarMonthData(const FilterSnapshot&, int) override { return {}; }
  CalendarDayData fetchCalendarDayData(Date) override { return {}; }
  CalendarWeekData fetchCalendarWeekData(Date) override { return {}; }
  DetailsScreenData fetchDetailsData(const FilterSnapshot&, const std::optional<std::string>&, int) override {
    return {};
  }
  DetailsAnalyticsData fetchDetailsAnalytics(const FilterSnapshot&) override { return {}; }
  DashboardSummary fetchDashboardSummary(const FilterSnapshot&) override { return {}; }
  std::vector<TrendPoint> fetchTrend(const FilterSnapshot&) override { return {}; }
  std::vector<AppUsageSummary> fetchTopApps(const FilterSnapshot&, int) override { return {}; }
  std::vector<CategoryUsageSummary> fetchTopCategories(const FilterSnapshot&, int) override { return {}; }
  std::vector<SessionBucket> fetchSessionBuckets(const FilterSnapshot&) override { return {}; }
  std::vector<HeatmapCell> fetchHeatmap(const FilterSnapshot&) override { return {}; }
  std::vector<HeatmapCellAppUsage> fetchHeatmapCellAppUsage(const FilterSnapshot&) override { return {}; }
  std::vector<FocusDay> fetchFocusDays(const FilterSnapshot&) override { return {}; }
  std::vector<HourlyAppUsage> fetchHourlyAppUsage(Date) override { return {}; }
  std::vector<AppCategoryMapping> fetchCategoryMappings() override { return {}; }
  void setCategoryMapping(const std::string&, const std::string&) override {}
  void removeCategoryMapping(const std::string&) override {}
  TodaySummary fetchTodaySummary() override { return {}; }
  std::vector<ContextSwitchPoint> fetchContextSwitchRate(const FilterSnapshot&) override { return {}; }
  std::vector<AppTransition> fetchAppTransitions(const FilterSnapshot&, int) override { return {}; }
  PeriodDelta fetchPeriodComparison(const FilterSnapshot&, const FilterSnapshot&) override { return {}; }
  std::vector<RawSession> fetchRawSessions(const FilterSnapshot&) override { return {}; }
  std::vector<CursorHeatmapBin> fetchCursorHeatmapBins(Date, Date, std::optional<int>,
                                                       const std::optional<std::string>&) override {
    return {};
  }
  std::vector<TypedWordRow> fetchTopTypedWords(Date, Date, const std::optional<std::string>&, int) override {
    return {};
  }
  std::vector<TypedKeyRow> fetchTopKeyCodes(Date, Date, int) override { return {}; }
  std::vector<IntensityPoint> fetchTypingIntensity(Date, Date, bool) override { return {}; }
  std::vector<int> fetchInputScreenIDs(Date, Date) override { return {}; }
  std::vector<std::string> fetchInputBundleIDs(Date, Date) override { return {}; }
  std::vector<ClickLocation> fetchClickLocations(Date, Date, std::optional<int>, const std::optional<std::string>&,
                                                 int) override {
    return {};
  }
  std::vector<RawKeystrokeEvent> fetchRawKeystrokeEvents(Date, Date, int) override { return {}; }
  std::vector<RawMouseEvent> fetchRawMouseEvents(Date, Date, int) override { return {}; }
};

}  // namespace kelvra
