#include "telemetry/paddox_telemetry_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <exception>
#include <limits>

#include "base/data_access.h"
#include "base/paths.h"
#include "sql/database.h"
#include "store/screen_time_data_error.h"

namespace kelvra {

namespace {

constexpr const char* kEventsTable = "paddox_events";
constexpr const char* kFocusTable = "paddox_focus_intervals";
constexpr const char* kTraceTable = "paddox_agent_trace_summaries";

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS paddox_events (
  id TEXT PRIMARY KEY,
  type TEXT NOT NULL,
  emitted_at TEXT NOT NULL,
  repo_root TEXT,
  workspace_id TEXT,
  pane_id TEXT,
  agent TEXT,
  agent_status TEXT,
  provider TEXT,
  model TEXT,
  payload_json TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS paddox_focus_intervals (
  id TEXT PRIMARY KEY,
  started_at TEXT NOT NULL,
  ended_at TEXT NOT NULL,
  duration_seconds REAL NOT NULL,
  repo_root TEXT,
  cwd TEXT,
  agent TEXT,
  agent_status TEXT,
  provider TEXT,
  model TEXT
);
CREATE TABLE IF NOT EXISTS paddox_agent_trace_summaries (
  id TEXT PRIMARY KEY,
  emitted_at TEXT NOT NULL,
  repo_root TEXT,
  agent TEXT,
  provider TEXT,
  model TEXT,
  message_count INTEGER,
  tool_call_count INTEGER,
  estimated_tokens INTEGER,
  total_tokens INTEGER,
  payload_json TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_paddox_events_type_emitted ON paddox_events(type, emitted_at);
CREATE INDEX IF NOT EXISTS idx_paddox_events_repo_emitted ON paddox_events(repo_root, emitted_at);
CREATE INDEX IF NOT EXISTS idx_paddox_focus_repo_started ON paddox_focus_intervals(repo_root, started_at);
CREATE INDEX IF NOT EXISTS idx_paddox_trace_repo_emitted ON paddox_agent_trace_summaries(repo_root, emitted_at);
CREATE INDEX IF NOT EXISTS idx_paddox_events_emitted ON paddox_events(emitted_at);
CREATE INDEX IF NOT EXISTS idx_paddox_focus_ended ON paddox_focus_intervals(ended_at);
CREATE INDEX IF NOT EXISTS idx_paddox_focus_repo_duration ON paddox_focus_intervals(repo_root, duration_seconds);
CREATE INDEX IF NOT EXISTS idx_paddox_trace_emitted ON paddox_agent_trace_summaries(emitted_at);
)sql";

constexpr const char* kInsertEvent =
    "INSERT OR IGNORE INTO paddox_events (id, type, emitted_at, repo_root, workspace_id, pane_id, agent, "
    "agent_status, provider, model, payload_json) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kInsertFocusInterval =
    "INSERT OR IGNORE INTO paddox_focus_intervals (id, started_at, ended_at, duration_seconds, repo_root, cwd, "
    "agent, agent_status, provider, model) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kInsertTraceSummary =
    "INSERT OR IGNORE INTO paddox_agent_trace_summaries (id, emitted_at, repo_root, agent, provider, model, "
    "message_count, tool_call_count, estimated_tokens, total_tokens, payload_json) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

constexpr const char* kCountAllEvents = "SELECT COUNT(*) FROM paddox_events";
// Range statements share numbered parameters: ?1 the range's start, ?2 its
// end (ISO 8601 in UTC), ?3 the day before the start and ?4 the second day
// after the end ("YYYY-MM-DD"), ?5 a limit. A stored time may carry any
// offset, so its text can differ from its instant by up to 14 hours; the
// day margins make the text comparisons, which the indexes answer, a safe
// first cut, and julianday decides exactly on what remains. ("+repo_root"
// keeps the planner on the time index: walking a repository index in order
// to group would read every row.)
#define KELVRA_EMITTED_IN_RANGE                                                            \
  "emitted_at >= ?3 AND emitted_at < ?4 AND julianday(emitted_at) >= julianday(?1) AND " \
  "julianday(emitted_at) < julianday(?2)"
// Seconds of an interval that lie inside the range.
#define KELVRA_CLIP \
  "MAX(0, (MIN(julianday(ended_at), julianday(?2)) - MAX(julianday(started_at), julianday(?1))) * 86400.0)"
#define KELVRA_OVERLAPS                                                                  \
  "ended_at >= ?3 AND started_at < ?4 AND julianday(ended_at) > julianday(?1) AND " \
  "julianday(started_at) < julianday(?2)"

constexpr const char* kCountEventsInRange = "SELECT COUNT(*) FROM paddox_events WHERE " KELVRA_EMITTED_IN_RANGE;

constexpr const char* kRecentRepoFocus =
    "SELECT repo_root, SUM(duration_seconds), COUNT(*) FROM paddox_focus_intervals "
    "WHERE repo_root IS NOT NULL AND repo_root != '' "
    "GROUP BY repo_root ORDER BY SUM(duration_seconds) DESC, repo_root ASC LIMIT ?";

constexpr const char* kFocusTotalsInRange =
    "SELECT COALESCE(SUM(" KELVRA_CLIP "), 0), COUNT(*) FROM paddox_focus_intervals WHERE " KELVRA_OVERLAPS;
constexpr const char* kFocusTotalsAll =
    "SELECT COALESCE(SUM(duration_seconds), 0), COUNT(*) FROM paddox_focus_intervals";

#define KELVRA_TRACE_TOTALS                                                                  \
  "SELECT COUNT(*), COALESCE(SUM(message_count), 0), COALESCE(SUM(tool_call_count), 0), " \
  "COALESCE(SUM(COALESCE(total_tokens, estimated_tokens, 0)), 0) FROM paddox_agent_trace_summaries"
constexpr const char* kTraceTotalsInRange = KELVRA_TRACE_TOTALS " WHERE " KELVRA_EMITTED_IN_RANGE;
constexpr const char* kTraceTotalsAll = KELVRA_TRACE_TOTALS;

constexpr const char* kRepoFocusInRange =
    "SELECT repo_root, SUM(" KELVRA_CLIP ") AS focus_seconds, COUNT(*) FROM paddox_focus_intervals "
    "WHERE +repo_root IS NOT NULL AND +repo_root != '' AND " KELVRA_OVERLAPS
    " GROUP BY +repo_root ORDER BY focus_seconds DESC, repo_root ASC LIMIT ?5";
constexpr const char* kRepoFocusAll =
    "SELECT repo_root, SUM(duration_seconds) AS focus_seconds, COUNT(*) FROM paddox_focus_intervals "
    "WHERE repo_root IS NOT NULL AND repo_root != '' "
    "GROUP BY repo_root ORDER BY focus_seconds DESC, repo_root ASC LIMIT ?";

constexpr const char* kRepoCountInRange =
    "SELECT COUNT(DISTINCT repo_root) FROM paddox_focus_intervals "
    "WHERE +repo_root IS NOT NULL AND +repo_root != '' AND " KELVRA_OVERLAPS;
constexpr const char* kRepoCountAll =
    "SELECT COUNT(DISTINCT repo_root) FROM paddox_focus_intervals WHERE repo_root IS NOT NULL AND repo_root != ''";

// A clipped interval counts on the local day its clipped part starts, so no
// day outside the range gets a bar.
constexpr const char* kDailyFocusInRange =
    "SELECT date(MAX(julianday(started_at), julianday(?1)), 'localtime') AS day, SUM(" KELVRA_CLIP
    ") FROM paddox_focus_intervals WHERE " KELVRA_OVERLAPS " GROUP BY day ORDER BY day DESC LIMIT ?5";
constexpr const char* kDailyFocusAll =
    "SELECT date(started_at, 'localtime') AS day, SUM(duration_seconds) FROM paddox_focus_intervals "
    "GROUP BY day ORDER BY day DESC LIMIT ?";

#define KELVRA_RECENT_TRACES                                                                          \
  "SELECT id, emitted_at, repo_root, agent, provider, model, message_count, tool_call_count, "        \
  "COALESCE(total_tokens, estimated_tokens), total_tokens IS NOT NULL FROM paddox_agent_trace_summaries"
constexpr const char* kRecentTracesInRange =
    KELVRA_RECENT_TRACES " WHERE " KELVRA_EMITTED_IN_RANGE " ORDER BY emitted_at DESC, id DESC LIMIT ?5";
constexpr const char* kRecentTracesAll = KELVRA_RECENT_TRACES " ORDER BY emitted_at DESC, id DESC LIMIT ?";

#undef KELVRA_CLIP
#undef KELVRA_OVERLAPS
#undef KELVRA_EMITTED_IN_RANGE
#undef KELVRA_TRACE_TOTALS
#undef KELVRA_RECENT_TRACES

constexpr const char* kOpenFailedMessage = "Failed to open Paddox telemetry database";

std::string connectionMessage(const sql::Database& db, const sql::SqlError& error) {
  if (db.handle()) return sqlite3_errmsg(db.handle());
  return error.what();
}

// Runs `work` and reports an SQLite failure as the store error for `table`.
template <typename Work>
decltype(auto) onTable(const sql::Database& db, const char* table, Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const sql::SqlError& error) {
    throw ScreenTimeDataError::sqlite(table, connectionMessage(db, error));
  }
}

sql::Database openDatabase(const std::filesystem::path& path, sql::OpenMode mode) {
  try {
    sql::OpenOptions options;
    options.mode = mode;
    options.busyTimeoutMs = 5000;
    return sql::Database::open(path, options);
  } catch (const sql::SqlError& error) {
    const char* text = sqlite3_errstr(error.extendedCode());
    throw ScreenTimeDataError::sqlite(path.string(), text && *text ? text : kOpenFailedMessage);
  }
}

void bindOptionalText(sql::Statement& statement, int index, const std::optional<std::string>& value) {
  if (value && !value->empty()) {
    statement.bind(index, *value);
  } else {
    statement.bindNull(index);
  }
}

int boundLimit(std::int64_t limit) {
  return static_cast<int>(std::min<std::int64_t>(limit, std::numeric_limits<std::int32_t>::max()));
}

// Steps an INSERT OR IGNORE; true when it added a row.
bool runInsert(sql::Database& db, sql::Statement& statement) {
  statement.step();
  const bool added = db.changes() > 0;
  statement.reset();
  statement.clearBindings();
  return added;
}

std::vector<PaddoxRepoFocusSummary> readRepoRows(sql::Statement& statement) {
  std::vector<PaddoxRepoFocusSummary> rows;
  while (statement.step()) {
    if (statement.isNull(0)) continue;
    rows.push_back({statement.columnText(0), statement.columnDouble(1), statement.columnInt64(2)});
  }
  return rows;
}

}  // namespace

std::string formatISO8601(std::chrono::system_clock::time_point time, bool fractionalSeconds) {
  using namespace std::chrono;
  const auto millis = floor<milliseconds>(time);
  const auto seconds = floor<std::chrono::seconds>(millis);
  const std::time_t t = system_clock::to_time_t(seconds);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char text[96];
  if (fractionalSeconds) {
    const auto fraction = static_cast<int>((millis - seconds).count());
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, fraction);
  } else {
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
  }
  return text;
}

