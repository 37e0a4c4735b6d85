// Series of the screen-time queries: daily totals, focus days and daily apps,
// hourly app usage (from the hourly roll-up or the hour split of raw
// sessions), their dense forms (one entry per calendar day) and the
// snapshot's roll-up rows.
#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "store/internal/screen_time_query_support.h"
#include "store/screen_time_data_error.h"

namespace kelvra {
namespace internal {

std::vector<SQLiteScreenTimeDataService::DailyTotalRow> ScreenTimeQueries::dailyTotals(
    const FilterSnapshot& filters) {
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

std::vector<SQLiteScreenTimeDataService::FocusDayRow> ScreenTimeQueries::focusDayRows(
    const FilterSnapshot& filters) {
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

std::vector<SQLiteScreenTimeDataService::DailyAppRow> ScreenTimeQueries::dailyAppRows(
    const FilterSnapshot& filters) {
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

std::pair<std::string, SQLiteBindings> ScreenTimeQueries::rawSplit(const FilterSnapshot& filters,
                                                                   bool withDay) {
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

std::vector<HourlyAppUsage> ScreenTimeQueries::hourlyAppUsage(const FilterSnapshot& filters) {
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

std::map<Date, std::vector<HourlyAppUsage>> ScreenTimeQueries::dayHourAppUsage(
    const FilterSnapshot& filters) {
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

std::map<int, double> ScreenTimeQueries::secondsPerHour(const std::vector<HourlyAppUsage>& rows) {
  std::map<int, double> perHour;
  for (const auto& row : rows) perHour[row.hour] += row.totalSeconds;
  return perHour;
}

std::vector<SparklinePoint> ScreenTimeQueries::hourlyTrendPoints(const FilterSnapshot& filters) {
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

}  // namespace internal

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

// ---- operations ---------------------------------------------------------------------

std::vector<FocusDay> SQLiteScreenTimeDataService::fetchFocusDays(const FilterSnapshot& filters) {
  const auto rows = withReadConnection("fetchFocusDays(filters:)", !filters.selectedCategories.empty(),
                                       [&](SQLiteConnectionContext& context) {
    return internal::ScreenTimeQueries(*this, context).focusDayRows(filters);
  });
  return fillFocusDays(rows, filters);
}

DashboardSummary SQLiteScreenTimeDataService::fetchDashboardSummary(const FilterSnapshot& filters) {
  return summarizeFocusDays(fetchFocusDays(filters));
}

std::vector<TrendPoint> SQLiteScreenTimeDataService::fetchTrend(const FilterSnapshot& filters) {
  const auto rows = withReadConnection("fetchTrend(filters:)", !filters.selectedCategories.empty(),
                                       [&](SQLiteConnectionContext& context) {
    return internal::ScreenTimeQueries(*this, context).dailyTotals(filters);
  });
  return makeTrendPoints(rows, filters);
}

std::vector<HourlyAppUsage> SQLiteScreenTimeDataService::fetchHourlyAppUsage(Date day) {
  const FilterSnapshot filters =
      internal::dayFilter(m_calendar->startOfDay(day), TimeGranularity::day);
  return withReadConnection(
      "fetchHourlyAppUsage(for:)", false, [&](SQLiteConnectionContext& context) {
        return internal::ScreenTimeQueries(*this, context).hourlyAppUsage(filters);
      });
}

namespace {

constexpr const char* kSnapshotStreams = "stream_type IN ('app_usage', 'web_usage', 'media_usage')";

ScreenTimeSnapshotRollupRow snapshotRollupRow(const sql::Statement& s) {
  return ScreenTimeSnapshotRollupRow{s.columnText(0), static_cast<int>(s.columnInt64(1)),
                                     internal::appNameOrUnknown(s, 2), s.columnDouble(3),
                                     static_cast<int>(s.columnInt64(4))};
}

// The snapshot's rows of the days that `dayCondition` (over `day`, with
// `bindings` after the scope's) selects.
void readSnapshotRollupRows(sql::Database& db, const std::string& scope, const std::string& dayCondition,
                            SQLiteBindings bindings, std::vector<ScreenTimeSnapshotRollupRow>& rows) {
  bindings.insert(bindings.begin(), SQLiteBinding::text(scope));
  SQLiteRunner::queryRows(
      db,
      "SELECT\n    day,\n    hour,\n    app_name,\n    SUM(total_seconds) AS total_seconds,\n"
      "    SUM(session_count) AS session_count\nFROM usage_hourly_app_rollups\nWHERE rollup_scope = ?\n  AND " +
          dayCondition + "\n  AND " + kSnapshotStreams +
          "\nGROUP BY day, hour, app_name\nORDER BY day ASC, hour ASC, total_seconds DESC",
      bindings, [&](const sql::Statement& s) { rows.push_back(snapshotRollupRow(s)); });
}

void readSnapshotRollupRange(sql::Database& db, const std::string& scope, const std::string& fromDay,
                             const std::string& toDay, std::vector<ScreenTimeSnapshotRollupRow>& rows) {
  readSnapshotRollupRows(db, scope, "day >= ?\n  AND day < ?",
                         {SQLiteBinding::text(fromDay), SQLiteBinding::text(toDay)}, rows);
}

}  // namespace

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
    std::vector<ScreenTimeSnapshotRollupRow> rows;
    readSnapshotRollupRange(*context.db, direct ? "direct" : "all", from.substr(0, 10), to.substr(0, 10), rows);
    return rows;
  });
}

ScreenTimeSnapshotRollupChanges SQLiteScreenTimeDataService::fetchSnapshotRollupChanges(
    Date startDate, Date endDate, const ScreenTimeSnapshotKnownDays& known, const std::set<std::string>& alwaysRead) {
  return withReadConnection("fetchSnapshotRollupChanges(startDate:endDate:)", false,
                            [&](SQLiteConnectionContext& context) {
    auto& db = *context.db;
    if (!rollupsReady(db)) {
      throw ScreenTimeDataError::schemaMismatch(context.sourceURL.string(), "Usage hourly rollups are not ready.");
    }
    const Date endDay = m_calendar->startOfDay(endDate);
    const std::string from = formatLocalTimestamp(m_calendar->startOfDay(startDate));
    const std::string to = formatLocalTimestamp(m_calendar->addDays(endDay, 1).value_or(endDay));
    const std::string fromDay = from.substr(0, 10);
    const std::string toDay = to.substr(0, 10);
    // The fingerprints and the rows come from one state of the file.
    sql::Transaction transaction(db, sql::Transaction::Kind::Deferred);
    ScreenTimeSnapshotRollupChanges changes;
    changes.scope = hasDirectObservations(db, from, to) ? "direct" : "all";
    changes.fingerprinted = dailyRollupsReady(db);
    if (!changes.fingerprinted) {
      readSnapshotRollupRange(db, changes.scope, fromDay, toDay, changes.rows);
      return changes;
    }
    SQLiteRunner::queryRows(
        db,
        std::string("SELECT day, COUNT(*), SUM(total_seconds), SUM(session_count)\nFROM usage_daily_app_rollups\n"
                    "WHERE rollup_scope = ?\n  AND day >= ?\n  AND day < ?\n  AND ") +
            kSnapshotStreams + "\nGROUP BY day",
        {SQLiteBinding::text(changes.scope), SQLiteBinding::text(fromDay), SQLiteBinding::text(toDay)},
        [&](const sql::Statement& s) {
          changes.fingerprints[s.columnText(0)] = {s.columnInt64(1), s.columnDouble(2), s.columnInt64(3)};
        });
    std::set<std::string> read;
    for (const auto& day : alwaysRead) {
      if (day >= fromDay && day < toDay) read.insert(day);
    }
    const bool sameScope = known.scope == changes.scope;
    for (const auto& [day, fingerprint] : changes.fingerprints) {
      const auto it = known.days.find(day);
      if (!sameScope || it == known.days.end() || !(it->second == fingerprint)) read.insert(day);
    }
    // Every day read at once when most are (the first build): one statement.
    if (read.size() * 2 > changes.fingerprints.size() + 1) {
      readSnapshotRollupRange(db, changes.scope, fromDay, toDay, changes.rows);
      std::erase_if(changes.rows, [&](const auto& row) { return !read.contains(row.day); });
    } else {
      for (const auto& day : read) {
        readSnapshotRollupRows(db, changes.scope, "day = ?", {SQLiteBinding::text(day)}, changes.rows);
      }
    }
    changes.readDays.assign(read.begin(), read.end());
    transaction.commit();
    return changes;
  });
}

}  // namespace kelvra
