// Totals and tops of the screen-time queries: usage totals, the top apps and
// categories, session counts, today's summary and the period comparison.
#include <algorithm>
#include <cmath>
#include <set>

#include "store/internal/screen_time_query_support.h"

namespace kelvra {
namespace internal {

template <typename Key>
std::vector<std::pair<Key, std::pair<double, std::int64_t>>> ScreenTimeQueries::largest(
    const std::map<Key, std::pair<double, std::int64_t>>& sums, int limit) {
  std::vector<std::pair<Key, std::pair<double, std::int64_t>>> sorted(sums.begin(), sums.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
  if (sorted.size() > static_cast<std::size_t>(std::max(limit, 0)))
    sorted.resize(static_cast<std::size_t>(std::max(limit, 0)));
  return sorted;
}

UsageStats ScreenTimeQueries::usageStats(const FilterSnapshot& filters, bool includeWebUsage) {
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

std::vector<AppUsageSummary> ScreenTimeQueries::topApps(const FilterSnapshot& filters, int limit) {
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

std::vector<CategoryUsageSummary> ScreenTimeQueries::topCategories(const FilterSnapshot& filters,
                                                                   int limit) {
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

int ScreenTimeQueries::sessionCount(const FilterSnapshot& filters) {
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

}  // namespace internal

// ---- period delta -----------------------------------------------------------------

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

// ---- operations ---------------------------------------------------------------------

std::vector<AppUsageSummary> SQLiteScreenTimeDataService::fetchTopApps(const FilterSnapshot& filters, int limit) {
  if (limit <= 0) return {};
  return withReadConnection(
      "fetchTopApps(filters:limit:)", !filters.selectedCategories.empty(),
      [&](SQLiteConnectionContext& context) {
        return internal::ScreenTimeQueries(*this, context).topApps(filters, limit);
      });
}

std::vector<CategoryUsageSummary> SQLiteScreenTimeDataService::fetchTopCategories(const FilterSnapshot& filters,
                                                                                  int limit) {
  if (limit <= 0) return {};
  return withReadConnection("fetchTopCategories(filters:limit:)", true, [&](SQLiteConnectionContext& context) {
    return internal::ScreenTimeQueries(*this, context).topCategories(filters, limit);
  });
}

TodaySummary SQLiteScreenTimeDataService::fetchTodaySummary() {
  const Date today = m_calendar->startOfDay(m_clock->now());
  const Date yesterday = m_calendar->addDays(today, -1).value_or(today);
  const FilterSnapshot todayFilter = internal::dayFilter(today, TimeGranularity::day);
  const FilterSnapshot yesterdayFilter = internal::dayFilter(yesterday, TimeGranularity::day);
  return withReadConnection("fetchTodaySummary()", false, [&](SQLiteConnectionContext& context) {
    internal::ScreenTimeQueries q(*this, context);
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

PeriodDelta SQLiteScreenTimeDataService::fetchPeriodComparison(const FilterSnapshot& current,
                                                               const FilterSnapshot& previous) {
  const bool categoryMap = !current.selectedCategories.empty() || !previous.selectedCategories.empty();
  return withReadConnection("fetchPeriodComparison(current:previous:)", categoryMap,
                            [&](SQLiteConnectionContext& context) {
    internal::ScreenTimeQueries q(*this, context);
    const auto currentTop = q.topApps(current, internal::kPeriodTopApps);
    const auto previousTop = q.topApps(previous, internal::kPeriodTopApps);
    const auto currentStats = q.usageStats(current, false);
    const auto previousStats = q.usageStats(previous, false);
    return buildPeriodDelta(currentTop, previousTop, static_cast<int>(currentStats.uniqueAppCount),
                            static_cast<int>(previousStats.uniqueAppCount), currentStats.totalSeconds,
                            previousStats.totalSeconds);
  });
}

}  // namespace kelvra