PaddoxTelemetryStore::PaddoxTelemetryStore(std::filesystem::path dataFolder) : m_dataFolder(std::move(dataFolder)) {}

PaddoxTelemetryStore PaddoxTelemetryStore::standard() { return PaddoxTelemetryStore(xdgDataHome() / "kelvra"); }

std::filesystem::path PaddoxTelemetryStore::databasePath() const { return m_dataFolder / kDatabaseFileName; }

std::filesystem::path PaddoxTelemetryStore::databaseURL() const {
  ensurePrivateDirectory(m_dataFolder);
  const auto path = databasePath();
  sql::Database db = openDatabase(path, sql::OpenMode::ReadWriteCreate);
  try {
    db.execute("PRAGMA journal_mode=WAL");
  } catch (const sql::SqlError&) {
    // Rollback journaling still works; WAL only lets readers overlap an import.
  }
  try {
    db.execute(kSchema);
  } catch (const sql::SqlError& error) {
    throw ScreenTimeDataError::sqlite(path.string(), connectionMessage(db, error));
  }
  // A file created before the data folder was private keeps no wider mode.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 077) != 0) {
    ::chmod(path.c_str(), 0600);
  }
  return path;
}

PaddoxTelemetryInsertCounts PaddoxTelemetryStore::importEvents(
    const std::vector<PaddoxTelemetryEventRecord>& records) const {
  bool handedOut = false;
  return importEventBatches([&](std::vector<PaddoxTelemetryEventRecord>& batch) {
    if (handedOut) return false;
    handedOut = true;
    batch = records;
    return !batch.empty();
  });
}

