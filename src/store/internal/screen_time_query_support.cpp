// The statements the screen-time query families share: the filter
// translation into SQL conditions, the statement builders over `usage` and
// the roll-ups, the choice of source, the per-operation reads of the session
// roll-ups, and the previous and preceding periods of a filter.
#include "store/internal/screen_time_query_support.h"

#include <type_traits>
#include <variant>

namespace kelvra {
namespace {

constexpr const char* kSessionCategoryJoin =
    " LEFT JOIN app_category_map m ON m.app_name = r.app_name";

bool endsAtMidnight(const std::string& timestamp) {
  return timestamp.size() == 19 && timestamp.compare(10, 9, "T00:00:00") == 0;
}

std::string placeholders(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += i ? ",?" : "?";
  return text;
}

}  // namespace

namespace internal {

FilterSnapshot dayFilter(Date day, TimeGranularity granularity) {
  FilterSnapshot filter;
  filter.startDate = day;
  filter.endDate = day;
  filter.granularity = granularity;
  return filter;
}

std::pair<std::string, SQLiteBindings> ScreenTimeQueries::raw(const FilterSnapshot& filters,
                                                              const std::string& head,
                                                              const std::string& tail,
                                                              const std::string& where,
                                                              bool applyCategoryFilter) {
  auto built = m_service.usageWhereClause(filters, "u", m_hasMap, applyCategoryFilter, m_db);
  std::string sql =
      head + (built.needsCategoryJoin ? kCategoryJoin : " ") + where + built.clause + tail;
  return {std::move(sql), std::move(built.bindings)};
}

std::pair<std::string, SQLiteBindings> ScreenTimeQueries::rollup(const FilterSnapshot& filters,
                                                                 const std::string& head,
                                                                 const std::string& tail,
                                                                 bool includeWebUsage) {
  auto built = m_service.rollupWhereClause(m_db, filters, includeWebUsage);
  std::string sql = head;
  for (std::size_t i = 0; i < built.conditions.size(); ++i) sql += (i ? " AND " : "") + built.conditions[i];
  return {sql + tail, std::move(built.bindings)};
}

std::pair<std::string, SQLiteBindings> ScreenTimeQueries::sessions(const FilterSnapshot& filters,
                                                                   const std::string& head,
                                                                   const std::string& tail,
                                                                   SessionRead read) {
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

bool ScreenTimeQueries::canUseRollups(const FilterSnapshot& filters) {
  if (!SQLiteScreenTimeDataService::filterAllowsRollups(filters)) return false;
  if (!m_hourlyReady) m_hourlyReady = SQLiteScreenTimeDataService::rollupsReady(m_db);
  return *m_hourlyReady;
}

bool ScreenTimeQueries::dailyRollupsReady() {
  if (!m_dailyReady) m_dailyReady = SQLiteScreenTimeDataService::dailyRollupsReady(m_db);
  return *m_dailyReady;
}

bool ScreenTimeQueries::wholeSessionsFromRollups(const FilterSnapshot& filters) {
  if (filters.minDurationSeconds || filters.maxDurationSeconds || !dailyRollupsReady())
    return false;
  const auto [start, end] = m_service.startTimeBounds(filters);
  if (!endsAtMidnight(start) || !endsAtMidnight(end)) return false;
  return !SQLiteScreenTimeDataService::hasIrregularStarts(m_db, start, end);
}

Source ScreenTimeQueries::splitOrRows(const FilterSnapshot& filters) {
  if (canUseRollups(filters)) return Source::hourlySplit;
  return wholeSessionsFromRollups(filters) ? Source::wholeSessions : Source::rows;
}

Source ScreenTimeQueries::sessionsOrRows(const FilterSnapshot& filters) {
  return wholeSessionsFromRollups(filters) ? Source::wholeSessions : Source::rows;
}

std::string ScreenTimeQueries::statementKey(const std::string& sql,
                                            const SQLiteBindings& bindings) {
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

bool ScreenTimeQueries::byStartHour(const FilterSnapshot& filters) {
  return !filters.timeOfDayRanges.empty() || !filters.selectedHeatmapCells.empty();
}

const std::vector<ScreenTimeQueries::HourCell>& ScreenTimeQueries::hourCells(
    const FilterSnapshot& filters) {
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

std::vector<SQLiteScreenTimeDataService::FocusDayRow> ScreenTimeQueries::cellDays(
    const FilterSnapshot& filters) {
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

const std::vector<ScreenTimeQueries::AppCell>& ScreenTimeQueries::appCells(
    const FilterSnapshot& filters) {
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

std::optional<Date> ScreenTimeQueries::day(const sql::Statement& s, int column) {
  if (s.isNull(column)) return std::nullopt;
  return m_calendar.parseDayKey(s.columnText(column));
}

std::string ScreenTimeQueries::hourlyDays() {
  return dailyRollupsReady() ? "usage_daily_app_rollups" : "usage_hourly_app_rollups";
}

}  // namespace internal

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

// ---- periods ----------------------------------------------------------------------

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

}  // namespace kelvra
