#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "base/clock.h"
#include "base/perf_trace.h"
#include "sql/database.h"
#include "store/category_mapping_source.h"
#include "store/local_calendar.h"
#include "store/open_session.h"
#include "store/input_statistics_source.h"
#include "store/screen_time_data_serving.h"
#include "store/sqlite_runner.h"

namespace kelvra {

struct ResolvedDatabase {
  std::filesystem::path url;
};


// The SQLite implementation of the screen-time data service. Holds no
// connection and no cache: every operation resolves the database (applying
// the schema to the canonical file), opens one fresh read-only connection,
// runs its statements one after another and closes it. Any number of
// operations may run at once on different threads. Given the tracker's open
// session, every operation counts it as the row it will be stored as were
// it to end now (its start where the wall clock put it, the seconds it has
// lasted; nothing under the 2 s a session needs, nothing once it is
// stored), so today's figures include the app in front.
class SQLiteScreenTimeDataService final : public ScreenTimeDataServing {
 public:
  struct Dependencies {
    std::shared_ptr<CategoryMappingSource> categories{};  // required
    std::shared_ptr<const Clock> clock{};               // the system clock when null
    std::shared_ptr<const LocalCalendar> calendar{};    // the process's zone when null
    AppDisplayNameFunction displayName{};               // fallbackAppDisplayName when empty
    // The nine input operations; they report "not available" without it.
    std::shared_ptr<const InputStatisticsSource> inputStatistics{};
    // The open session to count; none: the stored sessions alone. Called
    // from any thread.
    OpenSessionSource openSession{};
  };

  SQLiteScreenTimeDataService(std::optional<std::string> overridePath, Dependencies dependencies);

  const std::optional<std::string>& overridePath() const { return m_overridePath; }
  const LocalCalendar& calendar() const { return *m_calendar; }

  // SCREENTIME_DB_PATH, honoured only when KELVRA_ALLOW_SCREENTIME_DB_PATH is exactly "1".
  static std::optional<std::string> environmentOverridePath();
  // The override (never created or migrated) or the canonical screentime.db
  // in the data folder, with its schema applied. Nothing else is searched.
  static ResolvedDatabase resolveDatabase(const std::optional<std::string>& overridePath);
  static bool hasUsageTable(const std::filesystem::path& path);
  static void validateUsageColumns(sql::Database& db, const std::string& path);

  struct Connection {
    sql::Database db;
    SQLiteConnectionContext context;
  };
  std::unique_ptr<Connection> openConnection(bool categoryMap) const;

  // Runs `body(SQLiteConnectionContext&)` on a fresh read connection with the
  // "SQLite query" trace around it; the connection is closed when the body
  // returns or throws.
  template <typename Body>
  auto withReadConnection(const std::string& caller, bool categoryMap, Body&& body) const {
    const std::string detail = "caller=" + caller + " categoryMap=" + (categoryMap ? "true" : "false");
    const double start = PerfTrace::begin("SQLite query", detail);
    struct EndTrace {
      double start;
      std::string caller;
      ~EndTrace() { PerfTrace::end("SQLite query", start, "caller=" + caller); }
    } endTrace{start, caller};
    auto connection = openConnection(categoryMap);
    return body(connection->context);
  }

  static bool rollupsReady(sql::Database& db);
  static bool canUseRollups(const FilterSnapshot& filters, sql::Database& db);
  // The filter restricts nothing but the range and the apps.
  static bool filterAllowsRollups(const FilterSnapshot& filters);
  // The day-level roll-ups, their indexes and their marker are in place.
  // Never throws.
  static bool dailyRollupsReady(sql::Database& db);
  // Whether a usage row starting in [start, end) has a start_time the
  // whole-session roll-ups leave out (not the canonical text). Throws.
  static bool hasIrregularStarts(sql::Database& db, const std::string& start,
                                 const std::string& end);
  static bool hasDirectObservations(sql::Database& db, const std::string& start, const std::string& end);
  std::pair<std::string, std::string> startTimeBounds(const FilterSnapshot& filters) const;
  std::string formatLocalTimestamp(Date date) const;

