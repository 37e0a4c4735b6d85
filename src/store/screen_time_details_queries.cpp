// The details of the screen-time queries: raw sessions, context switches and
// app transitions, and the details screen's reads.
#include <sqlite3.h>

#include <algorithm>
#include <string_view>

#include "store/internal/open_session_overlay.h"
#include "store/internal/screen_time_query_support.h"
#include "store/text.h"

namespace kelvra {
namespace {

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

}  // namespace

namespace internal {

std::vector<RawSession> ScreenTimeQueries::rawSessions(const FilterSnapshot& filters,
                                                       std::optional<int> limit) {
  std::vector<RawSession> sessions;
  forEachRawSession(filters, limit,
                    [&](RawSession& session) { sessions.push_back(std::move(session)); });
  return sessions;
}

void ScreenTimeQueries::forEachRawSession(const FilterSnapshot& filters, std::optional<int> limit,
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
std::optional<SwitchCounts> ScreenTimeQueries::walkSwitches(const FilterSnapshot& filters) {
  if (!dailyRollupsReady()) return std::nullopt;
  const auto [start, end] = m_service.startTimeBounds(filters);
  if (SQLiteScreenTimeDataService::hasIrregularStarts(m_db, start, end)) return std::nullopt;
  const bool timeConditions = !filters.selectedHeatmapCells.empty() ||
                              !filters.timeOfDayRanges.empty() || !filters.weekdayFilter.empty();
  auto built = m_service.usageWhereClauseWithoutTimeConditions(filters, "u", m_hasMap, m_db);
  // The partial index serves exactly the statements of the direct scope.
  const bool direct =
      built.clause.find("u.metadata_hash = 'direct_observation'") != std::string::npos;
  const auto arm = [&](const std::string& table, bool indexed) {
    return "SELECT u.start_time, u.app_name\nFROM " + table + " u" +
           (indexed ? " INDEXED BY idx_usage_direct_start_app" : "") +
           (built.needsCategoryJoin ? kCategoryJoin : " ") + "\nWHERE " + built.clause;
  };
  std::string sql;
  SQLiteBindings bindings = built.bindings;
  if (m_hasOpenSession) {
    // `usage` is a view with the open session, which takes no index: the
    // stored rows are read through it and merged with the open session.
    sql = arm("main.usage", direct) + "\nUNION ALL\n" + arm(std::string(kOpenSessionSchema) + ".usage", false) + "\nORDER BY 1, 2";
    bindings.insert(bindings.end(), built.bindings.begin(), built.bindings.end());
  } else {
    sql = arm("usage", direct) + "\nORDER BY u.start_time, u.app_name";
  }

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

std::vector<ContextSwitchPoint> ScreenTimeQueries::switchPoints(const SwitchCounts& counts) {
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

std::vector<AppTransition> ScreenTimeQueries::topTransitions(const SwitchCounts& counts,
                                                             int limit) {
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

std::vector<ContextSwitchPoint> ScreenTimeQueries::contextSwitches(const FilterSnapshot& filters) {
  if (auto counts = walkSwitches(filters)) return switchPoints(*counts);
  return contextSwitchRows(filters);
}

std::vector<AppTransition> ScreenTimeQueries::transitions(const FilterSnapshot& filters,
                                                          int limit) {
  if (auto counts = walkSwitches(filters)) return topTransitions(*counts, limit);
  return transitionRows(filters, limit);
}

DetailsAnalyticsData ScreenTimeQueries::detailsAnalytics(const FilterSnapshot& filters) {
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

std::vector<ContextSwitchPoint> ScreenTimeQueries::contextSwitchRows(
    const FilterSnapshot& filters) {
  auto [sql, bindings] = raw(
      filters,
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

std::vector<AppTransition> ScreenTimeQueries::transitionRows(const FilterSnapshot& filters,
                                                             int limit) {
  auto [sql, bindings] = raw(
      filters,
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

}  // namespace internal

// ---- operations ---------------------------------------------------------------------

DetailsScreenData SQLiteScreenTimeDataService::fetchDetailsData(const FilterSnapshot& filters,
                                                                const std::optional<std::string>& selectedApp,
                                                                int sessionLimit) {
  std::optional<std::string> app;
  if (selectedApp) {
    auto trimmed = trimWhitespaceAndNewlines(*selectedApp);
    if (!trimmed.empty()) app = std::move(trimmed);
  }
  const int limit = internal::atLeastOne(sessionLimit);
  FilterSnapshot effective = filters;
  if (app) effective.selectedApps = {*app};
  return withReadConnection("fetchDetailsData(filters:selectedApp:sessionLimit:)", !filters.selectedCategories.empty(),
                            [&](SQLiteConnectionContext& context) {
    internal::ScreenTimeQueries q(*this, context);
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
  return withReadConnection(
      "fetchDetailsAnalytics(filters:)", !filters.selectedCategories.empty(),
      [&](SQLiteConnectionContext& context) {
        return internal::ScreenTimeQueries(*this, context).detailsAnalytics(filters);
      });
}

std::vector<ContextSwitchPoint> SQLiteScreenTimeDataService::fetchContextSwitchRate(const FilterSnapshot& filters) {
  return withReadConnection(
      "fetchContextSwitchRate(filters:)", !filters.selectedCategories.empty(),
      [&](SQLiteConnectionContext& context) {
        return internal::ScreenTimeQueries(*this, context).contextSwitches(filters);
      });
}

std::vector<AppTransition> SQLiteScreenTimeDataService::fetchAppTransitions(const FilterSnapshot& filters, int limit) {
  if (limit <= 0) return {};
  return withReadConnection(
      "fetchAppTransitions(filters:limit:)", !filters.selectedCategories.empty(),
      [&](SQLiteConnectionContext& context) {
        return internal::ScreenTimeQueries(*this, context).transitions(filters, limit);
      });
}

std::vector<RawSession> SQLiteScreenTimeDataService::fetchRawSessions(const FilterSnapshot& filters) {
  return withReadConnection("fetchRawSessions(filters:)", !filters.selectedCategories.empty(),
                            [&](SQLiteConnectionContext& context) {
    return internal::ScreenTimeQueries(*this, context).rawSessions(filters, std::nullopt);
  });
}

void SQLiteScreenTimeDataService::visitRawSessions(const FilterSnapshot& filters,
                                                   const std::function<void(const RawSession&)>& visit) {
  withReadConnection("visitRawSessions(filters:)", !filters.selectedCategories.empty(),
                     [&](SQLiteConnectionContext& context) {
                       internal::ScreenTimeQueries(*this, context)
                           .forEachRawSession(filters, std::nullopt,
                                              [&](RawSession& session) { visit(session); });
                     });
}

}  // namespace kelvra