PaddoxTelemetryInsertCounts PaddoxTelemetryStore::importEventBatches(const BatchSource& nextBatch) const {
  std::vector<PaddoxTelemetryEventRecord> batch;
  bool more = nextBatch(batch);
  if (batch.empty() && !more) return {};

  KELVRA_CHECK_DATA_SCOPE("PaddoxTelemetryStore.importEvents");
  sql::Database db = openDatabase(databaseURL(), sql::OpenMode::ReadWrite);
  onTable(db, kEventsTable, [&] { db.execute("BEGIN IMMEDIATE"); });

  PaddoxTelemetryInsertCounts counts;
  try {
    auto insertEvent = onTable(db, kEventsTable, [&] { return db.prepare(kInsertEvent); });
    auto insertFocus = onTable(db, kFocusTable, [&] { return db.prepare(kInsertFocusInterval); });
    auto insertTrace = onTable(db, kTraceTable, [&] { return db.prepare(kInsertTraceSummary); });
    while (true) {
      for (const auto& record : batch) {
        onTable(db, kEventsTable, [&] {
          insertEvent.bind(1, record.id).bind(2, record.type).bind(3, record.emittedAt);
          bindOptionalText(insertEvent, 4, record.repoRoot);
          bindOptionalText(insertEvent, 5, record.workspaceID);
          bindOptionalText(insertEvent, 6, record.paneID);
          bindOptionalText(insertEvent, 7, record.agent);
          bindOptionalText(insertEvent, 8, record.agentStatus);
          bindOptionalText(insertEvent, 9, record.provider);
          bindOptionalText(insertEvent, 10, record.model);
          insertEvent.bind(11, record.payloadJSON);
          if (runInsert(db, insertEvent)) ++counts.events;
        });
        // A focus interval or trace row missing beside an existing event is
        // still added.
        if (const auto& focus = record.focusInterval) {
          onTable(db, kFocusTable, [&] {
            insertFocus.bind(1, focus->id).bind(2, focus->startedAt).bind(3, focus->endedAt);
            insertFocus.bind(4, focus->durationSeconds);
            bindOptionalText(insertFocus, 5, focus->repoRoot);
            bindOptionalText(insertFocus, 6, focus->cwd);
            bindOptionalText(insertFocus, 7, focus->agent);
            bindOptionalText(insertFocus, 8, focus->agentStatus);
            bindOptionalText(insertFocus, 9, focus->provider);
            bindOptionalText(insertFocus, 10, focus->model);
            if (runInsert(db, insertFocus)) ++counts.focusIntervals;
          });
        }
        if (const auto& trace = record.traceSummary) {
          onTable(db, kTraceTable, [&] {
            insertTrace.bind(1, trace->id).bind(2, trace->emittedAt);
            bindOptionalText(insertTrace, 3, trace->repoRoot);
            bindOptionalText(insertTrace, 4, trace->agent);
            bindOptionalText(insertTrace, 5, trace->provider);
            bindOptionalText(insertTrace, 6, trace->model);
            insertTrace.bind(7, trace->messageCount);
            insertTrace.bind(8, trace->toolCallCount);
            insertTrace.bind(9, trace->estimatedTokens);
            insertTrace.bind(10, trace->totalTokens);
            insertTrace.bind(11, trace->payloadJSON);
            if (runInsert(db, insertTrace)) ++counts.traceSummaries;
          });
        }
      }
      if (!more) break;
      batch.clear();
      more = nextBatch(batch);
    }
  } catch (...) {
    try {
      db.execute("ROLLBACK");
    } catch (const sql::SqlError&) {
      // The connection closes next, which rolls back as well.
    }
    throw;
  }

  try {
    db.execute("COMMIT");
  } catch (const sql::SqlError& error) {
    const std::string message = connectionMessage(db, error);
    try {
      db.execute("ROLLBACK");
    } catch (const sql::SqlError&) {
    }
    throw ScreenTimeDataError::sqlite(kEventsTable, message);
  }
  return counts;
}