  // Filter translation: the roll-up conditions (joined with " AND " by the
  // caller) and the raw clause for `usage`, with bindings in placeholder
  // order. Both probe for direct observations in the filter's range: when a
  // range holds any, only directly observed rows count.
  struct RollupWhere {
    std::vector<std::string> conditions;
    SQLiteBindings bindings;
  };
  struct UsageWhere {
    std::string clause;
    SQLiteBindings bindings;
    bool needsCategoryJoin = false;
  };
  RollupWhere rollupWhereClause(sql::Database& db, const FilterSnapshot& filters, bool includeWebUsage) const;
  UsageWhere usageWhereClause(const FilterSnapshot& filters, const std::string& alias, bool hasCategoryMap,
                              bool applyCategoryFilter, sql::Database& db) const;
  // The same without the conditions on start hours and weekdays (heat-map
  // cells, time-of-day ranges, weekdays), for a reader that checks those on
  // each row itself.
  UsageWhere usageWhereClauseWithoutTimeConditions(const FilterSnapshot& filters,
                                                   const std::string& alias, bool hasCategoryMap,
                                                   sql::Database& db) const;

  struct DailyTotalRow {
    Date day;
    double totalSeconds = 0;
  };
  struct FocusDayRow {
    Date day;
    double totalSeconds = 0;
    int focusBlocks = 0;
  };
  struct DailyAppRow {
    Date day;
    std::string appName;
    double totalSeconds = 0;
  };

  // Conversions and pure builders.
  std::vector<TrendPoint> makeTrendPoints(const std::vector<DailyTotalRow>& rows, const FilterSnapshot& filters) const;
  std::vector<FocusDay> fillFocusDays(const std::vector<FocusDayRow>& rows, const FilterSnapshot& filters) const;
  static DashboardSummary summarizeFocusDays(const std::vector<FocusDay>& days);
  static std::vector<HeatmapCell> fillHeatmapGrid(const std::vector<HeatmapCell>& cells);
  std::vector<DailyAppBreakdown> dailyTopAppBreakdown(const std::vector<DailyAppRow>& rows,
                                                      const FilterSnapshot& filters, int topN) const;
  FilterSnapshot previousPeriodFilters(const FilterSnapshot& filters) const;
  std::optional<FilterSnapshot> precedingSpanFilters(const FilterSnapshot& filters) const;
  static PeriodDelta buildPeriodDelta(const std::vector<AppUsageSummary>& currentTop,
                                      const std::vector<AppUsageSummary>& previousTop, int currentAppsUsed,
                                      int previousAppsUsed, double currentTotal, double previousTotal);
  // Every symbol an insight of buildInsights can carry, for the check that
  // the interface kit draws them all.
  static std::vector<std::string> insightSymbolNames();
  std::vector<Insight> buildInsights(const std::vector<AppUsageSummary>& topApps,
                                     const std::vector<SessionBucket>& buckets,
                                     const std::optional<LongestSession>& longestSession,
                                     const std::vector<WeekdayAverage>& weekdayAverages, double totalSeconds,
                                     double averageDailySeconds) const;

  // Per day, hour and app sums of the roll-up for the snapshot writer.
  std::vector<ScreenTimeSnapshotRollupRow> fetchSnapshotRollupRows(Date startDate, Date endDate);
  // The same rows, read only for the days of the range whose stored usage
  // differs from `known` (compared through the day-level roll-ups, in one
  // read transaction) and for the days in `alwaysRead`. Fails as
  // fetchSnapshotRollupRows does.
  ScreenTimeSnapshotRollupChanges fetchSnapshotRollupChanges(Date startDate, Date endDate,
                                                             const ScreenTimeSnapshotKnownDays& known,
                                                             const std::set<std::string>& alwaysRead);

