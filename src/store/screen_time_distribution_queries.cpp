// Distributions of the screen-time queries: the weekday-by-hour heat map and
// its apps per cell (168 cells, dense), session lengths, the busiest app per
// weekday and the longest session.
#include <algorithm>
#include <array>
#include <map>

#include "store/internal/screen_time_query_support.h"

namespace kelvra {
namespace internal {

std::vector<HeatmapCell> ScreenTimeQueries::heatmap(const FilterSnapshot& filters) {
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

std::vector<HeatmapCellAppUsage> ScreenTimeQueries::heatmapCellApps(const FilterSnapshot& filters) {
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

std::vector<SessionBucket> ScreenTimeQueries::sessionBuckets(const FilterSnapshot& filters) {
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

std::vector<SessionBucket> ScreenTimeQueries::bucketsOf(std::int64_t sessions,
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

std::vector<WeekdayAverage> ScreenTimeQueries::weekdayAverages(const FilterSnapshot& filters) {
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
std::optional<LongestSession> ScreenTimeQueries::longestSession(const FilterSnapshot& filters) {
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
    // Every ORDER BY term among the columns: with the open session `usage`
    // is a UNION ALL view, which SQLite then reads arm by arm in index order
    // (a sorted merge) instead of sorting the whole range.
    auto [sql, bindings] = raw(
        filters, "SELECT u.app_name, u.duration_seconds, u.start_time, u.id\nFROM usage u\n",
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

}  // namespace internal

// ---- conversions --------------------------------------------------------------------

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

// ---- operations ---------------------------------------------------------------------

std::vector<SessionBucket> SQLiteScreenTimeDataService::fetchSessionBuckets(const FilterSnapshot& filters) {
  return withReadConnection(
      "fetchSessionBuckets(filters:)", !filters.selectedCategories.empty(),
      [&](SQLiteConnectionContext& context) {
        return internal::ScreenTimeQueries(*this, context).sessionBuckets(filters);
      });
}

std::vector<HeatmapCell> SQLiteScreenTimeDataService::fetchHeatmap(const FilterSnapshot& filters) {
  const auto cells =
      withReadConnection("fetchHeatmap(filters:)", !filters.selectedCategories.empty(),
                         [&](SQLiteConnectionContext& context) {
                           return internal::ScreenTimeQueries(*this, context).heatmap(filters);
                         });
  return fillHeatmapGrid(cells);
}

std::vector<HeatmapCellAppUsage> SQLiteScreenTimeDataService::fetchHeatmapCellAppUsage(const FilterSnapshot& filters) {
  return withReadConnection(
      "fetchHeatmapCellAppUsage(filters:)", !filters.selectedCategories.empty(),
      [&](SQLiteConnectionContext& context) {
        return internal::ScreenTimeQueries(*this, context).heatmapCellApps(filters);
      });
}

}  // namespace kelvra