std::vector<PaddoxRepoFocusSummary> PaddoxTelemetryStore::recentRepoFocus(std::int64_t limit) const {
  if (limit < 1) return {};
  KELVRA_CHECK_DATA_SCOPE("PaddoxTelemetryStore.recentRepoFocus");
  sql::Database db = openDatabase(databaseURL(), sql::OpenMode::ReadOnly);
  return onTable(db, kFocusTable, [&] {
    auto statement = db.prepare(kRecentRepoFocus);
    statement.bind(1, boundLimit(limit));
    return readRepoRows(statement);
  });
}

std::int64_t PaddoxTelemetryStore::totalEventCount() const {
  KELVRA_CHECK_DATA_SCOPE("PaddoxTelemetryStore.totalEventCount");
  sql::Database db = openDatabase(databaseURL(), sql::OpenMode::ReadOnly);
  return onTable(db, kEventsTable, [&] {
    auto statement = db.prepare(kCountAllEvents);
    return statement.step() ? statement.columnInt64(0) : std::int64_t{0};
  });
}

std::optional<std::pair<std::string, std::string>> PaddoxTelemetryStore::dashboardRange(
    const std::optional<FilterSnapshot>& filters) {
  if (!filters) return std::nullopt;
  const auto start = filters->startDate;
  const auto end = filters->endDate > start ? filters->endDate : start + std::chrono::milliseconds(1);
  return std::make_pair(formatISO8601(start, true), formatISO8601(end, true));
}

