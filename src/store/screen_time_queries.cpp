// The queries of the SQLite screen-time data service: filter translation,
// totals, series, composites, calendar and details. Every statement runs
// through SQLiteRunner on the operation's one read connection.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include "store/screen_time_data_error.h"
#include "store/sqlite_screen_time_data_service.h"
#include "store/text.h"

namespace kelvra {
namespace {

constexpr const char* kCategoryJoin = " LEFT JOIN app_category_map m ON m.app_name = u.app_name ";
constexpr const char* kSessionCategoryJoin =
    " LEFT JOIN app_category_map m ON m.app_name = r.app_name";
constexpr int kPeriodTopApps = 200;

std::string appNameOrUnknown(const sql::Statement& s, int column) {
  return s.isNull(column) ? std::string("Unknown") : s.columnText(column);
}

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

bool endsAtMidnight(const std::string& timestamp) {
  return timestamp.size() == 19 && timestamp.compare(10, 9, "T00:00:00") == 0;
}

std::string placeholders(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += i ? ",?" : "?";
  return text;
}

std::string formatNumber(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, finiteOrZero(value));
  return buffer;
}

// "1h 5m" / "59m"; rounded to whole seconds, halves away from zero.
std::string formatDurationShort(double seconds) {
  seconds = finiteOrZero(seconds);
  const double rounded = std::round(seconds);
  if (!(std::fabs(rounded) < 9.0e15)) return "0m";
  const auto s = static_cast<long long>(rounded);
  const long long m = (s % 3600) / 60;
  if (s < 3600) return std::to_string(m) + "m";
  return std::to_string(s / 3600) + "h " + std::to_string(m) + "m";
}

std::string dayName(int weekday) {
  static const char* names[] = {"Sundays", "Mondays", "Tuesdays", "Wednesdays", "Thursdays", "Fridays", "Saturdays"};
  if (weekday >= 0 && weekday <= 6) return names[weekday];
  return "Day " + std::to_string(weekday);
}

struct UsageStats {
  double totalSeconds = 0;
  std::int64_t sessionCount = 0;
  std::int64_t uniqueAppCount = 0;
};

FilterSnapshot dayFilter(Date day, TimeGranularity granularity) {
  FilterSnapshot filter;
  filter.startDate = day;
  filter.endDate = day;
  filter.granularity = granularity;
  return filter;
}

// Weekday (0 Sunday) of a proleptic Gregorian date as SQLite's strftime('%w')
// counts it: days beyond the end of the month roll over.
int weekdayOf(int year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const long days = era * 146097 + dayOfEra - 719468;  // since 1970-01-01, a Thursday
  return static_cast<int>(((days % 7) + 11) % 7);
}

int digits(const unsigned char* text, int from, int count) {
  int value = 0;
  for (int i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// The time conditions of a filter, checked on a session's start weekday and
// hour exactly as the SQL conditions of usageWhereClause check them.
bool passesTimeConditions(const FilterSnapshot& filters, int weekday, int hour) {
  if (!filters.selectedHeatmapCells.empty() &&
      !filters.selectedHeatmapCells.count(HeatmapCellCoordinate{weekday, hour})) {
    return false;
  }
  if (!filters.timeOfDayRanges.empty() &&
      std::none_of(filters.timeOfDayRanges.begin(), filters.timeOfDayRanges.end(),
                   [&](const TimeOfDayRange& range) { return range.containsHour(hour); })) {
    return false;
  }
  return filters.weekdayFilter.empty() || filters.weekdayFilter.count(weekday) > 0;
}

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
class Queries {
 public:
  Queries(const SQLiteScreenTimeDataService& service, SQLiteConnectionContext& context)
      : m_service(service), m_db(*context.db), m_hasMap(context.hasCategoryMap), m_calendar(service.calendar()) {}

  sql::Database& db() { return m_db; }

  template <typename Row, typename Reader>
  std::vector<Row> run(const std::string& sql, const SQLiteBindings& bindings, Reader&& reader) {
    return SQLiteRunner::query<Row>(m_db, sql, bindings, std::forward<Reader>(reader));
  }

  // head + join-or-blank + where + clause + tail, bindings of the clause.
  std::pair<std::string, SQLiteBindings> raw(const FilterSnapshot& filters, const std::string& head,
                                             const std::string& tail, const std::string& where = "\nWHERE ",
                                             bool applyCategoryFilter = true) {
    auto built = m_service.usageWhereClause(filters, "u", m_hasMap, applyCategoryFilter, m_db);
    std::string sql = head + (built.needsCategoryJoin ? kCategoryJoin : " ") + where + built.clause + tail;
    return {std::move(sql), std::move(built.bindings)};
  }

  // head + the roll-up conditions + tail; `head` names the table, which is
  // the hourly roll-up or one of its day sums (they share the columns).
  std::pair<std::string, SQLiteBindings> rollup(const FilterSnapshot& filters, const std::string& head,
                                                const std::string& tail, bool includeWebUsage = true) {
    auto built = m_service.rollupWhereClause(m_db, filters, includeWebUsage);
    std::string sql = head;
    for (std::size_t i = 0; i < built.conditions.size(); ++i) sql += (i ? " AND " : "") + built.conditions[i];
    return {sql + tail, std::move(built.bindings)};
  }

  // The session roll-up statement: head ("... FROM"), the table aliased r,
  // the category join when needed, WHERE, the conditions, tail. The hour
  // table serves filters on start hours and statements grouped by them.
  std::pair<std::string, SQLiteBindings> sessions(const FilterSnapshot& filters,
                                                  const std::string& head, const std::string& tail,
                                                  SessionRead read = {}) {
    const bool byHour = read.byHour || byStartHour(filters);
    const bool applyCategoryFilter = read.applyCategoryFilter;
    const auto [start, end] = m_service.startTimeBounds(filters);
    std::vector<std::string> conditions;
    SQLiteBindings bindings;
    // The scope rule of the statements over `usage`: with any directly
    // observed session in the range, only those count.
    conditions.push_back(SQLiteScreenTimeDataService::hasDirectObservations(m_db, start, end)
                             ? "r.direct = 1"
                             : "r.direct IN (0, 1)");
    conditions.push_back("r.day >= ?");
    conditions.push_back("r.day < ?");
    bindings.push_back(SQLiteBinding::text(start.substr(0, 10)));
    bindings.push_back(SQLiteBinding::text(end.substr(0, 10)));
    conditions.push_back("r.stream_type IN ('app_usage', 'web_usage', 'media_usage')");
    if (!filters.selectedApps.empty()) {
      conditions.push_back("r.app_name IN (" + placeholders(filters.selectedApps.size()) + ")");
      for (const auto& app : filters.selectedApps) bindings.push_back(SQLiteBinding::text(app));
    }
    if (!filters.selectedHeatmapCells.empty()) {
      std::string terms;
      for (const auto& cell : filters.selectedHeatmapCells) {
        terms += std::string(terms.empty() ? "" : " OR ") + "(r.weekday = ? AND r.hour = ?)";
        bindings.push_back(SQLiteBinding::integer(cell.weekday));
        bindings.push_back(SQLiteBinding::integer(cell.hour));
      }
      conditions.push_back("(" + terms + ")");
    }
    bool join = false;
    if (applyCategoryFilter && !filters.selectedCategories.empty()) {
      if (m_hasMap) {
        conditions.push_back("COALESCE(m.category, 'Uncategorized') IN (" +
                             placeholders(filters.selectedCategories.size()) + ")");
        for (const auto& category : filters.selectedCategories)
          bindings.push_back(SQLiteBinding::text(category));
        join = true;
      } else if (!filters.selectedCategories.count("Uncategorized")) {
        conditions.push_back("1 = 0");
      }
    }
    if (!filters.timeOfDayRanges.empty()) {
      std::string terms;
      for (const auto& range : filters.timeOfDayRanges) {
        terms += std::string(terms.empty() ? "" : " OR ") + "(r.hour >= ? " +
                 (range.endHour >= range.startHour ? "AND" : "OR") + " r.hour < ?)";
        bindings.push_back(SQLiteBinding::integer(range.startHour));
        bindings.push_back(SQLiteBinding::integer(range.endHour));
      }
      conditions.push_back("(" + terms + ")");
    }
    if (!filters.weekdayFilter.empty()) {
      conditions.push_back("r.weekday IN (" + placeholders(filters.weekdayFilter.size()) + ")");
      for (int weekday : filters.weekdayFilter) bindings.push_back(SQLiteBinding::integer(weekday));
    }
    std::string sql = head +
                      (byHour ? " usage_session_hour_rollups r" : " usage_session_day_rollups r") +
                      (join || read.categoryColumn ? kSessionCategoryJoin : "") + "\nWHERE ";
    for (std::size_t i = 0; i < conditions.size(); ++i) sql += (i ? " AND " : "") + conditions[i];
    return {sql + tail, std::move(bindings)};
  }

  // Readiness is asked once per operation.
  bool canUseRollups(const FilterSnapshot& filters) {
    if (!SQLiteScreenTimeDataService::filterAllowsRollups(filters)) return false;
    if (!m_hourlyReady) m_hourlyReady = SQLiteScreenTimeDataService::rollupsReady(m_db);
    return *m_hourlyReady;
  }

  bool dailyRollupsReady() {
    if (!m_dailyReady) m_dailyReady = SQLiteScreenTimeDataService::dailyRollupsReady(m_db);
    return *m_dailyReady;
  }

  // Whole sessions of this filter can come from the session roll-ups: they
  // are ready, no session-length bound is set (they keep no single
  // lengths), the range starts and ends at midnight (they key days by the
  // start text) and holds no start text they leave out.
  bool wholeSessionsFromRollups(const FilterSnapshot& filters) {
    if (filters.minDurationSeconds || filters.maxDurationSeconds || !dailyRollupsReady())
      return false;
    const auto [start, end] = m_service.startTimeBounds(filters);
    if (!endsAtMidnight(start) || !endsAtMidnight(end)) return false;
    return !SQLiteScreenTimeDataService::hasIrregularStarts(m_db, start, end);
  }

  // The source of a statement with both forms (hourly roll-up or `usage`).
  Source splitOrRows(const FilterSnapshot& filters) {
    if (canUseRollups(filters)) return Source::hourlySplit;
    return wholeSessionsFromRollups(filters) ? Source::wholeSessions : Source::rows;
  }

  // The source of a statement over `usage` only.
  Source sessionsOrRows(const FilterSnapshot& filters) {
    return wholeSessionsFromRollups(filters) ? Source::wholeSessions : Source::rows;
  }

  // A statement and its bindings as one text, to recognise a repeated read.
  static std::string statementKey(const std::string& sql, const SQLiteBindings& bindings) {
    std::string key = sql;
    for (const auto& binding : bindings) {
      key += '\x1f';
      std::visit(
          [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>)
              key += value;
            else if constexpr (!std::is_same_v<T, std::nullptr_t>)
              key += std::to_string(value);
          },
          binding.value);
    }
    return key;
  }

  static bool byStartHour(const FilterSnapshot& filters) {
    return !filters.timeOfDayRanges.empty() || !filters.selectedHeatmapCells.empty();
  }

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

  const std::vector<HourCell>& hourCells(const FilterSnapshot& filters) {
    auto [sql, bindings] =
        sessions(filters,
                 "SELECT r.day, r.weekday, r.hour, SUM(r.total_seconds), SUM(r.session_count), "
                 "SUM(r.focus_blocks), SUM(r.from_1m), SUM(r.from_5m), SUM(r.from_15m), "
                 "SUM(r.from_30m), SUM(r.from_60m), MAX(r.longest_seconds)\nFROM",
                 "\nGROUP BY r.day, r.hour\nORDER BY r.day, r.hour", {.byHour = true});
    auto key = statementKey(sql, bindings);
    if (m_hourCells && m_hourCellsKey == key) return *m_hourCells;
    std::vector<HourCell> cells;
    SQLiteRunner::queryRows(m_db, sql, bindings, [&](const sql::Statement& s) {
      HourCell cell;
      cell.day = s.columnText(0);
      cell.weekday = s.columnInt(1);
      cell.hour = s.columnInt(2);
      cell.seconds = s.columnDouble(3);
      cell.sessions = s.columnInt64(4);
      cell.focusBlocks = s.columnInt64(5);
      for (int i = 0; i < 5; ++i) cell.atLeast[static_cast<std::size_t>(i)] = s.columnInt64(6 + i);
      cell.longest = s.columnDouble(11);
      cells.push_back(std::move(cell));
    });
    m_hourCellsKey = std::move(key);
    m_hourCells = std::move(cells);
    return *m_hourCells;
  }

  // Per day from the hour cells (in day order): seconds and focus blocks.
  std::vector<SQLiteScreenTimeDataService::FocusDayRow> cellDays(const FilterSnapshot& filters) {
    std::vector<SQLiteScreenTimeDataService::FocusDayRow> rows;
    std::string current;
    std::optional<Date> date;
    for (const auto& cell : hourCells(filters)) {
      if (cell.day != current) {
        current = cell.day;
        date = m_calendar.parseDayKey(cell.day);
        if (date) rows.push_back({*date, 0.0, 0});
      }
      if (!date) continue;
      rows.back().totalSeconds += cell.seconds;
      rows.back().focusBlocks += static_cast<int>(cell.focusBlocks);
    }
    return rows;
  }

  static std::vector<SessionBucket> bucketsOf(std::int64_t sessions,
                                              const std::array<std::int64_t, 5>& atLeast) {
    static const char* const labels[] = {"<1m",         "1\u20135m",   "5\u201315m",
                                         "15\u201330m", "30\u201360m", "60m+"};
    std::vector<SessionBucket> buckets;
    std::int64_t below = sessions;
    for (std::size_t i = 0; i < 6; ++i) {
      const std::int64_t next = i < 5 ? atLeast[i] : 0;
      if (below - next > 0) {
        SessionBucket bucket;
        bucket.label = labels[i];
        bucket.sessionCount = static_cast<int>(below - next);
        buckets.push_back(std::move(bucket));
      }
      below = next;
    }
    return buckets;
  }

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

  const std::vector<AppCell>& appCells(const FilterSnapshot& filters) {
    auto [sql, bindings] =
        sessions(filters,
                 std::string("SELECT r.day, r.weekday, r.app_name, r.stream_type = 'web_usage', "
                             "SUM(r.total_seconds), SUM(r.session_count)") +
                     (m_hasMap ? ", COALESCE(m.category, 'Uncategorized')" : "") + "\nFROM",
                 "\nGROUP BY r.day, r.app_name, r.stream_type\nORDER BY r.day, r.app_name",
                 {.byHour = true, .categoryColumn = m_hasMap});
    auto key = statementKey(sql, bindings);
    if (m_appCells && m_appCellsKey == key) return *m_appCells;
    std::vector<AppCell> cells;
    SQLiteRunner::queryRows(m_db, sql, bindings, [&](const sql::Statement& s) {
      cells.push_back({s.columnText(0), s.columnInt(1), appNameOrUnknown(s, 2), s.columnInt(3) != 0,
                       s.columnDouble(4), s.columnInt64(5),
                       m_hasMap ? s.columnText(6) : std::string()});
    });
    m_appCellsKey = std::move(key);
    m_appCells = std::move(cells);
    return *m_appCells;
  }

  // Sums per name, the largest first (equal sums by name), at most `limit`.
  template <typename Key>
  static std::vector<std::pair<Key, std::pair<double, std::int64_t>>> largest(
      const std::map<Key, std::pair<double, std::int64_t>>& sums, int limit) {
    std::vector<std::pair<Key, std::pair<double, std::int64_t>>> sorted(sums.begin(), sums.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
    if (sorted.size() > static_cast<std::size_t>(std::max(limit, 0)))
      sorted.resize(static_cast<std::size_t>(std::max(limit, 0)));
    return sorted;
  }

  // ---- totals ---------------------------------------------------------------

  UsageStats usageStats(const FilterSnapshot& filters, bool includeWebUsage) {
    std::pair<std::string, SQLiteBindings> statement;
    switch (splitOrRows(filters)) {
      case Source::hourlySplit:
        statement =
            rollup(filters,
                   std::string("SELECT\n    COALESCE(SUM(total_seconds), 0) AS total_seconds,\n"
                               "    COALESCE(SUM(session_count), 0) AS session_count,\n"
                               "    COUNT(DISTINCT app_name) AS unique_app_count\nFROM ") +
                       hourlyDays() + "\nWHERE ",
                   "", includeWebUsage);
        break;
      case Source::wholeSessions:
        if (byStartHour(filters)) {
          UsageStats stats;
          std::set<std::string> apps;
          for (const auto& cell : appCells(filters)) {
            if (cell.web && !includeWebUsage) continue;
            stats.totalSeconds += cell.seconds;
            stats.sessionCount += cell.sessions;
            apps.insert(cell.app);
          }
          stats.uniqueAppCount = static_cast<std::int64_t>(apps.size());
          return stats;
        }
        statement =
            sessions(filters,
                     "SELECT COALESCE(SUM(r.total_seconds), 0), COALESCE(SUM(r.session_count), 0), "
                     "COUNT(DISTINCT r.app_name)\nFROM",
                     includeWebUsage ? "" : " AND r.stream_type != 'web_usage'");
        break;
      case Source::rows:
        statement = raw(
            filters,
            "SELECT\n    COALESCE(SUM(u.duration_seconds), 0) AS total_seconds,\n"
            "    COUNT(*) AS session_count,\n    COUNT(DISTINCT u.app_name) AS unique_app_count\n"
            "FROM usage u\n",
            includeWebUsage ? "" : " AND u.stream_type != 'web_usage'");
        break;
    }
    auto rows = run<UsageStats>(statement.first, statement.second, [](const sql::Statement& s) {
      return UsageStats{s.columnDouble(0), s.columnInt64(1), s.columnInt64(2)};
    });
    return rows.empty() ? UsageStats{} : rows.front();
  }

  std::vector<AppUsageSummary> topApps(const FilterSnapshot& filters, int limit) {
    std::pair<std::string, SQLiteBindings> statement;
    switch (splitOrRows(filters)) {
      case Source::hourlySplit:
        statement =
            rollup(filters,
                   std::string("SELECT app_name,\n       SUM(total_seconds) AS total_seconds,\n"
                               "       SUM(session_count) AS session_count\nFROM ") +
                       hourlyDays() + "\nWHERE ",
                   "\nGROUP BY app_name\nORDER BY total_seconds DESC\nLIMIT ?", false);
        break;
      case Source::wholeSessions:
        if (byStartHour(filters)) {
          std::map<std::string, std::pair<double, std::int64_t>> sums;
          for (const auto& cell : appCells(filters)) {
            if (cell.web) continue;
            auto& sum = sums[cell.app];
            sum.first += cell.seconds;
            sum.second += cell.sessions;
          }
          std::vector<AppUsageSummary> apps;
          for (const auto& [app, sum] : largest(sums, limit)) {
            apps.push_back({app, sum.first, static_cast<int>(sum.second)});
          }
          return apps;
        }
        statement = sessions(
            filters,
            "SELECT r.app_name, SUM(r.total_seconds) AS total_seconds, SUM(r.session_count)\nFROM",
            " AND r.stream_type != 'web_usage'\nGROUP BY r.app_name\nORDER BY total_seconds DESC\n"
            "LIMIT ?");
        break;
      case Source::rows:
        statement = raw(
            filters,
            "SELECT\n    u.app_name,\n    SUM(u.duration_seconds) AS total_seconds,\n"
            "    COUNT(*) AS session_count\nFROM usage u\n",
            " AND u.stream_type != 'web_usage'\nGROUP BY u.app_name\nORDER BY total_seconds DESC\n"
            "LIMIT ?");
        break;
    }
    statement.second.push_back(SQLiteBinding::integer(limit));
    return run<AppUsageSummary>(statement.first, statement.second, [](const sql::Statement& s) {
      return AppUsageSummary{appNameOrUnknown(s, 0), s.columnDouble(1),
                             static_cast<int>(s.columnInt64(2))};
    });
  }

  std::vector<CategoryUsageSummary> topCategories(const FilterSnapshot& filters, int limit) {
    if (m_hasMap) {
      std::pair<std::string, SQLiteBindings> statement;
      const Source source = sessionsOrRows(filters);
      if (source == Source::wholeSessions && byStartHour(filters)) {
        std::map<std::string, std::pair<double, std::int64_t>> sums;
        for (const auto& cell : appCells(filters)) sums[cell.category].first += cell.seconds;
        std::vector<CategoryUsageSummary> categories;
        for (const auto& [category, sum] : largest(sums, limit))
          categories.push_back({category, sum.first});
        return categories;
      }
      if (source == Source::wholeSessions) {
        statement = sessions(
            filters,
            "SELECT COALESCE(m.category, 'Uncategorized') AS category, SUM(r.total_seconds) AS "
            "total_seconds\nFROM",
            "\nGROUP BY category\nORDER BY total_seconds DESC\nLIMIT ?", {.categoryColumn = true});
      } else {
        auto built = m_service.usageWhereClause(filters, "u", true, true, m_db);
        statement = {
            "SELECT\n    COALESCE(m.category, 'Uncategorized') AS category,\n    "
            "SUM(u.duration_seconds) AS "
            "total_seconds\nFROM usage u\nLEFT JOIN app_category_map m ON m.app_name = "
            "u.app_name\nWHERE " +
                built.clause + "\nGROUP BY category\nORDER BY total_seconds DESC\nLIMIT ?",
            std::move(built.bindings)};
      }
      statement.second.push_back(SQLiteBinding::integer(limit));
      return run<
          CategoryUsageSummary>(statement.first, statement.second, [](const sql::Statement& s) {
        return CategoryUsageSummary{s.isNull(0) ? std::string("Uncategorized") : s.columnText(0), s.columnDouble(1)};
      });
    }
    const auto stats = usageStats(filters, true);
    const bool admitsUncategorized =
        filters.selectedCategories.empty() || filters.selectedCategories.count("Uncategorized");
    if (admitsUncategorized && stats.totalSeconds > 0) return {{"Uncategorized", stats.totalSeconds}};
    return {};
  }

  int sessionCount(const FilterSnapshot& filters) {
    const Source source = sessionsOrRows(filters);
    if (source == Source::wholeSessions && byStartHour(filters)) {
      std::int64_t count = 0;
      for (const auto& cell : appCells(filters)) count += cell.sessions;
      return static_cast<int>(count);
    }
    auto [sql, bindings] = source == Source::wholeSessions
                               ? sessions(filters, "SELECT SUM(r.session_count)\nFROM", "")
                               : raw(filters, "SELECT COUNT(*) FROM usage u\n", "");
    auto rows = run<std::optional<std::int64_t>>(sql, bindings,
                                                 [](const sql::Statement& s) { return s.columnOptionalInt64(0); });
    return rows.empty() || !rows.front() ? 0 : static_cast<int>(*rows.front());
  }

  // ---- series ----------------------------------------------------------------

  std::optional<Date> day(const sql::Statement& s, int column) {
    if (s.isNull(column)) return std::nullopt;
    return m_calendar.parseDayKey(s.columnText(column));
  }

  std::vector<SQLiteScreenTimeDataService::DailyTotalRow> dailyTotals(const FilterSnapshot& filters) {
    std::pair<std::string, SQLiteBindings> statement;
    switch (splitOrRows(filters)) {
      case Source::hourlySplit:
        statement = rollup(
            filters,
            "SELECT day, SUM(total_seconds) AS total_seconds\nFROM " + hourlyDays() + "\nWHERE ",
            "\nGROUP BY day\nORDER BY day");
        break;
      case Source::wholeSessions:
        if (byStartHour(filters)) {
          std::vector<SQLiteScreenTimeDataService::DailyTotalRow> rows;
          for (const auto& day : cellDays(filters)) rows.push_back({day.day, day.totalSeconds});
          return rows;
        }
        statement = sessions(filters, "SELECT r.day, SUM(r.total_seconds)\nFROM",
                             "\nGROUP BY r.day\nORDER BY r.day");
        break;
      case Source::rows:
        statement = raw(filters,
                        "SELECT\n    date(u.start_time) AS day,\n    SUM(u.duration_seconds) AS "
                        "total_seconds\nFROM usage u\n",
                        "\nGROUP BY day\nORDER BY day");
        break;
    }
    std::vector<SQLiteScreenTimeDataService::DailyTotalRow> out;
    SQLiteRunner::queryRows(m_db, statement.first, statement.second, [&](const sql::Statement& s) {
      if (auto d = day(s, 0)) out.push_back({*d, s.columnDouble(1)});
    });
    return out;
  }

  std::vector<SQLiteScreenTimeDataService::FocusDayRow> focusDayRows(const FilterSnapshot& filters) {
    const Source source = sessionsOrRows(filters);
    if (source == Source::wholeSessions && byStartHour(filters)) return cellDays(filters);
    auto [sql, bindings] =
        source == Source::wholeSessions
            ? sessions(filters, "SELECT r.day, SUM(r.total_seconds), SUM(r.focus_blocks)\nFROM",
                       "\nGROUP BY r.day\nORDER BY r.day")
            : raw(filters,
                  "SELECT\n    date(u.start_time) AS day,\n    SUM(u.duration_seconds) AS "
                  "total_seconds,\n"
                  "    SUM(CASE WHEN u.duration_seconds >= 1500 THEN 1 ELSE 0 END) AS "
                  "focus_blocks\n"
                  "FROM usage u\n",
                  "\nGROUP BY day\nORDER BY day");
    std::vector<SQLiteScreenTimeDataService::FocusDayRow> out;
    SQLiteRunner::queryRows(m_db, sql, bindings, [&](const sql::Statement& s) {
      if (auto d = day(s, 0)) out.push_back({*d, s.columnDouble(1), static_cast<int>(s.columnInt64(2))});
    });
    return out;
  }

  std::vector<SQLiteScreenTimeDataService::DailyAppRow> dailyAppRows(const FilterSnapshot& filters) {
    const Source source = sessionsOrRows(filters);
    if (source == Source::wholeSessions && byStartHour(filters)) {
      std::vector<SQLiteScreenTimeDataService::DailyAppRow> rows;
      std::map<std::string, double> apps;  // of the current day
      std::string current;
      const auto flush = [&] {
        const auto date = m_calendar.parseDayKey(current);
        if (!date) return;
        std::vector<std::pair<std::string, double>> sorted(apps.begin(), apps.end());
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        for (auto& [app, seconds] : sorted) rows.push_back({*date, std::move(app), seconds});
      };
      for (const auto& cell : appCells(filters)) {
        if (cell.day != current) {
          if (!current.empty()) flush();
          current = cell.day;
          apps.clear();
        }
        apps[cell.app] += cell.seconds;
      }
      if (!current.empty()) flush();
      return rows;
    }
    auto [sql, bindings] =
        source == Source::wholeSessions
            ? sessions(filters,
                       "SELECT r.day, r.app_name, SUM(r.total_seconds) AS total_seconds\nFROM",
                       "\nGROUP BY r.day, r.app_name\nORDER BY r.day, total_seconds DESC")
            : raw(filters,
                  "SELECT\n    date(u.start_time) AS day,\n    u.app_name,\n"
                  "    SUM(u.duration_seconds) AS total_seconds\nFROM usage u\n",
                  "\nGROUP BY day, u.app_name\nORDER BY day, total_seconds DESC");
    std::vector<SQLiteScreenTimeDataService::DailyAppRow> out;
    SQLiteRunner::queryRows(m_db, sql, bindings, [&](const sql::Statement& s) {
      if (auto d = day(s, 0)) out.push_back({*d, appNameOrUnknown(s, 1), s.columnDouble(2)});
    });
    return out;
  }

  std::vector<HeatmapCell> heatmap(const FilterSnapshot& filters) {
    std::pair<std::string, SQLiteBindings> statement;
    switch (splitOrRows(filters)) {
      case Source::hourlySplit:
        if (dailyRollupsReady() && filters.selectedApps.empty()) {
          // The hourly roll-up summed over apps per day and hour, weekday kept.
          statement = rollup(filters,
                             "SELECT weekday, hour, SUM(total_seconds) AS total_seconds\nFROM "
                             "usage_day_hour_rollups\n"
                             "WHERE ",
                             "\nGROUP BY weekday, hour\nORDER BY weekday, hour");
        } else {
          statement = rollup(
              filters,
              "SELECT\n    CAST(strftime('%w', day) AS INTEGER) AS weekday,\n    hour,\n"
              "    SUM(total_seconds) AS total_seconds\nFROM usage_hourly_app_rollups\nWHERE ",
              "\nGROUP BY weekday, hour\nORDER BY weekday, hour");
        }
        break;
      case Source::wholeSessions: {
        std::map<std::pair<int, int>, double> byCell;
        for (const auto& cell : hourCells(filters))
          byCell[{cell.weekday, cell.hour}] += cell.seconds;
        std::vector<HeatmapCell> cells;
        for (const auto& [key, seconds] : byCell) cells.push_back({key.first, key.second, seconds});
        return cells;
      }
      case Source::rows:
        statement = raw(filters,
                        "SELECT\n    CAST(strftime('%w', u.start_time) AS INTEGER) AS weekday,\n"
                        "    CAST(strftime('%H', u.start_time) AS INTEGER) AS hour,\n"
                        "    SUM(u.duration_seconds) AS total_seconds\nFROM usage u\n",
                        "\nGROUP BY weekday, hour\nORDER BY weekday, hour");
        break;
    }
    return run<HeatmapCell>(statement.first, statement.second, [](const sql::Statement& s) {
      return HeatmapCell{s.columnInt(0), s.columnInt(1), s.columnDouble(2)};
    });
  }

  std::vector<HeatmapCellAppUsage> heatmapCellApps(const FilterSnapshot& filters) {
    auto [sql, bindings] =
        sessionsOrRows(filters) == Source::wholeSessions
            ? sessions(filters,
                       "SELECT r.weekday, r.hour, r.app_name, SUM(r.total_seconds) AS "
                       "total_seconds\nFROM",
                       "\nGROUP BY r.weekday, r.hour, r.app_name\nORDER BY r.weekday, r.hour, "
                       "total_seconds DESC",
                       {.byHour = true})
            : raw(filters,
                  "SELECT\n    CAST(strftime('%w', u.start_time) AS INTEGER) AS weekday,\n"
                  "    CAST(strftime('%H', u.start_time) AS INTEGER) AS hour,\n    u.app_name,\n"
                  "    SUM(u.duration_seconds) AS total_seconds\nFROM usage u\n",
                  "\nGROUP BY weekday, hour, u.app_name\nORDER BY weekday, hour, total_seconds "
                  "DESC");
    return run<HeatmapCellAppUsage>(sql, bindings, [](const sql::Statement& s) {
      return HeatmapCellAppUsage{s.columnInt(0), s.columnInt(1), appNameOrUnknown(s, 2), s.columnDouble(3)};
    });
  }

  // The recursive hour split of raw sessions, cut at the range end.
  std::pair<std::string, SQLiteBindings> rawSplit(const FilterSnapshot& filters, bool withDay) {
    const auto [start, end] = m_service.startTimeBounds(filters);
    auto built = m_service.usageWhereClause(filters, "u", m_hasMap, true, m_db);
    const std::string dayColumn = withDay ? "date(datetime(bucket_start_jd)) AS day,\n" : "";
    const std::string dayKey = withDay ? "day, " : "";
    std::string sql =
        "WITH RECURSIVE split(bucket_start_jd, start_bucket_jd, session_start_jd, session_end_jd, range_start_jd, "
        "range_end_jd, app_name) AS (\n"
        "    SELECT\n"
        "        julianday(strftime('%Y-%m-%d %H:00:00', u.start_time)),\n"
        "        julianday(strftime('%Y-%m-%d %H:00:00', u.start_time)),\n"
        "        julianday(u.start_time),\n"
        "        julianday(u.start_time) + (u.duration_seconds / 86400.0),\n"
        "        julianday(?),\n"
        "        julianday(?),\n"
        "        u.app_name\n"
        "    FROM usage u\n" +
        std::string(built.needsCategoryJoin ? kCategoryJoin : " ") + "\n    WHERE " + built.clause +
        " AND u.duration_seconds > 0\n"
        "    UNION ALL\n"
        "    SELECT bucket_start_jd + (1.0 / 24.0), start_bucket_jd, session_start_jd, session_end_jd, "
        "range_start_jd, range_end_jd, app_name\n"
        "    FROM split\n"
        "    WHERE bucket_start_jd + (1.0 / 24.0) < session_end_jd\n"
        "      AND bucket_start_jd + (1.0 / 24.0) < range_end_jd\n"
        "), portions AS (\n"
        "    SELECT\n        " + dayColumn +
        "        CAST(strftime('%H', datetime(bucket_start_jd)) AS INTEGER) AS hour,\n"
        "        app_name,\n"
        "        MAX(0.0, (MIN(session_end_jd, bucket_start_jd + (1.0 / 24.0), range_end_jd) - "
        "MAX(session_start_jd, bucket_start_jd, range_start_jd)) * 86400.0) AS total_seconds\n"
        "    FROM split\n"
        ")\n"
        "SELECT " + dayKey + "hour, app_name, SUM(total_seconds) AS total_seconds\n"
        "FROM portions\n"
        "WHERE total_seconds > 0.0001\n"
        "GROUP BY " + dayKey + "hour, app_name\n"
        "ORDER BY " + dayKey + "hour, total_seconds DESC";
    SQLiteBindings bindings{SQLiteBinding::text(start), SQLiteBinding::text(end)};
    bindings.insert(bindings.end(), built.bindings.begin(), built.bindings.end());
    return {std::move(sql), std::move(bindings)};
  }

  std::vector<HourlyAppUsage> hourlyAppUsage(const FilterSnapshot& filters) {
    std::pair<std::string, SQLiteBindings> statement;
    if (canUseRollups(filters)) {
      statement = rollup(filters,
                         "SELECT hour, app_name, SUM(total_seconds) AS total_seconds\nFROM usage_hourly_app_rollups\nWHERE ",
                         "\nGROUP BY hour, app_name\nORDER BY hour, total_seconds DESC");
    } else {
      statement = rawSplit(filters, false);
    }
    return run<HourlyAppUsage>(statement.first, statement.second, [](const sql::Statement& s) {
      return HourlyAppUsage{s.columnInt(0), appNameOrUnknown(s, 1), s.columnDouble(2)};
    });
  }

  std::map<Date, std::vector<HourlyAppUsage>> dayHourAppUsage(const FilterSnapshot& filters) {
    std::pair<std::string, SQLiteBindings> statement;
    if (canUseRollups(filters)) {
      statement = rollup(filters,
                         "SELECT day, hour, app_name, SUM(total_seconds) AS total_seconds\n"
                         "FROM usage_hourly_app_rollups\nWHERE ",
                         "\nGROUP BY day, hour, app_name\nORDER BY day, hour, total_seconds DESC");
    } else {
      statement = rawSplit(filters, true);
    }
    std::map<Date, std::vector<HourlyAppUsage>> byDay;
    SQLiteRunner::queryRows(m_db, statement.first, statement.second, [&](const sql::Statement& s) {
      if (auto d = day(s, 0)) byDay[*d].push_back({s.columnInt(1), appNameOrUnknown(s, 2), s.columnDouble(3)});
    });
    return byDay;
  }

  std::map<int, double> secondsPerHour(const std::vector<HourlyAppUsage>& rows) {
    std::map<int, double> perHour;
    for (const auto& row : rows) perHour[row.hour] += row.totalSeconds;
    return perHour;
  }

  std::vector<SparklinePoint> hourlyTrendPoints(const FilterSnapshot& filters) {
    if (filters.granularity != TimeGranularity::day) return {};
    FilterSnapshot dayOnly = filters;
    dayOnly.startDate = dayOnly.endDate = m_calendar.startOfDay(filters.startDate);
    dayOnly.granularity = TimeGranularity::day;
    const auto perHour = secondsPerHour(hourlyAppUsage(dayOnly));
    std::vector<SparklinePoint> points;
    for (int hour = 0; hour < 24; ++hour) {
      const auto date = m_calendar.dateAtHour(dayOnly.startDate, hour);
      if (!date) continue;
      const auto it = perHour.find(hour);
      points.push_back({*date, it == perHour.end() ? 0.0 : it->second});
    }
    return points;
  }

  std::vector<SessionBucket> sessionBuckets(const FilterSnapshot& filters) {
    if (sessionsOrRows(filters) == Source::wholeSessions) {
      std::int64_t sessionCount = 0;
      std::array<std::int64_t, 5> atLeast{};
      if (byStartHour(filters)) {
        for (const auto& cell : hourCells(filters)) {
          sessionCount += cell.sessions;
          for (std::size_t i = 0; i < 5; ++i) atLeast[i] += cell.atLeast[i];
        }
      } else {
        auto [sql, bindings] =
            sessions(filters,
                     "SELECT SUM(r.session_count), SUM(r.from_1m), SUM(r.from_5m), "
                     "SUM(r.from_15m), SUM(r.from_30m), SUM(r.from_60m)\nFROM",
                     "");
        SQLiteRunner::queryRows(m_db, sql, bindings, [&](const sql::Statement& s) {
          sessionCount = s.columnInt64(0);
          for (int i = 0; i < 5; ++i) atLeast[static_cast<std::size_t>(i)] = s.columnInt64(i + 1);
        });
      }
      return bucketsOf(sessionCount, atLeast);
    }
    auto [sql, bindings] = raw(filters,
                               "SELECT\n    CASE\n        WHEN u.duration_seconds < 60 THEN '<1m'\n"
                               "        WHEN u.duration_seconds < 300 THEN '1\u20135m'\n"
                               "        WHEN u.duration_seconds < 900 THEN '5\u201315m'\n"
                               "        WHEN u.duration_seconds < 1800 THEN '15\u201330m'\n"
                               "        WHEN u.duration_seconds < 3600 THEN '30\u201360m'\n"
                               "        ELSE '60m+'\n    END AS bucket,\n    COUNT(*) AS sessions,\n    CASE\n"
                               "        WHEN u.duration_seconds < 60 THEN 0\n        WHEN u.duration_seconds < 300 THEN 1\n"
                               "        WHEN u.duration_seconds < 900 THEN 2\n        WHEN u.duration_seconds < 1800 THEN 3\n"
                               "        WHEN u.duration_seconds < 3600 THEN 4\n        ELSE 5\n    END AS sort_order\n"
                               "FROM usage u\n",
                               "\nGROUP BY bucket, sort_order\nORDER BY sort_order");
    return run<SessionBucket>(sql, bindings, [](const sql::Statement& s) {
      SessionBucket bucket;
      bucket.label = appNameOrUnknown(s, 0);
      bucket.sessionCount = static_cast<int>(s.columnInt64(1));
      return bucket;
    });
  }

  std::vector<WeekdayAverage> weekdayAverages(const FilterSnapshot& filters) {
    const Source source = sessionsOrRows(filters);
    if (source == Source::wholeSessions && byStartHour(filters)) {
      struct Sum {
        double seconds = 0;
        std::int64_t days = 0;
        std::string lastDay;
      };
      std::map<std::pair<int, std::string>, Sum> sums;  // weekday, app
      for (const auto& cell : appCells(filters)) {
        auto& sum = sums[{cell.weekday, cell.app}];
        sum.seconds += cell.seconds;
        if (sum.lastDay != cell.day) {  // cells come in day order
          sum.lastDay = cell.day;
          ++sum.days;
        }
      }
      std::map<int, std::pair<std::string, const Sum*>> top;  // the first app with the most seconds
      for (const auto& [key, sum] : sums) {
        auto it = top.find(key.first);
        if (it == top.end() || sum.seconds > it->second.second->seconds)
          top[key.first] = {key.second, &sum};
      }
      std::vector<WeekdayAverage> averages;
      for (const auto& [weekday, best] : top) {
        averages.push_back({weekday,
                            best.second->days < 1
                                ? 0.0
                                : best.second->seconds / static_cast<double>(best.second->days),
                            best.first});
      }
      return averages;
    }
    auto [sql, bindings] =
        source == Source::wholeSessions
            ? sessions(filters,
                       "SELECT weekday, app_name, total_seconds, day_count FROM (\n"
                       "    SELECT r.weekday AS weekday, r.app_name AS app_name, "
                       "SUM(r.total_seconds) AS total_seconds,\n"
                       "        COUNT(DISTINCT r.day) AS day_count,\n"
                       "        ROW_NUMBER() OVER (PARTITION BY r.weekday ORDER BY "
                       "SUM(r.total_seconds) DESC) AS rn\n"
                       "    FROM",
                       "\n    GROUP BY r.weekday, r.app_name\n) t\nWHERE rn = 1\nORDER BY weekday")
            : raw(filters,
                  "SELECT weekday, app_name, total_seconds, day_count FROM (\n    SELECT\n"
                  "        CAST(strftime('%w', u.start_time) AS INTEGER) AS weekday,\n        "
                  "u.app_name,\n"
                  "        SUM(u.duration_seconds) AS total_seconds,\n"
                  "        COUNT(DISTINCT date(u.start_time)) AS day_count,\n"
                  "        ROW_NUMBER() OVER (PARTITION BY CAST(strftime('%w', u.start_time) AS "
                  "INTEGER) ORDER BY "
                  "SUM(u.duration_seconds) DESC) AS rn\n    FROM usage u\n    ",
                  "\n    GROUP BY weekday, u.app_name\n) t\nWHERE rn = 1\nORDER BY weekday",
                  "\n    WHERE ");
    return run<WeekdayAverage>(sql, bindings, [](const sql::Statement& s) {
      const auto days = s.columnInt64(3);
      return WeekdayAverage{s.columnInt(0), days < 1 ? 0.0 : s.columnDouble(2) / static_cast<double>(days),
                            appNameOrUnknown(s, 1)};
    });
  }

  // The longest session ignores the category filter. From the session
  // roll-ups it is found in two steps: the longest length of the range, then
  // the earliest matching row of that length (EXPLAIN QUERY PLAN: SEARCH u
  // USING INDEX idx_usage_duration_start_time (duration_seconds=? AND
  // start_time>? AND start_time<?), no sort).
  std::optional<LongestSession> longestSession(const FilterSnapshot& filters) {
    auto reader = [&](const sql::Statement& s) {
      auto start = s.isNull(2) ? std::nullopt : m_calendar.parseTimestamp(s.columnText(2));
      // The distant past stands for an unreadable start.
      return LongestSession{appNameOrUnknown(s, 0), s.columnDouble(1), start.value_or(dateFromSeconds(-62135769600.0))};
    };
    if (sessionsOrRows(filters) == Source::wholeSessions) {
      std::optional<double> longest;
      if (byStartHour(filters) && filters.selectedCategories.empty()) {
        for (const auto& cell : hourCells(filters))
          longest = std::max(longest.value_or(cell.longest), cell.longest);
      } else {
        auto [maxSql, maxBindings] = sessions(filters, "SELECT MAX(r.longest_seconds)\nFROM", "",
                                              {.applyCategoryFilter = false});
        SQLiteRunner::queryRows(m_db, maxSql, maxBindings, [&](const sql::Statement& s) {
          longest = s.columnOptionalDouble(0);
        });
      }
      if (!longest) return std::nullopt;
      auto [sql, bindings] = raw(
          filters, "SELECT u.app_name, u.duration_seconds, u.start_time\nFROM usage u\n",
          " AND u.duration_seconds = ?\nORDER BY u.start_time, u.id\nLIMIT 1", "\nWHERE ", false);
      bindings.push_back(SQLiteBinding::real(*longest));
      auto rows = run<LongestSession>(sql, bindings, reader);
      if (!rows.empty()) return rows.front();
      // The row went between the two statements: ask `usage` itself.
    }
    auto [sql, bindings] =
        raw(filters, "SELECT u.app_name, u.duration_seconds, u.start_time\nFROM usage u\n",
            "\nORDER BY u.duration_seconds DESC\nLIMIT 1", "\nWHERE ", false);
    auto rows = run<LongestSession>(sql, bindings, reader);
    if (rows.empty()) return std::nullopt;
    return rows.front();
  }

  std::vector<RawSession> rawSessions(const FilterSnapshot& filters, std::optional<int> limit) {
    std::vector<RawSession> sessions;
    forEachRawSession(filters, limit, [&](RawSession& session) { sessions.push_back(std::move(session)); });
    return sessions;
  }

  void forEachRawSession(const FilterSnapshot& filters, std::optional<int> limit,
                         const std::function<void(RawSession&)>& visit) {
    auto [sql, bindings] = raw(filters, "SELECT\n    u.app_name,\n    u.start_time,\n    u.duration_seconds\nFROM usage u\n",
                               limit ? "\nORDER BY u.start_time ASC\nLIMIT ?" : "\nORDER BY u.start_time ASC");
    if (limit) bindings.push_back(SQLiteBinding::integer(std::max(0, *limit)));
    SQLiteRunner::queryRows(m_db, sql, bindings, [&](const sql::Statement& s) {
      const auto start = s.isNull(1) ? std::nullopt : m_calendar.parseTimestamp(s.columnText(1));
      if (!start) return;  // unreadable start times are dropped
      RawSession session;
      session.appName = appNameOrUnknown(s, 0);
      session.durationSeconds = s.isNull(2) ? 0.0 : s.columnDouble(2);
      session.startTime = *start;
      session.endTime = *start + std::chrono::duration_cast<Date::duration>(
                                     std::chrono::duration<double>(finiteOrZero(session.durationSeconds)));
      visit(session);
    });
  }

  // Context switches and transitions follow the filtered sessions in start
  // order. With the day-level roll-ups in place that sequence is read once,
  // and the start-hour and weekday conditions are checked on each start text
  // here rather than by strftime() on every row in SQLite; sessions that
  // start in the same second come in app-name order.
  // A range with directly observed sessions reads them from the partial
  // index alone (EXPLAIN QUERY PLAN: SEARCH u USING COVERING INDEX
  // idx_usage_direct_start_app (start_time>? AND start_time<?)); one without
  // reads idx_usage_start_time and sorts only sessions of equal start. A
  // range holding a start text that is not canonical is left to the window
  // statements over `usage`.
  std::optional<SwitchCounts> walkSwitches(const FilterSnapshot& filters) {
    if (!dailyRollupsReady()) return std::nullopt;
    const auto [start, end] = m_service.startTimeBounds(filters);
    if (SQLiteScreenTimeDataService::hasIrregularStarts(m_db, start, end)) return std::nullopt;
    const bool timeConditions = !filters.selectedHeatmapCells.empty() ||
                                !filters.timeOfDayRanges.empty() || !filters.weekdayFilter.empty();
    auto built = m_service.usageWhereClauseWithoutTimeConditions(filters, "u", m_hasMap, m_db);
    // The partial index serves exactly the statements of the direct scope.
    const bool direct =
        built.clause.find("u.metadata_hash = 'direct_observation'") != std::string::npos;
    const std::string sql = std::string("SELECT u.start_time, u.app_name\nFROM usage u") +
                            (direct ? " INDEXED BY idx_usage_direct_start_app" : "") +
                            (built.needsCategoryJoin ? kCategoryJoin : " ") + "\nWHERE " +
                            built.clause + "\nORDER BY u.start_time, u.app_name";
    const auto& bindings = built.bindings;

    SwitchCounts counts;
    std::vector<std::string> names;       // by id
    std::vector<int> recent;              // ids, the most recently seen first
    std::vector<std::vector<int>> pairs;  // [from][to]
    const auto idOf = [&](std::string_view name) {
      // A handful of apps alternate; a most-recent-first scan beats hashing.
      for (std::size_t i = 0; i < recent.size(); ++i) {
        if (names[static_cast<std::size_t>(recent[i])] == name) {
          std::rotate(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(i),
                      recent.begin() + static_cast<std::ptrdiff_t>(i) + 1);
          return recent.front();
        }
      }
      names.emplace_back(name);
      pairs.resize(names.size());
      recent.insert(recent.begin(), static_cast<int>(names.size()) - 1);
      return recent.front();
    };
    int previous = -1;
    std::string day;
    int weekday = 0;
    // Every column call takes the connection's mutex; holding it once for
    // the walk makes those re-entries cheap.
    sqlite3_mutex* mutex = sqlite3_db_mutex(m_db.handle());
    sqlite3_mutex_enter(mutex);
    struct Leave {
      sqlite3_mutex* mutex;
      ~Leave() { sqlite3_mutex_leave(mutex); }
    } leave{mutex};
    SQLiteRunner::queryRows(m_db, sql, bindings, [&](const sql::Statement& s) {
      const auto* text = sqlite3_column_text(s.handle(), 0);
      const int hour = digits(text, 11, 2);
      if (day.compare(0, std::string::npos, reinterpret_cast<const char*>(text), 10) != 0) {
        day.assign(reinterpret_cast<const char*>(text), 10);
        weekday = weekdayOf(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
      }
      if (timeConditions && !passesTimeConditions(filters, weekday, hour)) return;
      const auto* app = reinterpret_cast<const char*>(sqlite3_column_text(s.handle(), 1));
      if (!app) {  // LAG compares with NULL: no switch to it, none from it
        previous = -1;
        return;
      }
      const int current = idOf(
          std::string_view(app, static_cast<std::size_t>(sqlite3_column_bytes(s.handle(), 1))));
      if (previous >= 0 && current != previous) {
        auto& cells = counts.perDayHour;
        if (cells.empty() || cells.back().hour != hour || cells.back().day != day)
          cells.push_back({day, hour, 0});
        ++cells.back().count;
        auto& row = pairs[static_cast<std::size_t>(previous)];
        if (row.size() <= static_cast<std::size_t>(current)) row.resize(names.size());
        ++row[static_cast<std::size_t>(current)];
      }
      previous = current;
    });
    for (std::size_t from = 0; from < pairs.size(); ++from) {
      for (std::size_t to = 0; to < pairs[from].size(); ++to) {
        if (pairs[from][to] > 0) counts.transitions[{names[from], names[to]}] = pairs[from][to];
      }
    }
    return counts;
  }

  std::vector<ContextSwitchPoint> switchPoints(const SwitchCounts& counts) {
    std::vector<ContextSwitchPoint> points;
    std::string parsedDay;
    std::optional<Date> date;
    for (const auto& cell : counts.perDayHour) {
      if (cell.day != parsedDay) {
        parsedDay = cell.day;
        date = m_calendar.parseDayKey(cell.day);
      }
      if (date) points.push_back({*date, cell.hour, cell.count});
    }
    return points;
  }

  // The most frequent first; equal counts by app names.
  static std::vector<AppTransition> topTransitions(const SwitchCounts& counts, int limit) {
    std::vector<AppTransition> transitions;
    for (const auto& [apps, count] : counts.transitions)
      transitions.push_back({apps.first, apps.second, count});
    std::stable_sort(
        transitions.begin(), transitions.end(),
        [](const AppTransition& a, const AppTransition& b) { return a.count > b.count; });
    if (transitions.size() > static_cast<std::size_t>(std::max(limit, 0))) {
      transitions.resize(static_cast<std::size_t>(std::max(limit, 0)));
    }
    return transitions;
  }

  std::vector<ContextSwitchPoint> contextSwitches(const FilterSnapshot& filters) {
    if (auto counts = walkSwitches(filters)) return switchPoints(*counts);
    return contextSwitchRows(filters);
  }

  std::vector<AppTransition> transitions(const FilterSnapshot& filters, int limit) {
    if (auto counts = walkSwitches(filters)) return topTransitions(*counts, limit);
    return transitionRows(filters, limit);
  }

  DetailsAnalyticsData detailsAnalytics(const FilterSnapshot& filters) {
    DetailsAnalyticsData data;
    if (auto counts = walkSwitches(filters)) {
      data.contextSwitches = switchPoints(*counts);
      data.transitions = topTransitions(*counts, 10);
    } else {
      data.contextSwitches = contextSwitchRows(filters);
      data.transitions = transitionRows(filters, 10);
    }
    return data;
  }

  // The window statements over `usage`.
  std::vector<ContextSwitchPoint> contextSwitchRows(const FilterSnapshot& filters) {
    auto [sql, bindings] = raw(filters,
                               "SELECT day, hour, COUNT(*) AS switch_count FROM (\n    SELECT\n"
                               "        date(u.start_time) AS day,\n"
                               "        CAST(strftime('%H', u.start_time) AS INTEGER) AS hour,\n        u.app_name,\n"
                               "        LAG(u.app_name) OVER (ORDER BY u.start_time) AS prev_app\n    FROM usage u\n    ",
                               "\n) t\nWHERE prev_app IS NOT NULL AND app_name != prev_app\nGROUP BY day, hour\n"
                               "ORDER BY day, hour",
                               "\n    WHERE ");
    std::vector<ContextSwitchPoint> points;
    SQLiteRunner::queryRows(m_db, sql, bindings, [&](const sql::Statement& s) {
      if (auto d = day(s, 0)) points.push_back({*d, s.columnInt(1), static_cast<int>(s.columnInt64(2))});
    });
    return points;
  }

  std::vector<AppTransition> transitionRows(const FilterSnapshot& filters, int limit) {
    auto [sql, bindings] = raw(filters,
                               "SELECT prev_app, app_name, COUNT(*) AS transition_count FROM (\n    SELECT\n"
                               "        u.app_name,\n        LAG(u.app_name) OVER (ORDER BY u.start_time) AS prev_app\n"
                               "    FROM usage u\n    ",
                               "\n) t\nWHERE prev_app IS NOT NULL AND app_name != prev_app\nGROUP BY prev_app, app_name\n"
                               "ORDER BY transition_count DESC\nLIMIT ?",
                               "\n    WHERE ");
    bindings.push_back(SQLiteBinding::integer(limit));
    return run<AppTransition>(sql, bindings, [](const sql::Statement& s) {
      return AppTransition{appNameOrUnknown(s, 0), appNameOrUnknown(s, 1), static_cast<int>(s.columnInt64(2))};
    });
  }

  // `current`, when given, is usageStats(filters, false) read already.
  PeriodSummary periodSummary(const FilterSnapshot& filters,
                              std::optional<std::vector<AppUsageSummary>> top,
                              std::optional<std::vector<HeatmapCell>> cells,
                              std::optional<UsageStats> current = std::nullopt) {
    if (!top) top = topApps(filters, kPeriodTopApps);
    if (!current) current = usageStats(filters, false);
    const auto previous = usageStats(m_service.previousPeriodFilters(filters), false);
    if (!cells) cells = heatmap(filters);
    std::map<int, double> perHour;
    for (const auto& cell : *cells) perHour[cell.hour] += cell.totalSeconds;
    int peakHour = 0;
    double peakSeconds = 0;
    bool found = false;
    for (const auto& [hour, seconds] : perHour) {
      if (!found || seconds > peakSeconds) {
        peakHour = hour;
        peakSeconds = seconds;
        found = true;
      }
    }
    PeriodSummary summary;
    summary.granularity = filters.granularity;
    summary.totalSeconds = current->totalSeconds;
    summary.appsUsedCount = static_cast<int>(current->uniqueAppCount);
    summary.previousTotalSeconds = previous.totalSeconds;
    summary.peakHour = peakHour;
    summary.peakHourSeconds = peakSeconds;
    summary.topAppName = top->empty() ? "None" : top->front().appName;
    summary.topAppSeconds = top->empty() ? 0.0 : top->front().totalSeconds;
    return summary;
  }

  // The day sums of the hourly roll-up when they are ready: the same sums
  // from a fraction of the rows.
  std::string hourlyDays() {
    return dailyRollupsReady() ? "usage_daily_app_rollups" : "usage_hourly_app_rollups";
  }

 private:
  const SQLiteScreenTimeDataService& m_service;
  sql::Database& m_db;
  bool m_hasMap;
  const LocalCalendar& m_calendar;
  std::optional<bool> m_hourlyReady;
  std::optional<bool> m_dailyReady;
  std::string m_hourCellsKey;
  std::optional<std::vector<HourCell>> m_hourCells;
  std::string m_appCellsKey;
  std::optional<std::vector<AppCell>> m_appCells;
};

int atLeastOne(int value) { return value >= 2 ? value : 1; }

std::vector<TrendPoint> hourlyTrend(const LocalCalendar& calendar, Date dayStart,
                                    const std::vector<HourlyAppUsage>& rows) {
  std::map<int, double> perHour;
  for (const auto& row : rows) perHour[row.hour] += row.totalSeconds;
  std::vector<TrendPoint> points;
  for (int hour = 0; hour < 24; ++hour) {
    const auto date = calendar.dateAtHour(dayStart, hour);
    if (!date) continue;
    TrendPoint point;
    point.date = *date;
    const auto it = perHour.find(hour);
    point.totalSeconds = it == perHour.end() ? 0.0 : it->second;
    points.push_back(point);
  }
  return points;
}

}  // namespace

// ---- filter translation ----------------------------------------------------------

SQLiteScreenTimeDataService::RollupWhere SQLiteScreenTimeDataService::rollupWhereClause(
    sql::Database& db, const FilterSnapshot& filters, bool includeWebUsage) const {
  const auto [start, end] = startTimeBounds(filters);
  const bool direct = hasDirectObservations(db, start, end);
  RollupWhere where;
  where.conditions = {"rollup_scope = ?", "day >= ?", "day < ?"};
  where.bindings = {SQLiteBinding::text(direct ? "direct" : "all"), SQLiteBinding::text(start.substr(0, 10)),
                    SQLiteBinding::text(end.substr(0, 10))};
  where.conditions.push_back(includeWebUsage ? "stream_type IN ('app_usage', 'web_usage', 'media_usage')"
                                             : "stream_type != 'web_usage'");
  if (!filters.selectedApps.empty()) {  // a std::set is already in ascending order
    where.conditions.push_back("app_name IN (" + placeholders(filters.selectedApps.size()) + ")");
    for (const auto& app : filters.selectedApps) where.bindings.push_back(SQLiteBinding::text(app));
  }
  return where;
}

SQLiteScreenTimeDataService::UsageWhere SQLiteScreenTimeDataService::usageWhereClause(
    const FilterSnapshot& filters, const std::string& alias, bool hasCategoryMap, bool applyCategoryFilter,
    sql::Database& db) const {
  return buildUsageWhere(filters, alias, hasCategoryMap, applyCategoryFilter, db, true);
}

SQLiteScreenTimeDataService::UsageWhere
SQLiteScreenTimeDataService::usageWhereClauseWithoutTimeConditions(const FilterSnapshot& filters,
                                                                   const std::string& alias,
                                                                   bool hasCategoryMap,
                                                                   sql::Database& db) const {
  return buildUsageWhere(filters, alias, hasCategoryMap, true, db, false);
}

SQLiteScreenTimeDataService::UsageWhere SQLiteScreenTimeDataService::buildUsageWhere(
    const FilterSnapshot& filters, const std::string& alias, bool hasCategoryMap,
    bool applyCategoryFilter, sql::Database& db, bool timeConditions) const {
  const std::string a = alias + ".";
  std::vector<std::string> conditions;
  UsageWhere where;
  conditions.push_back(a + "stream_type IN ('app_usage', 'web_usage', 'media_usage')");
  const auto [start, end] = startTimeBounds(filters);
  conditions.push_back(a + "start_time >= ?");
  conditions.push_back(a + "start_time < ?");
  where.bindings = {SQLiteBinding::text(start), SQLiteBinding::text(end)};
  if (hasDirectObservations(db, start, end)) conditions.push_back(a + "metadata_hash = 'direct_observation'");

  if (!filters.selectedApps.empty()) {
    conditions.push_back(a + "app_name IN (" + placeholders(filters.selectedApps.size()) + ")");
    for (const auto& app : filters.selectedApps) where.bindings.push_back(SQLiteBinding::text(app));
  }
  if (timeConditions && !filters.selectedHeatmapCells.empty()) {
    std::string terms;
    for (const auto& cell : filters.selectedHeatmapCells) {  // sorted by weekday, then hour
      if (!terms.empty()) terms += " OR ";
      terms += "(CAST(strftime('%w', " + a + "start_time) AS INTEGER) = ? AND CAST(strftime('%H', " + a +
               "start_time) AS INTEGER) = ?)";
      where.bindings.push_back(SQLiteBinding::integer(cell.weekday));
      where.bindings.push_back(SQLiteBinding::integer(cell.hour));
    }
    conditions.push_back("(" + terms + ")");
  }
  if (applyCategoryFilter && !filters.selectedCategories.empty()) {
    if (hasCategoryMap) {
      conditions.push_back("COALESCE(m.category, 'Uncategorized') IN (" +
                           placeholders(filters.selectedCategories.size()) + ")");
      for (const auto& category : filters.selectedCategories) where.bindings.push_back(SQLiteBinding::text(category));
      where.needsCategoryJoin = true;
    } else if (!filters.selectedCategories.count("Uncategorized")) {
      conditions.push_back("1 = 0");
    }
  }
  if (timeConditions && !filters.timeOfDayRanges.empty()) {
    const std::string h = "CAST(strftime('%H', " + a + "start_time) AS INTEGER)";
    std::string terms;
    for (const auto& range : filters.timeOfDayRanges) {
      if (!terms.empty()) terms += " OR ";
      terms += "(" + h + " >= ? " + (range.endHour >= range.startHour ? "AND" : "OR") + " " + h + " < ?)";
      where.bindings.push_back(SQLiteBinding::integer(range.startHour));
      where.bindings.push_back(SQLiteBinding::integer(range.endHour));
    }
    conditions.push_back("(" + terms + ")");
  }
  if (timeConditions && !filters.weekdayFilter.empty()) {
    conditions.push_back("CAST(strftime('%w', " + a + "start_time) AS INTEGER) IN (" +
                         placeholders(filters.weekdayFilter.size()) + ")");
    for (int weekday : filters.weekdayFilter) where.bindings.push_back(SQLiteBinding::integer(weekday));
  }
  if (filters.minDurationSeconds) {
    conditions.push_back(a + "duration_seconds >= ?");
    where.bindings.push_back(SQLiteBinding::real(*filters.minDurationSeconds));
  }
  if (filters.maxDurationSeconds) {
    conditions.push_back(a + "duration_seconds <= ?");
    where.bindings.push_back(SQLiteBinding::real(*filters.maxDurationSeconds));
  }
  for (std::size_t i = 0; i < conditions.size(); ++i) where.clause += (i ? " AND " : "") + conditions[i];
  return where;
}

// ---- conversions --------------------------------------------------------------------

std::vector<TrendPoint> SQLiteScreenTimeDataService::makeTrendPoints(const std::vector<DailyTotalRow>& rows,
                                                                     const FilterSnapshot& filters) const {
  std::map<Date, double> byDay;
  for (const auto& row : rows) byDay[row.day] = row.totalSeconds;
  std::vector<TrendPoint> points;
  const Date end = m_calendar->startOfDay(filters.endDate);
  for (std::optional<Date> d = m_calendar->startOfDay(filters.startDate); d && *d <= end;
       d = m_calendar->addDays(*d, 1)) {
    TrendPoint point;
    point.date = *d;
    const auto it = byDay.find(*d);
    point.totalSeconds = it == byDay.end() ? 0.0 : it->second;
    points.push_back(point);
  }
  return points;
}

std::vector<FocusDay> SQLiteScreenTimeDataService::fillFocusDays(const std::vector<FocusDayRow>& rows,
                                                                 const FilterSnapshot& filters) const {
  std::map<Date, FocusDayRow> byDay;
  for (const auto& row : rows) byDay[row.day] = row;
  std::vector<FocusDay> days;
  const Date end = m_calendar->startOfDay(filters.endDate);
  for (std::optional<Date> d = m_calendar->startOfDay(filters.startDate); d && *d <= end;
       d = m_calendar->addDays(*d, 1)) {
    const auto it = byDay.find(*d);
    days.push_back(it == byDay.end() ? FocusDay{*d, 0, 0.0}
                                     : FocusDay{*d, it->second.focusBlocks, it->second.totalSeconds});
  }
  return days;
}

DashboardSummary SQLiteScreenTimeDataService::summarizeFocusDays(const std::vector<FocusDay>& days) {
  DashboardSummary summary;
  if (days.empty()) return summary;
  for (const auto& day : days) {
    summary.totalSeconds += day.totalSeconds;
    summary.focusBlocks += day.focusBlocks;
  }
  summary.averageDailySeconds = summary.totalSeconds / static_cast<double>(days.size());
  return summary;
}

std::vector<HeatmapCell> SQLiteScreenTimeDataService::fillHeatmapGrid(const std::vector<HeatmapCell>& cells) {
  // Two rows for one pair (an unreadable start time reads as Sunday 0:00)
  // are added together.
  std::map<std::pair<int, int>, double> byCell;
  for (const auto& cell : cells) byCell[{cell.weekday, cell.hour}] += cell.totalSeconds;
  std::vector<HeatmapCell> grid;
  grid.reserve(168);
  for (int weekday = 0; weekday < 7; ++weekday) {
    for (int hour = 0; hour < 24; ++hour) {
      const auto it = byCell.find({weekday, hour});
      grid.push_back({weekday, hour, it == byCell.end() ? 0.0 : it->second});
    }
  }
  return grid;
}

std::vector<DailyAppBreakdown> SQLiteScreenTimeDataService::dailyTopAppBreakdown(const std::vector<DailyAppRow>& rows,
                                                                                 const FilterSnapshot& filters,
                                                                                 int topN) const {
  const Date first = m_calendar->startOfDay(filters.startDate);
  const Date last = m_calendar->startOfDay(filters.endDate);
  if (first > last) return {};
  std::unordered_map<std::string, double> totals;
  for (const auto& row : rows) totals[row.appName] += row.totalSeconds;
  std::vector<std::pair<std::string, double>> ranked(totals.begin(), totals.end());
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  if (ranked.size() > static_cast<std::size_t>(std::max(topN, 0))) ranked.resize(static_cast<std::size_t>(std::max(topN, 0)));
  std::set<std::string> top;
  for (const auto& [app, seconds] : ranked) top.insert(app);

  std::map<Date, std::map<std::string, double>> perDay;
  bool anyOther = false;
  for (const auto& row : rows) {
    const bool inTop = top.count(row.appName) > 0;
    anyOther = anyOther || !inTop;
    perDay[row.day][inTop ? row.appName : std::string("Other")] += row.totalSeconds;
  }
  std::vector<std::string> columns(top.begin(), top.end());  // ascending by name
  if (anyOther) columns.push_back("Other");

  std::vector<DailyAppBreakdown> breakdown;
  for (std::optional<Date> d = first; d && *d <= last; d = m_calendar->addDays(*d, 1)) {
    const auto dayIt = perDay.find(*d);
    for (const auto& column : columns) {
      DailyAppBreakdown record;
      record.date = *d;
      record.appName = column;
      if (dayIt != perDay.end()) {
        const auto it = dayIt->second.find(column);
        if (it != dayIt->second.end()) record.totalSeconds = it->second;
      }
      breakdown.push_back(std::move(record));
    }
  }
  return breakdown;
}

FilterSnapshot SQLiteScreenTimeDataService::previousPeriodFilters(const FilterSnapshot& filters) const {
  const Date start = m_calendar->startOfDay(filters.startDate);
  const Date newEnd = m_calendar->addDays(start, -1).value_or(start);
  int back = 0;
  switch (filters.granularity) {
    case TimeGranularity::day: back = 0; break;
    case TimeGranularity::week: back = -6; break;
    case TimeGranularity::month: back = -29; break;
    case TimeGranularity::year: back = -364; break;
  }
  FilterSnapshot previous = filters;
  previous.endDate = newEnd;
  previous.startDate = m_calendar->addDays(newEnd, back).value_or(newEnd);
  return previous;
}

std::optional<FilterSnapshot> SQLiteScreenTimeDataService::precedingSpanFilters(const FilterSnapshot& filters) const {
  const int days = m_calendar->daysBetween(filters.startDate, filters.endDate).value_or(7);
  const auto newEnd = m_calendar->addDays(filters.startDate, -1);
  if (!newEnd) return std::nullopt;
  const auto newStart = m_calendar->addDays(*newEnd, -days);
  if (!newStart) return std::nullopt;
  FilterSnapshot preceding = filters;
  preceding.startDate = *newStart;
  preceding.endDate = *newEnd;
  return preceding;
}

PeriodDelta SQLiteScreenTimeDataService::buildPeriodDelta(const std::vector<AppUsageSummary>& currentTop,
                                                          const std::vector<AppUsageSummary>& previousTop,
                                                          int currentAppsUsed, int previousAppsUsed,
                                                          double currentTotal, double previousTotal) {
  PeriodDelta delta;
  delta.currentTotalSeconds = currentTotal;
  delta.previousTotalSeconds = previousTotal;
  if (previousTotal > 0) {
    delta.percentChange = (currentTotal - previousTotal) / previousTotal * 100.0;
  } else {
    delta.percentChange = currentTotal > 0 ? 100.0 : 0.0;
  }
  delta.currentAppsUsed = currentAppsUsed;
  delta.previousAppsUsed = previousAppsUsed;
  std::map<std::string, AppDelta> byApp;
  for (const auto& app : currentTop) byApp[app.appName] = {app.appName, app.totalSeconds, 0.0};
  for (const auto& app : previousTop) {
    auto& entry = byApp[app.appName];
    entry.appName = app.appName;
    entry.previousSeconds = app.totalSeconds;
  }
  for (auto& [name, entry] : byApp) delta.appDeltas.push_back(entry);
  std::stable_sort(delta.appDeltas.begin(), delta.appDeltas.end(), [](const AppDelta& a, const AppDelta& b) {
    return std::fabs(a.currentSeconds - a.previousSeconds) > std::fabs(b.currentSeconds - b.previousSeconds);
  });
  if (delta.appDeltas.size() > 20) delta.appDeltas.resize(20);
  return delta;
}

namespace {

// The insights in the order they are built, and the symbol each one carries.
enum InsightKind {
  totalTimeInsight,
  dailyAverageInsight,
  topAppInsight,
  appCountInsight,
  longestSessionInsight,
  sessionLengthInsight,
  busiestDayInsight,
  lightestDayInsight,
};
constexpr std::array<const char*, 8> kInsightSymbols{
    "clock.fill",                   // totalTimeInsight
    "chart.line.downtrend.xyaxis",  // dailyAverageInsight
    "star.fill",                    // topAppInsight
    "square.grid.3x3.fill",         // appCountInsight
    "timer",                        // longestSessionInsight
    "chart.bar.fill",               // sessionLengthInsight
    "calendar",                     // busiestDayInsight
    "moon.fill",                    // lightestDayInsight
};

}  // namespace

std::vector<std::string> SQLiteScreenTimeDataService::insightSymbolNames() {
  return {kInsightSymbols.begin(), kInsightSymbols.end()};
}

std::vector<Insight> SQLiteScreenTimeDataService::buildInsights(const std::vector<AppUsageSummary>& topApps,
                                                                const std::vector<SessionBucket>& buckets,
                                                                const std::optional<LongestSession>& longestSession,
                                                                const std::vector<WeekdayAverage>& weekdayAverages,
                                                                double totalSeconds, double averageDailySeconds) const {
  std::vector<Insight> insights;
  auto add = [&](InsightKind kind, std::string text, InsightSentiment sentiment) {
    Insight insight;
    insight.icon = kInsightSymbols[kind];
    insight.text = std::move(text);
    insight.sentiment = sentiment;
    insights.push_back(std::move(insight));
  };
  totalSeconds = finiteOrZero(totalSeconds);
  const double averageHours = finiteOrZero(averageDailySeconds) / 3600.0;
  add(totalTimeInsight,
      "Total screen time: " + formatNumber("%.1f", totalSeconds / 3600.0) +
          "h across the selected period",
      InsightSentiment::neutral);
  add(dailyAverageInsight, "Your daily average is " + formatNumber("%.1f", averageHours) + "h",
      averageHours < 4.0   ? InsightSentiment::positive
      : averageHours > 6.0 ? InsightSentiment::negative
                           : InsightSentiment::neutral);
  if (!topApps.empty()) {
    const double share = totalSeconds > 0 ? finiteOrZero(topApps.front().totalSeconds) / totalSeconds * 100.0 : 0.0;
    add(topAppInsight,
        m_displayName(topApps.front().appName) + " accounts for " + formatNumber("%.0f", share) +
            "% of your screen time",
        InsightSentiment::neutral);
  }
  const std::string count = topApps.size() >= 5 ? "5+" : std::to_string(topApps.size());
  add(appCountInsight, "You used " + count + " different apps", InsightSentiment::neutral);
  if (longestSession) {
    const double seconds = finiteOrZero(longestSession->durationSeconds);
    add(longestSessionInsight,
        "Longest session: " + formatDurationShort(seconds) + " in " +
            m_displayName(longestSession->appName),
        seconds > 7200 ? InsightSentiment::negative : InsightSentiment::neutral);
  }
  if (!buckets.empty()) {
    const SessionBucket* most = &buckets.front();
    for (const auto& bucket : buckets) {
      if (bucket.sessionCount > most->sessionCount) most = &bucket;
    }
    add(sessionLengthInsight,
        "Most sessions are " + most->label + " long (" + std::to_string(most->sessionCount) +
            " sessions)",
        InsightSentiment::neutral);
  }
  if (!weekdayAverages.empty()) {
    const WeekdayAverage* busiest = &weekdayAverages.front();
    const WeekdayAverage* lightest = &weekdayAverages.front();
    for (const auto& average : weekdayAverages) {
      if (average.averageSeconds > busiest->averageSeconds) busiest = &average;
      if (average.averageSeconds < lightest->averageSeconds) lightest = &average;
    }
    add(busiestDayInsight,
        dayName(busiest->weekday) + " are your busiest \u2014 " +
            formatNumber("%.1f", busiest->averageSeconds / 3600.0) + "h avg, mostly " +
            m_displayName(busiest->topApp),
        InsightSentiment::neutral);
    if (weekdayAverages.size() >= 2) {
      add(lightestDayInsight,
          dayName(lightest->weekday) + " are your lightest \u2014 " +
              formatNumber("%.1f", lightest->averageSeconds / 3600.0) + "h avg",
          InsightSentiment::positive);
    }
  }
  return insights;
}

// ---- operations ---------------------------------------------------------------------

DashboardCompositeData SQLiteScreenTimeDataService::fetchDashboardComposite(const FilterSnapshot& filters,
                                                                            int topAppsLimit) {
  const int n = atLeastOne(topAppsLimit);
  return withReadConnection("fetchDashboardComposite(filters:topAppsLimit:)", !filters.selectedCategories.empty(),
                            [&](SQLiteConnectionContext& context) {
    Queries q(*this, context);
    DashboardCompositeData data;
    data.summary = summarizeFocusDays(fillFocusDays(q.focusDayRows(filters), filters));
    // The current totals and the current 200 top apps serve the period
    // summary, the delta and (as their first n) the top apps: one statement
    // each instead of two or three.
    const auto preceding = precedingSpanFilters(filters);
    std::optional<std::vector<AppUsageSummary>> currentTop;
    if (preceding) currentTop = q.topApps(filters, kPeriodTopApps);
    if (currentTop && n <= kPeriodTopApps) {
      data.topApps.assign(currentTop->begin(),
                          currentTop->begin() + std::min<std::ptrdiff_t>(n, currentTop->size()));
    } else {
      data.topApps = q.topApps(filters, n);
    }
    const auto cells = q.heatmap(filters);
    const auto current = q.usageStats(filters, false);
    data.periodSummary = q.periodSummary(filters, data.topApps, cells, current);
    for (const auto& point : makeTrendPoints(q.dailyTotals(filters), filters)) {
      data.sparklinePoints.push_back({point.date, point.totalSeconds});
    }
    data.hourlyTrendPoints = q.hourlyTrendPoints(filters);
    data.heatmapCells = fillHeatmapGrid(cells);
    for (const auto& cell : data.heatmapCells) data.heatmapMax = std::max(data.heatmapMax, cell.totalSeconds);
    data.longestSession = q.longestSession(filters);
    const auto buckets = q.sessionBuckets(filters);
    const auto averages = q.weekdayAverages(filters);
    data.insights = buildInsights(data.topApps, buckets, data.longestSession, averages, data.summary.totalSeconds,
                                  data.summary.averageDailySeconds);
    if (preceding) {
      const auto previousTop = q.topApps(*preceding, kPeriodTopApps);
      const auto previous = q.usageStats(*preceding, false);
      data.periodDelta = buildPeriodDelta(
          *currentTop, previousTop, static_cast<int>(current.uniqueAppCount),
          static_cast<int>(previous.uniqueAppCount), current.totalSeconds, previous.totalSeconds);
    }
    return data;
  });
}

ReportScreenData SQLiteScreenTimeDataService::fetchReportCore(const FilterSnapshot& filters, int topAppsLimit,
                                                              int topCategoriesLimit) {
  const int apps = atLeastOne(topAppsLimit);
  const int categories = atLeastOne(topCategoriesLimit);
  return withReadConnection("fetchReportCore(filters:topAppsLimit:topCategoriesLimit:)", true,
                            [&](SQLiteConnectionContext& context) {
    Queries q(*this, context);
    ReportScreenData data;
    data.topApps = q.topApps(filters, apps);
    data.topCategories = q.topCategories(filters, categories);
    data.trendPoints = makeTrendPoints(q.dailyTotals(filters), filters);
    data.periodSummary = q.periodSummary(filters, data.topApps, std::nullopt);
    data.weekdayAverages = q.weekdayAverages(filters);
    return data;
  });
}

ReviewScreenData SQLiteScreenTimeDataService::fetchReviewData(const FilterSnapshot& filters, int topAppsLimit,
                                                              int topCategoriesLimit, int dailyTopN) {
  const int apps = atLeastOne(topAppsLimit);
  const int categories = atLeastOne(topCategoriesLimit);
  const int topN = atLeastOne(dailyTopN);
  return withReadConnection("fetchReviewData(filters:topAppsLimit:topCategoriesLimit:dailyTopN:)", true,
                            [&](SQLiteConnectionContext& context) {
    Queries q(*this, context);
    ReviewScreenData data;
    data.topApps = q.topApps(filters, apps);
    data.topCategories = q.topCategories(filters, categories);
    data.trendPoints = makeTrendPoints(q.dailyTotals(filters), filters);
    data.heatmapCells = q.heatmap(filters);
    data.periodSummary = q.periodSummary(filters, data.topApps, data.heatmapCells);
    data.dailyBreakdown = dailyTopAppBreakdown(q.dailyAppRows(filters), filters, topN);
    return data;
  });
}

TrendScreenData SQLiteScreenTimeDataService::fetchTrendData(const FilterSnapshot& filters, int topN) {
  const int n = atLeastOne(topN);
  return withReadConnection("fetchTrendData(filters:topN:)", !filters.selectedCategories.empty(),
                            [&](SQLiteConnectionContext& context) {
    Queries q(*this, context);
    TrendScreenData data;
    if (filters.granularity != TimeGranularity::day) {
      data.trend = makeTrendPoints(q.dailyTotals(filters), filters);
      data.dailyBreakdown = dailyTopAppBreakdown(q.dailyAppRows(filters), filters, n);
      return data;
    }
    data.hourlyAppData = q.hourlyAppUsage(filters);
    const Date dayStart = m_calendar->startOfDay(filters.startDate);
    data.trend = hourlyTrend(*m_calendar, dayStart, data.hourlyAppData);
    for (const auto& row : data.hourlyAppData) {
      const auto date = m_calendar->dateAtHour(dayStart, row.hour);
      if (!date) continue;
      DailyAppBreakdown record;
      record.date = *date;
      record.appName = row.appName;
      record.totalSeconds = row.totalSeconds;
      data.dailyBreakdown.push_back(std::move(record));
    }
    return data;
  });
}

CalendarMonthData SQLiteScreenTimeDataService::fetchCalendarMonthData(const FilterSnapshot& filters, int topN) {
  const int n = atLeastOne(topN);
  return withReadConnection("fetchCalendarMonthData(filters:topN:)", !filters.selectedCategories.empty(),
                            [&](SQLiteConnectionContext& context) {
    Queries q(*this, context);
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
  FilterSnapshot filters = dayFilter(first, TimeGranularity::week);
  filters.endDate = last;
  return withReadConnection("fetchCalendarWeekData(weekStart:)", false, [&](SQLiteConnectionContext& context) {
    Queries q(*this, context);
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
  const FilterSnapshot filters = dayFilter(m_calendar->startOfDay(date), TimeGranularity::day);
  return withReadConnection("fetchCalendarDayData(date:)", false, [&](SQLiteConnectionContext& context) {
    Queries q(*this, context);
    CalendarDayData data;
    data.hourlyData = q.hourlyAppUsage(filters);
    data.sessions = q.rawSessions(filters, std::nullopt);
    return data;
  });
}

DetailsScreenData SQLiteScreenTimeDataService::fetchDetailsData(const FilterSnapshot& filters,
                                                                const std::optional<std::string>& selectedApp,
                                                                int sessionLimit) {
  std::optional<std::string> app;
  if (selectedApp) {
    auto trimmed = trimWhitespaceAndNewlines(*selectedApp);
    if (!trimmed.empty()) app = std::move(trimmed);
  }
  const int limit = atLeastOne(sessionLimit);
  FilterSnapshot effective = filters;
  if (app) effective.selectedApps = {*app};
  return withReadConnection("fetchDetailsData(filters:selectedApp:sessionLimit:)", !filters.selectedCategories.empty(),
                            [&](SQLiteConnectionContext& context) {
    Queries q(*this, context);
    DetailsScreenData data;
    data.sessions = q.rawSessions(effective, limit);
    data.totalSessionCount = q.sessionCount(effective);
    const auto stats = q.usageStats(effective, true);
    data.totalSeconds = stats.totalSeconds;
    data.uniqueAppCount = static_cast<int>(stats.uniqueAppCount);
    data.appFilterOptions = q.topApps(filters, 50);
    return data;
  });
}

DetailsAnalyticsData SQLiteScreenTimeDataService::fetchDetailsAnalytics(const FilterSnapshot& filters) {
  return withReadConnection("fetchDetailsAnalytics(filters:)", !filters.selectedCategories.empty(),
                            [&](SQLiteConnectionContext& context) {
                              return Queries(*this, context).detailsAnalytics(filters);
                            });
}

std::vector<FocusDay> SQLiteScreenTimeDataService::fetchFocusDays(const FilterSnapshot& filters) {
  const auto rows = withReadConnection("fetchFocusDays(filters:)", !filters.selectedCategories.empty(),
                                       [&](SQLiteConnectionContext& context) {
    return Queries(*this, context).focusDayRows(filters);
  });
  return fillFocusDays(rows, filters);
}

DashboardSummary SQLiteScreenTimeDataService::fetchDashboardSummary(const FilterSnapshot& filters) {
  return summarizeFocusDays(fetchFocusDays(filters));
}

std::vector<TrendPoint> SQLiteScreenTimeDataService::fetchTrend(const FilterSnapshot& filters) {
  const auto rows = withReadConnection("fetchTrend(filters:)", !filters.selectedCategories.empty(),
                                       [&](SQLiteConnectionContext& context) {
    return Queries(*this, context).dailyTotals(filters);
  });
  return makeTrendPoints(rows, filters);
}

std::vector<AppUsageSummary> SQLiteScreenTimeDataService::fetchTopApps(const FilterSnapshot& filters, int limit) {
  if (limit <= 0) return {};
  return withReadConnection("fetchTopApps(filters:limit:)", !filters.selectedCategories.empty(),
                            [&](SQLiteConnectionContext& context) { return Queries(*this, context).topApps(filters, limit); });
}

std::vector<CategoryUsageSummary> SQLiteScreenTimeDataService::fetchTopCategories(const FilterSnapshot& filters,
                                                                                  int limit) {
  if (limit <= 0) return {};
  return withReadConnection("fetchTopCategories(filters:limit:)", true, [&](SQLiteConnectionContext& context) {
    return Queries(*this, context).topCategories(filters, limit);
  });
}

std::vector<SessionBucket> SQLiteScreenTimeDataService::fetchSessionBuckets(const FilterSnapshot& filters) {
  return withReadConnection("fetchSessionBuckets(filters:)", !filters.selectedCategories.empty(),
                            [&](SQLiteConnectionContext& context) { return Queries(*this, context).sessionBuckets(filters); });
}

std::vector<HeatmapCell> SQLiteScreenTimeDataService::fetchHeatmap(const FilterSnapshot& filters) {
  const auto cells = withReadConnection("fetchHeatmap(filters:)", !filters.selectedCategories.empty(),
                                        [&](SQLiteConnectionContext& context) { return Queries(*this, context).heatmap(filters); });
  return fillHeatmapGrid(cells);
}

std::vector<HeatmapCellAppUsage> SQLiteScreenTimeDataService::fetchHeatmapCellAppUsage(const FilterSnapshot& filters) {
  return withReadConnection("fetchHeatmapCellAppUsage(filters:)", !filters.selectedCategories.empty(),
                            [&](SQLiteConnectionContext& context) { return Queries(*this, context).heatmapCellApps(filters); });
}

std::vector<HourlyAppUsage> SQLiteScreenTimeDataService::fetchHourlyAppUsage(Date day) {
  const FilterSnapshot filters = dayFilter(m_calendar->startOfDay(day), TimeGranularity::day);
  return withReadConnection("fetchHourlyAppUsage(for:)", false,
                            [&](SQLiteConnectionContext& context) { return Queries(*this, context).hourlyAppUsage(filters); });
}

TodaySummary SQLiteScreenTimeDataService::fetchTodaySummary() {
  const Date today = m_calendar->startOfDay(m_clock->now());
  const Date yesterday = m_calendar->addDays(today, -1).value_or(today);
  const FilterSnapshot todayFilter = dayFilter(today, TimeGranularity::day);
  const FilterSnapshot yesterdayFilter = dayFilter(yesterday, TimeGranularity::day);
  return withReadConnection("fetchTodaySummary()", false, [&](SQLiteConnectionContext& context) {
    Queries q(*this, context);
    TodaySummary summary;
    const auto todayStats = q.usageStats(todayFilter, false);
    summary.yesterdayTotalSeconds = q.usageStats(yesterdayFilter, false).totalSeconds;
    summary.topAppName = "None";
    if (todayStats.sessionCount <= 0 || !(todayStats.totalSeconds > 0)) return summary;
    summary.todayTotalSeconds = todayStats.totalSeconds;
    summary.appsUsedCount = static_cast<int>(todayStats.uniqueAppCount);
    const auto top = q.topApps(todayFilter, 1);
    if (!top.empty()) {
      summary.topAppName = top.front().appName;
      summary.topAppSeconds = top.front().totalSeconds;
    }
    bool found = false;
    for (const auto& [hour, seconds] : q.secondsPerHour(q.hourlyAppUsage(todayFilter))) {
      if (!found || seconds > summary.peakHourSeconds) {
        summary.peakHour = hour;
        summary.peakHourSeconds = seconds;
        found = true;
      }
    }
    return summary;
  });
}

std::vector<ContextSwitchPoint> SQLiteScreenTimeDataService::fetchContextSwitchRate(const FilterSnapshot& filters) {
  return withReadConnection("fetchContextSwitchRate(filters:)", !filters.selectedCategories.empty(),
                            [&](SQLiteConnectionContext& context) { return Queries(*this, context).contextSwitches(filters); });
}

std::vector<AppTransition> SQLiteScreenTimeDataService::fetchAppTransitions(const FilterSnapshot& filters, int limit) {
  if (limit <= 0) return {};
  return withReadConnection("fetchAppTransitions(filters:limit:)", !filters.selectedCategories.empty(),
                            [&](SQLiteConnectionContext& context) { return Queries(*this, context).transitions(filters, limit); });
}

PeriodDelta SQLiteScreenTimeDataService::fetchPeriodComparison(const FilterSnapshot& current,
                                                               const FilterSnapshot& previous) {
  const bool categoryMap = !current.selectedCategories.empty() || !previous.selectedCategories.empty();
  return withReadConnection("fetchPeriodComparison(current:previous:)", categoryMap,
                            [&](SQLiteConnectionContext& context) {
    Queries q(*this, context);
    const auto currentTop = q.topApps(current, kPeriodTopApps);
    const auto previousTop = q.topApps(previous, kPeriodTopApps);
    const auto currentStats = q.usageStats(current, false);
    const auto previousStats = q.usageStats(previous, false);
    return buildPeriodDelta(currentTop, previousTop, static_cast<int>(currentStats.uniqueAppCount),
                            static_cast<int>(previousStats.uniqueAppCount), currentStats.totalSeconds,
                            previousStats.totalSeconds);
  });
}

std::vector<RawSession> SQLiteScreenTimeDataService::fetchRawSessions(const FilterSnapshot& filters) {
  return withReadConnection("fetchRawSessions(filters:)", !filters.selectedCategories.empty(),
                            [&](SQLiteConnectionContext& context) {
    return Queries(*this, context).rawSessions(filters, std::nullopt);
  });
}

void SQLiteScreenTimeDataService::visitRawSessions(const FilterSnapshot& filters,
                                                   const std::function<void(const RawSession&)>& visit) {
  withReadConnection("visitRawSessions(filters:)", !filters.selectedCategories.empty(),
                     [&](SQLiteConnectionContext& context) {
    Queries(*this, context).forEachRawSession(filters, std::nullopt, [&](RawSession& session) { visit(session); });
  });
}

std::vector<ScreenTimeSnapshotRollupRow> SQLiteScreenTimeDataService::fetchSnapshotRollupRows(Date startDate,
                                                                                             Date endDate) {
  return withReadConnection("fetchSnapshotRollupRows(startDate:endDate:)", false,
                            [&](SQLiteConnectionContext& context) {
    if (!rollupsReady(*context.db)) {
      throw ScreenTimeDataError::schemaMismatch(context.sourceURL.string(), "Usage hourly rollups are not ready.");
    }
    const Date endDay = m_calendar->startOfDay(endDate);
    const std::string from = formatLocalTimestamp(m_calendar->startOfDay(startDate));
    const std::string to = formatLocalTimestamp(m_calendar->addDays(endDay, 1).value_or(endDay));
    const bool direct = hasDirectObservations(*context.db, from, to);
    return SQLiteRunner::query<ScreenTimeSnapshotRollupRow>(
        *context.db,
        "SELECT\n    day,\n    hour,\n    app_name,\n    SUM(total_seconds) AS total_seconds,\n"
        "    SUM(session_count) AS session_count\nFROM usage_hourly_app_rollups\nWHERE rollup_scope = ?\n"
        "  AND day >= ?\n  AND day < ?\n  AND stream_type IN ('app_usage', 'web_usage', 'media_usage')\n"
        "GROUP BY day, hour, app_name\nORDER BY day ASC, hour ASC, total_seconds DESC",
        {SQLiteBinding::text(direct ? "direct" : "all"), SQLiteBinding::text(from.substr(0, 10)),
         SQLiteBinding::text(to.substr(0, 10))},
        [](const sql::Statement& s) {
          return ScreenTimeSnapshotRollupRow{s.columnText(0), static_cast<int>(s.columnInt64(1)),
                                             appNameOrUnknown(s, 2), s.columnDouble(3),
                                             static_cast<int>(s.columnInt64(4))};
        });
  });
}

}  // namespace kelvra
