#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/sqlite_screen_time_data_service.h"

// The statements of one operation of the SQLite screen-time data service,
// shared by its query families. The statement builders, the choice of source
// and the per-operation reads of the session roll-ups are defined in
// screen_time_query_support.cpp; each family defines its own members beside
// its operations:
//   screen_time_totals_queries.cpp        totals, top apps and categories, deltas
//   screen_time_series_queries.cpp        day and hour series and their dense forms
//   screen_time_distribution_queries.cpp  heat map, session lengths, weekday averages
//   screen_time_composite_queries.cpp     the screens' composites and insights
//   screen_time_calendar_queries.cpp      month, week and day of the calendar
//   screen_time_details_queries.cpp       raw sessions, context switches, transitions
namespace kelvra::internal {

inline constexpr const char* kCategoryJoin =
    " LEFT JOIN app_category_map m ON m.app_name = u.app_name ";
// The top apps the period summary and the period delta read.
inline constexpr int kPeriodTopApps = 200;

inline std::string appNameOrUnknown(const sql::Statement& s, int column) {
  return s.isNull(column) ? std::string("Unknown") : s.columnText(column);
}

inline double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

inline int atLeastOne(int value) { return value >= 2 ? value : 1; }

// The filter of one whole local day starting at `day`.
FilterSnapshot dayFilter(Date day, TimeGranularity granularity);

struct UsageStats {
  double totalSeconds = 0;
  std::int64_t sessionCount = 0;
  std::int64_t uniqueAppCount = 0;
};

// The app changes of one sequence of sessions: per day and hour of the
// session switched to, and per pair of apps.
struct SwitchCounts {
  struct DayHour {
    std::string day;
    int hour = 0;
    int count = 0;
  };
  std::vector<DayHour> perDayHour;  // in start order
  std::map<std::pair<std::string, std::string>, int> transitions;
};

// Where the figures of one statement come from (see the store README):
// - hourlySplit: the hourly roll-up, sessions split at hour boundaries; read
//   through its day sums when those are ready. EXPLAIN QUERY PLAN: SEARCH
//   usage_daily_app_rollups (or usage_day_hour_rollups) USING PRIMARY KEY
//   (rollup_scope=? AND day>? AND day<?), a few rows per day and app.
// - wholeSessions: the session roll-ups, every session whole at its start,
//   as the statements over `usage` count it. EXPLAIN QUERY PLAN: SEARCH r
//   USING PRIMARY KEY (direct=? AND day>? AND day<?); the category map, when
//   joined, is looked up per row by its primary key.
// - rows: `usage` itself, row by row.
enum class Source { hourlySplit, wholeSessions, rows };

// How a statement reads the session roll-ups.
struct SessionRead {
  bool byHour = false;              // the hour table, also without conditions on start hours
  bool applyCategoryFilter = true;  // false for the longest session
  bool categoryColumn = false;      // the head reads m.category
};

// The statements of one operation on its connection.
class ScreenTimeQueries {
 public:
  ScreenTimeQueries(const SQLiteScreenTimeDataService& service, SQLiteConnectionContext& context)
      : m_service(service),
        m_db(*context.db),
        m_hasMap(context.hasCategoryMap),
        m_hasOpenSession(context.hasOpenSession),
        m_calendar(service.calendar()) {}

  // ---- statements (screen_time_query_support.cpp) ---------------------------

  template <typename Row, typename Reader>
  std::vector<Row> run(const std::string& sql, const SQLiteBindings& bindings, Reader&& reader) {
    return SQLiteRunner::query<Row>(m_db, sql, bindings, std::forward<Reader>(reader));
  }

  // head + join-or-blank + where + clause + tail, bindings of the clause.
  std::pair<std::string, SQLiteBindings> raw(const FilterSnapshot& filters, const std::string& head,
                                             const std::string& tail, const std::string& where = "\nWHERE ",
                                             bool applyCategoryFilter = true);
  // head + the roll-up conditions + tail; `head` names the table, which is
  // the hourly roll-up or one of its day sums (they share the columns).
  std::pair<std::string, SQLiteBindings> rollup(const FilterSnapshot& filters,
                                                const std::string& head, const std::string& tail,
                                                bool includeWebUsage = true);
  // The session roll-up statement: head ("... FROM"), the table aliased r,
  // the category join when needed, WHERE, the conditions, tail. The hour
  // table serves filters on start hours and statements grouped by them.
  std::pair<std::string, SQLiteBindings> sessions(const FilterSnapshot& filters,
                                                  const std::string& head, const std::string& tail,
                                                  SessionRead read = {});

  // Readiness is asked once per operation.
  bool canUseRollups(const FilterSnapshot& filters);
  bool dailyRollupsReady();
  // Whole sessions of this filter can come from the session roll-ups: they
  // are ready, no session-length bound is set (they keep no single
  // lengths), the range starts and ends at midnight (they key days by the
  // start text) and holds no start text they leave out.
  bool wholeSessionsFromRollups(const FilterSnapshot& filters);
  // The source of a statement with both forms (hourly roll-up or `usage`).
  Source splitOrRows(const FilterSnapshot& filters);
  // The source of a statement over `usage` only.
  Source sessionsOrRows(const FilterSnapshot& filters);
  static bool byStartHour(const FilterSnapshot& filters);
  // The day sums of the hourly roll-up when they are ready: the same sums
  // from a fraction of the rows.
  std::string hourlyDays();

  // The local day of a day-key column; nothing for NULL or an unreadable key.
  std::optional<Date> day(const sql::Statement& s, int column);

