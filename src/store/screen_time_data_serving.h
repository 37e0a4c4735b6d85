#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/analytics_types.h"
#include "store/models.h"

namespace kelvra {

// The app's display name in the services' own sentences (insights, the
// demo's texts) and exports: the composition root binds it to the installed
// applications. The fallback keeps "Other", "Unknown", names without a dot
// and websites' hosts, and shortens other dotted identifiers to their last
// piece. Called from any thread.
using AppDisplayNameFunction = std::function<std::string(const std::string&)>;
std::string fallbackAppDisplayName(const std::string& appName);

// The one interface through which screens, exports and the snapshot writer
// obtain screen-time figures. Operations are synchronous: callers run them on
// a background executor, carrying their DataAccessScope. Implementations
// throw their error type (ScreenTimeDataError for the SQLite one); an
// operation never returns a partial result.
class ScreenTimeDataServing {
 public:
  virtual ~ScreenTimeDataServing() = default;

  virtual DashboardCompositeData fetchDashboardComposite(const FilterSnapshot& filters, int topAppsLimit) = 0;
  virtual ReportScreenData fetchReportCore(const FilterSnapshot& filters, int topAppsLimit,
                                           int topCategoriesLimit) = 0;
  virtual ReviewScreenData fetchReviewData(const FilterSnapshot& filters, int topAppsLimit, int topCategoriesLimit,
                                           int dailyTopN) = 0;
  virtual TrendScreenData fetchTrendData(const FilterSnapshot& filters, int topN) = 0;
  virtual CalendarMonthData fetchCalendarMonthData(const FilterSnapshot& filters, int topN) = 0;
  virtual CalendarDayData fetchCalendarDayData(Date date) = 0;
  virtual CalendarWeekData fetchCalendarWeekData(Date weekStart) = 0;
  virtual DetailsScreenData fetchDetailsData(const FilterSnapshot& filters,
                                             const std::optional<std::string>& selectedApp, int sessionLimit) = 0;
  virtual DetailsAnalyticsData fetchDetailsAnalytics(const FilterSnapshot& filters) = 0;
  virtual DashboardSummary fetchDashboardSummary(const FilterSnapshot& filters) = 0;
  virtual std::vector<TrendPoint> fetchTrend(const FilterSnapshot& filters) = 0;
  virtual std::vector<AppUsageSummary> fetchTopApps(const FilterSnapshot& filters, int limit) = 0;
  virtual std::vector<CategoryUsageSummary> fetchTopCategories(const FilterSnapshot& filters, int limit) = 0;
  virtual std::vector<SessionBucket> fetchSessionBuckets(const FilterSnapshot& filters) = 0;
  virtual std::vector<HeatmapCell> fetchHeatmap(const FilterSnapshot& filters) = 0;
  virtual std::vector<HeatmapCellAppUsage> fetchHeatmapCellAppUsage(const FilterSnapshot& filters) = 0;
  virtual std::vector<FocusDay> fetchFocusDays(const FilterSnapshot& filters) = 0;
  virtual std::vector<HourlyAppUsage> fetchHourlyAppUsage(Date day) = 0;
  virtual std::vector<AppCategoryMapping> fetchCategoryMappings() = 0;
  virtual void setCategoryMapping(const std::string& appName, const std::string& category) = 0;
  virtual void removeCategoryMapping(const std::string& appName) = 0;
  virtual TodaySummary fetchTodaySummary() = 0;
  virtual std::vector<ContextSwitchPoint> fetchContextSwitchRate(const FilterSnapshot& filters) = 0;
  virtual std::vector<AppTransition> fetchAppTransitions(const FilterSnapshot& filters, int limit) = 0;
  virtual PeriodDelta fetchPeriodComparison(const FilterSnapshot& current, const FilterSnapshot& previous) = 0;
  virtual std::vector<RawSession> fetchRawSessions(const FilterSnapshot& filters) = 0;

  // Input statistics (input-tracking.db).
  virtual std::vector<CursorHeatmapBin> fetchCursorHeatmapBins(Date from, Date to, std::optional<int> screenID,
                                                               const std::optional<std::string>& bundleID) = 0;
  virtual std::vector<TypedWordRow> fetchTopTypedWords(Date from, Date to,
                                                       const std::optional<std::string>& bundleID, int limit) = 0;
  virtual std::vector<TypedKeyRow> fetchTopKeyCodes(Date from, Date to, int limit) = 0;
  virtual std::vector<IntensityPoint> fetchTypingIntensity(Date from, Date to, bool hourly) = 0;
  virtual std::vector<int> fetchInputScreenIDs(Date from, Date to) = 0;
  virtual std::vector<std::string> fetchInputBundleIDs(Date from, Date to) = 0;
  virtual std::vector<ClickLocation> fetchClickLocations(Date from, Date to, std::optional<int> screenID,
                                                         const std::optional<std::string>& bundleID, int limit) = 0;
  virtual std::vector<RawKeystrokeEvent> fetchRawKeystrokeEvents(Date from, Date to, int limit) = 0;
  virtual std::vector<RawMouseEvent> fetchRawMouseEvents(Date from, Date to, int limit) = 0;

  // The rows of fetchRawSessions, fetchRawKeystrokeEvents and
  // fetchRawMouseEvents handed over one at a time as the statement steps, for
  // callers that write millions of them (exports): same rows, same order,
  // none held. A statement that fails part-way throws after the rows before
  // it were handed over, so a caller keeps nothing of a failed visit. A
  // visitor may throw to stop; its error passes through. The defaults visit
  // the fetched list.
  virtual void visitRawSessions(const FilterSnapshot& filters, const std::function<void(const RawSession&)>& visit) {
    for (const auto& session : fetchRawSessions(filters)) visit(session);
  }
  virtual void visitRawKeystrokeEvents(Date from, Date to, int limit,
                                       const std::function<void(const RawKeystrokeEvent&)>& visit) {
    for (const auto& event : fetchRawKeystrokeEvents(from, to, limit)) visit(event);
  }
  virtual void visitRawMouseEvents(Date from, Date to, int limit,
                                   const std::function<void(const RawMouseEvent&)>& visit) {
    for (const auto& event : fetchRawMouseEvents(from, to, limit)) visit(event);
  }
};

}  // namespace kelvra