  // ScreenTimeDataServing
  DashboardCompositeData fetchDashboardComposite(const FilterSnapshot& filters, int topAppsLimit) override;
  ReportScreenData fetchReportCore(const FilterSnapshot& filters, int topAppsLimit, int topCategoriesLimit) override;
  ReviewScreenData fetchReviewData(const FilterSnapshot& filters, int topAppsLimit, int topCategoriesLimit,
                                   int dailyTopN) override;
  TrendScreenData fetchTrendData(const FilterSnapshot& filters, int topN) override;
  CalendarMonthData fetchCalendarMonthData(const FilterSnapshot& filters, int topN) override;
  CalendarDayData fetchCalendarDayData(Date date) override;
  CalendarWeekData fetchCalendarWeekData(Date weekStart) override;
  DetailsScreenData fetchDetailsData(const FilterSnapshot& filters, const std::optional<std::string>& selectedApp,
                                     int sessionLimit) override;
  DetailsAnalyticsData fetchDetailsAnalytics(const FilterSnapshot& filters) override;
  DashboardSummary fetchDashboardSummary(const FilterSnapshot& filters) override;
  std::vector<TrendPoint> fetchTrend(const FilterSnapshot& filters) override;
  std::vector<AppUsageSummary> fetchTopApps(const FilterSnapshot& filters, int limit) override;
  std::vector<CategoryUsageSummary> fetchTopCategories(const FilterSnapshot& filters, int limit) override;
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
  PeriodDelta fetchPeriodComparison(const FilterSnapshot& current, const FilterSnapshot& previous) override;
  std::vector<RawSession> fetchRawSessions(const FilterSnapshot& filters) override;

  // Input statistics belong to input tracking; until it is wired in these
  // throw ScreenTimeDataError::sqlite with "Input statistics are not available".
  std::vector<CursorHeatmapBin> fetchCursorHeatmapBins(Date from, Date to, std::optional<int> screenID,
                                                       const std::optional<std::string>& bundleID) override;
  std::vector<TypedWordRow> fetchTopTypedWords(Date from, Date to, const std::optional<std::string>& bundleID,
                                               int limit) override;
  std::vector<TypedKeyRow> fetchTopKeyCodes(Date from, Date to, int limit) override;
  std::vector<IntensityPoint> fetchTypingIntensity(Date from, Date to, bool hourly) override;
  std::vector<int> fetchInputScreenIDs(Date from, Date to) override;
  std::vector<std::string> fetchInputBundleIDs(Date from, Date to) override;
  std::vector<ClickLocation> fetchClickLocations(Date from, Date to, std::optional<int> screenID,
                                                 const std::optional<std::string>& bundleID, int limit) override;
  std::vector<RawKeystrokeEvent> fetchRawKeystrokeEvents(Date from, Date to, int limit) override;
  std::vector<RawMouseEvent> fetchRawMouseEvents(Date from, Date to, int limit) override;
  void visitRawSessions(const FilterSnapshot& filters, const std::function<void(const RawSession&)>& visit) override;
  void visitRawKeystrokeEvents(Date from, Date to, int limit,
                               const std::function<void(const RawKeystrokeEvent&)>& visit) override;
  void visitRawMouseEvents(Date from, Date to, int limit,
                           const std::function<void(const RawMouseEvent&)>& visit) override;

 private:
  const InputStatisticsSource& inputStatistics() const;
  UsageWhere buildUsageWhere(const FilterSnapshot& filters, const std::string& alias,
                             bool hasCategoryMap, bool applyCategoryFilter, sql::Database& db,
                             bool timeConditions) const;

  std::optional<std::string> m_overridePath;
  std::shared_ptr<CategoryMappingSource> m_categories;
  std::shared_ptr<const InputStatisticsSource> m_inputStatistics;
  std::shared_ptr<const Clock> m_clock;
  std::shared_ptr<const LocalCalendar> m_calendar;
  AppDisplayNameFunction m_displayName;
  OpenSessionSource m_openSession;
};

}  // namespace kelvra