PaddoxTelemetryDashboardData PaddoxTelemetryStore::dashboardData(
    const std::optional<FilterSnapshot>& filters) const {
  KELVRA_CHECK_DATA_SCOPE("PaddoxTelemetryStore.dashboardData");
  sql::Database db = openDatabase(databaseURL(), sql::OpenMode::ReadOnly);
  const auto range = dashboardRange(filters);
  PaddoxTelemetryDashboardData data;

  // Binds ?1 to ?4 of the range statements.
  std::string dayBefore;
  std::string secondDayAfter;
  if (range) {
    const auto start = filters->startDate;
    const auto end = std::max(filters->endDate, start);
    dayBefore = formatISO8601(start - std::chrono::hours(24), true).substr(0, 10);
    secondDayAfter = formatISO8601(end + std::chrono::hours(48), true).substr(0, 10);
  }
  const auto bindRange = [&](sql::Statement& statement) {
    statement.bind(1, range->first).bind(2, range->second).bind(3, dayBefore).bind(4, secondDayAfter);
  };

  onTable(db, kEventsTable, [&] {
    auto statement = db.prepare(range ? kCountEventsInRange : kCountAllEvents);
    if (range) bindRange(statement);
    data.totalEvents = statement.step() ? statement.columnInt64(0) : 0;
  });

  onTable(db, kFocusTable, [&] {
    auto statement = db.prepare(range ? kFocusTotalsInRange : kFocusTotalsAll);
    if (range) bindRange(statement);
    if (statement.step()) {
      data.totalFocusSeconds = statement.columnDouble(0);
      data.focusIntervalCount = statement.columnInt64(1);
    }
  });

  onTable(db, kTraceTable, [&] {
    auto statement = db.prepare(range ? kTraceTotalsInRange : kTraceTotalsAll);
    if (range) bindRange(statement);
    if (statement.step()) {
      data.traceSummaryCount = statement.columnInt64(0);
      data.messageCount = statement.columnInt64(1);
      data.toolCallCount = statement.columnInt64(2);
      data.tokenCount = statement.columnInt64(3);
    }
  });

  onTable(db, kFocusTable, [&] {
    auto statement = db.prepare(range ? kRepoFocusInRange : kRepoFocusAll);
    if (range) bindRange(statement);
    statement.bind(range ? 5 : 1, boundLimit(kDashboardRepoLimit));
    data.repoFocus = readRepoRows(statement);
  });

  onTable(db, kFocusTable, [&] {
    auto statement = db.prepare(range ? kRepoCountInRange : kRepoCountAll);
    if (range) bindRange(statement);
    data.repoCount = statement.step() ? statement.columnInt64(0) : 0;
  });

  onTable(db, kFocusTable, [&] {
    auto statement = db.prepare(range ? kDailyFocusInRange : kDailyFocusAll);
    if (range) bindRange(statement);
    statement.bind(range ? 5 : 1, boundLimit(kDashboardDayLimit));
    while (statement.step()) {
      if (statement.isNull(0)) continue;
      data.dailyFocus.push_back({statement.columnText(0), statement.columnDouble(1)});
    }
    std::reverse(data.dailyFocus.begin(), data.dailyFocus.end());
  });

  onTable(db, kTraceTable, [&] {
    auto statement = db.prepare(range ? kRecentTracesInRange : kRecentTracesAll);
    if (range) bindRange(statement);
    statement.bind(range ? 5 : 1, boundLimit(kDashboardTraceLimit));
    while (statement.step()) {
      if (statement.isNull(0) || statement.isNull(1)) continue;
      PaddoxRecentTraceSummary row;
      row.id = statement.columnText(0);
      row.emittedAt = statement.columnText(1);
      row.repoRoot = statement.columnOptionalText(2);
      row.agent = statement.columnOptionalText(3);
      row.provider = statement.columnOptionalText(4);
      row.model = statement.columnOptionalText(5);
      row.messageCount = statement.columnOptionalInt64(6);
      row.toolCallCount = statement.columnOptionalInt64(7);
      row.tokenCount = statement.columnOptionalInt64(8);
      row.hasExactTokens = statement.columnInt64(9) != 0;
      data.recentTraces.push_back(std::move(row));
    }
  });

  return data;
}

}  // namespace kelvra