  // Whole sessions per start day and hour over all apps. On the hour table
  // the focus days, daily totals, heat map, buckets and longest length of
  // one filter would each walk the same rows; they share this one read.
  struct HourCell {
    std::string day;
    int weekday = 0;
    int hour = 0;
    double seconds = 0;
    std::int64_t sessions = 0;
    std::int64_t focusBlocks = 0;
    std::array<std::int64_t, 5> atLeast{};  // sessions of at least 1, 5, 15, 30 and 60 minutes
    double longest = 0;
  };
  const std::vector<HourCell>& hourCells(const FilterSnapshot& filters);
  // Per day from the hour cells (in day order): seconds and focus blocks.
  std::vector<SQLiteScreenTimeDataService::FocusDayRow> cellDays(const FilterSnapshot& filters);

  // Whole sessions per start day, app and stream type, for the per-app
  // figures of one filter on the hour table (totals, top apps and
  // categories, session count, daily apps, weekday averages), read once.
  struct AppCell {
    std::string day;
    int weekday = 0;
    std::string app;
    bool web = false;
    double seconds = 0;
    std::int64_t sessions = 0;
    std::string category;  // with the category map only
  };
  const std::vector<AppCell>& appCells(const FilterSnapshot& filters);

  // ---- totals and tops (screen_time_totals_queries.cpp) ---------------------

  UsageStats usageStats(const FilterSnapshot& filters, bool includeWebUsage);
  std::vector<AppUsageSummary> topApps(const FilterSnapshot& filters, int limit);
  std::vector<CategoryUsageSummary> topCategories(const FilterSnapshot& filters, int limit);
  int sessionCount(const FilterSnapshot& filters);

  // ---- series (screen_time_series_queries.cpp) ------------------------------

  std::vector<SQLiteScreenTimeDataService::DailyTotalRow> dailyTotals(
      const FilterSnapshot& filters);
  std::vector<SQLiteScreenTimeDataService::FocusDayRow> focusDayRows(const FilterSnapshot& filters);
  std::vector<SQLiteScreenTimeDataService::DailyAppRow> dailyAppRows(const FilterSnapshot& filters);
  std::vector<HourlyAppUsage> hourlyAppUsage(const FilterSnapshot& filters);
  std::map<Date, std::vector<HourlyAppUsage>> dayHourAppUsage(const FilterSnapshot& filters);
  std::map<int, double> secondsPerHour(const std::vector<HourlyAppUsage>& rows);
  std::vector<SparklinePoint> hourlyTrendPoints(const FilterSnapshot& filters);

  // ---- distributions (screen_time_distribution_queries.cpp) -----------------

  std::vector<HeatmapCell> heatmap(const FilterSnapshot& filters);
  std::vector<HeatmapCellAppUsage> heatmapCellApps(const FilterSnapshot& filters);
  std::vector<SessionBucket> sessionBuckets(const FilterSnapshot& filters);
  std::vector<WeekdayAverage> weekdayAverages(const FilterSnapshot& filters);
  std::optional<LongestSession> longestSession(const FilterSnapshot& filters);

  // ---- composites (screen_time_composite_queries.cpp) -----------------------

  // `current`, when given, is usageStats(filters, false) read already.
  PeriodSummary periodSummary(const FilterSnapshot& filters,
                              std::optional<std::vector<AppUsageSummary>> top,
                              std::optional<std::vector<HeatmapCell>> cells,
                              std::optional<UsageStats> current = std::nullopt);

  // ---- details (screen_time_details_queries.cpp) ----------------------------

  std::vector<RawSession> rawSessions(const FilterSnapshot& filters, std::optional<int> limit);
  void forEachRawSession(const FilterSnapshot& filters, std::optional<int> limit,
                         const std::function<void(RawSession&)>& visit);
  std::vector<ContextSwitchPoint> contextSwitches(const FilterSnapshot& filters);
  std::vector<AppTransition> transitions(const FilterSnapshot& filters, int limit);
  DetailsAnalyticsData detailsAnalytics(const FilterSnapshot& filters);

 private:
  // A statement and its bindings as one text, to recognise a repeated read.
  static std::string statementKey(const std::string& sql, const SQLiteBindings& bindings);
  // Sums per name, the largest first (equal sums by name), at most `limit`.
  template <typename Key>
  static std::vector<std::pair<Key, std::pair<double, std::int64_t>>> largest(
      const std::map<Key, std::pair<double, std::int64_t>>& sums, int limit);
  static std::vector<SessionBucket> bucketsOf(std::int64_t sessions,
                                              const std::array<std::int64_t, 5>& atLeast);
  // The recursive hour split of raw sessions, cut at the range end.
  std::pair<std::string, SQLiteBindings> rawSplit(const FilterSnapshot& filters, bool withDay);
  std::optional<SwitchCounts> walkSwitches(const FilterSnapshot& filters);
  std::vector<ContextSwitchPoint> switchPoints(const SwitchCounts& counts);
  // The most frequent first; equal counts by app names.
  static std::vector<AppTransition> topTransitions(const SwitchCounts& counts, int limit);
  // The window statements over `usage`.
  std::vector<ContextSwitchPoint> contextSwitchRows(const FilterSnapshot& filters);
  std::vector<AppTransition> transitionRows(const FilterSnapshot& filters, int limit);

  const SQLiteScreenTimeDataService& m_service;
  sql::Database& m_db;
  bool m_hasMap;
  // `usage` is a view with the open session: an index cannot be named.
  bool m_hasOpenSession;
  const LocalCalendar& m_calendar;
  std::optional<bool> m_hourlyReady;
  std::optional<bool> m_dailyReady;
  std::string m_hourCellsKey;
  std::optional<std::vector<HourCell>> m_hourCells;
  std::string m_appCellsKey;
  std::optional<std::vector<AppCell>> m_appCells;
};

}  // namespace kelvra::internal
