#include "store/screen_time_data_error.h"
#include "store/sqlite_screen_time_data_service.h"

namespace kelvra {
namespace {
[[noreturn]] void notYet() { throw ScreenTimeDataError::sqlite("screentime.db", "Query not available"); }
}  // namespace

DashboardCompositeData SQLiteScreenTimeDataService::fetchDashboardComposite(const FilterSnapshot&, int) { notYet(); }
ReportScreenData SQLiteScreenTimeDataService::fetchReportCore(const FilterSnapshot&, int, int) { notYet(); }
ReviewScreenData SQLiteScreenTimeDataService::fetchReviewData(const FilterSnapshot&, int, int, int) { notYet(); }
TrendScreenData SQLiteScreenTimeDataService::fetchTrendData(const FilterSnapshot&, int) { notYet(); }
CalendarMonthData SQLiteScreenTimeDataService::fetchCalendarMonthData(const FilterSnapshot&, int) { notYet(); }
CalendarDayData SQLiteScreenTimeDataService::fetchCalendarDayData(Date) { notYet(); }
CalendarWeekData SQLiteScreenTimeDataService::fetchCalendarWeekData(Date) { notYet(); }
DetailsScreenData SQLiteScreenTimeDataService::fetchDetailsData(const FilterSnapshot&,
                                                                const std::optional<std::string>&, int) {
  notYet();
}
DetailsAnalyticsData SQLiteScreenTimeDataService::fetchDetailsAnalytics(const FilterSnapshot&) { notYet(); }
DashboardSummary SQLiteScreenTimeDataService::fetchDashboardSummary(const FilterSnapshot&) { notYet(); }
std::vector<TrendPoint> SQLiteScreenTimeDataService::fetchTrend(const FilterSnapshot&) { notYet(); }
std::vector<AppUsageSummary> SQLiteScreenTimeDataService::fetchTopApps(const FilterSnapshot&, int) { notYet(); }
std::vector<CategoryUsageSummary> SQLiteScreenTimeDataService::fetchTopCategories(const FilterSnapshot&, int) {
  notYet();
}
std::vector<SessionBucket> SQLiteScreenTimeDataService::fetchSessionBuckets(const FilterSnapshot&) { notYet(); }
std::vector<HeatmapCell> SQLiteScreenTimeDataService::fetchHeatmap(const FilterSnapshot&) { notYet(); }
std::vector<HeatmapCellAppUsage> SQLiteScreenTimeDataService::fetchHeatmapCellAppUsage(const FilterSnapshot&) {
  notYet();
}
std::vector<FocusDay> SQLiteScreenTimeDataService::fetchFocusDays(const FilterSnapshot&) { notYet(); }
std::vector<HourlyAppUsage> SQLiteScreenTimeDataService::fetchHourlyAppUsage(Date) { notYet(); }
TodaySummary SQLiteScreenTimeDataService::fetchTodaySummary() { notYet(); }
std::vector<ContextSwitchPoint> SQLiteScreenTimeDataService::fetchContextSwitchRate(const FilterSnapshot&) {
  notYet();
}
std::vector<AppTransition> SQLiteScreenTimeDataService::fetchAppTransitions(const FilterSnapshot&, int) { notYet(); }
PeriodDelta SQLiteScreenTimeDataService::fetchPeriodComparison(const FilterSnapshot&, const FilterSnapshot&) {
  notYet();
}
std::vector<RawSession> SQLiteScreenTimeDataService::fetchRawSessions(const FilterSnapshot&) { notYet(); }

}  // namespace kelvra
