#include "store/sqlite_screen_time_data_service.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/preference_types.h"
#include "store/history_store.h"
#include "store/internal/open_session_overlay.h"
#include "store/internal/sqlite_message.h"
#include "store/screen_time_data_error.h"
#include "store/text.h"

namespace kelvra {
namespace {

const char* const kRequiredUsageColumns[] = {"app_name", "duration_seconds", "start_time", "stream_type"};

std::string join(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += separator;
    out += item;
  }
  return out;
}

[[noreturn]] void throwOpenError(const sql::SqlError& error, const std::string& path) {
  throwDatabaseOpenError(error.extendedCode(), error.isPermission(), path, internal::sqliteMessage(error));
}

}  // namespace

std::string fallbackAppDisplayName(const std::string& appName) {
  if (appName == "Other" || appName == "Unknown" || appName.find('.') == std::string::npos) return appName;
  return fallbackShortName(appName);
}

SQLiteScreenTimeDataService::SQLiteScreenTimeDataService(std::optional<std::string> overridePath,
                                                         Dependencies dependencies)
    : m_overridePath(std::move(overridePath)),
      m_categories(std::move(dependencies.categories)),
      m_inputStatistics(std::move(dependencies.inputStatistics)),
      m_clock(std::move(dependencies.clock)),
      m_calendar(std::move(dependencies.calendar)),
      m_displayName(std::move(dependencies.displayName)),
      m_openSession(std::move(dependencies.openSession)) {
  if (!m_clock) m_clock = std::shared_ptr<const Clock>(&Clock::system(), [](const Clock*) {});
  if (!m_calendar) m_calendar = std::make_shared<LocalCalendar>();
  if (!m_displayName) m_displayName = fallbackAppDisplayName;
}

std::optional<std::string> SQLiteScreenTimeDataService::environmentOverridePath() {
  const char* allow = std::getenv("KELVRA_ALLOW_SCREENTIME_DB_PATH");
  if (!allow || std::string_view(allow) != "1") return std::nullopt;
  const char* path = std::getenv("SCREENTIME_DB_PATH");
  if (!path) return std::nullopt;
  return std::string(path);
}

bool SQLiteScreenTimeDataService::hasUsageTable(const std::filesystem::path& path) {
  std::optional<sql::Database> db;
  try {
    // As patient as a read connection: a reader that opens while another
    // connection recovers the write-ahead log (two screen loads starting at
    // once) waits for it instead of finding no table.
    db.emplace(sql::Database::open(path, {.mode = sql::OpenMode::ReadOnly, .busyTimeoutMs = 5000}));
  } catch (const sql::SqlError& error) {
    throwOpenError(error, path.string());
  }
  try {
    return db->prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'usage' LIMIT 1").step();
  } catch (const sql::SqlError& error) {
    // Still locked is not an unsupported schema; not a database is.
    if (error.isBusy()) throwOpenError(error, path.string());
    return false;
  }
}

ResolvedDatabase SQLiteScreenTimeDataService::resolveDatabase(const std::optional<std::string>& overridePath) {
  if (overridePath) {
    const std::filesystem::path path = expandTilde(*overridePath);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
      throw ScreenTimeDataError::databaseNotFound({"SCREENTIME_DB_PATH=" + path.string()});
    }
    if (hasUsageTable(path)) return {path};
    throw ScreenTimeDataError::schemaMismatch(
        path.string(),
        "Expected a normalized 'usage' table. If this is a raw export, ensure the full SQLite file was copied "
        "(including current schema).");
  }
  // Only the canonical file: a database picked up from the working folder
  // would let whatever file sits there answer for the user's data.
  std::filesystem::path canonical;
  try {
    const auto folder = HistoryStore::applicationSupportDirectory();
    canonical = folder / "screentime.db";
    // A link is refused (never followed) and said to be one; an existing
    // file the user may not open is reported as such, not as a failed schema
    // application. lstat() and access() spare a probe connection per read.
    struct stat entry {};
    if (::lstat(canonical.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
      throw ScreenTimeDataError::symbolicLink(canonical.string());
    }
    if (::access(canonical.c_str(), F_OK) == 0 && ::access(canonical.c_str(), R_OK | W_OK) != 0 &&
        (errno == EACCES || errno == EPERM)) {
      throw ScreenTimeDataError::permissionDenied(canonical.string());
    }
    HistoryStore::ensureScreenTimeSchema(canonical);
  } catch (const ScreenTimeDataError&) {
    throw;
  } catch (const std::exception& error) {
    const auto path = canonical.empty() ? std::string("screentime.db") : canonical.string();
    throw ScreenTimeDataError::sqlite(path, error.what());
  }
  return {canonical};
}

void SQLiteScreenTimeDataService::validateUsageColumns(sql::Database& db, const std::string& path) {
  const auto present = SQLiteRunner::columnNames(db, "usage");
  std::vector<std::string> missing;
  for (const char* column : kRequiredUsageColumns) {
    if (!present.count(column)) missing.emplace_back(column);
  }
  if (missing.empty()) return;
  std::sort(missing.begin(), missing.end());
  const std::vector<std::string> available(present.begin(), present.end());
  throw ScreenTimeDataError::schemaMismatch(
      path, "Missing usage columns: " + join(missing, ", ") + ". Available columns: [" + join(available, ", ") + "].");
}

std::unique_ptr<SQLiteScreenTimeDataService::Connection> SQLiteScreenTimeDataService::openConnection(
    bool categoryMap) const {
  const auto resolved = resolveDatabase(m_overridePath);
  const std::string path = resolved.url.string();
  std::unique_ptr<Connection> connection;
  try {
    connection = std::unique_ptr<Connection>(
        new Connection{sql::Database::open(resolved.url, {.mode = sql::OpenMode::ReadOnly, .busyTimeoutMs = 5000}),
                       {}});
  } catch (const sql::SqlError& error) {
    throwOpenError(error, path);
  }
  validateUsageColumns(connection->db, path);
  if (categoryMap) {
    try {
      if (!m_categories) throw ScreenTimeDataError::sqlite(path, "No category store");
      m_categories->loadIntoConnection(connection->db, path);
    } catch (const std::exception& error) {
      throw ScreenTimeDataError::sqlite(
          path, "Failed to install temporary category mappings. Underlying error: " + dataLoadErrorMessage(error));
    }
  }
  bool openSession = false;
  if (m_openSession) {
    if (const auto session = m_openSession()) {
      const double duration = session->elapsedSeconds;
      // As the tracker stores it: less than 2 s is no session.
      if (duration >= kMinimumSessionSeconds) {
        openSession = internal::addOpenSession(
            connection->db, {session->appName, m_calendar->formatTimestamp(session->start),
                             std::chrono::duration<double>(session->start.time_since_epoch()).count(), duration});
      }
    }
  }
  connection->context = SQLiteConnectionContext{resolved.url, categoryMap, &connection->db, openSession};
  return connection;
}

bool SQLiteScreenTimeDataService::rollupsReady(sql::Database& db) {
  if (!SQLiteRunner::tableExists(db, "usage_hourly_app_rollups")) return false;
  if (!SQLiteRunner::tableExists(db, "usage_rollup_meta")) return false;
  try {
    bool found = false;
    SQLiteRunner::queryRows(db, "SELECT 1 FROM usage_rollup_meta WHERE key = 'hourly_app_backfilled_v2' LIMIT 1", {},
                            [&](const sql::Statement&) { found = true; });
    return found;
  } catch (const std::exception&) {
    return false;
  }
}

bool SQLiteScreenTimeDataService::filterAllowsRollups(const FilterSnapshot& filters) {
  return filters.selectedCategories.empty() && filters.selectedHeatmapCells.empty() &&
         filters.timeOfDayRanges.empty() && filters.weekdayFilter.empty() &&
         !filters.minDurationSeconds && !filters.maxDurationSeconds;
}

bool SQLiteScreenTimeDataService::canUseRollups(const FilterSnapshot& filters, sql::Database& db) {
  return filterAllowsRollups(filters) && rollupsReady(db);
}

bool SQLiteScreenTimeDataService::dailyRollupsReady(sql::Database& db) {
  try {
    bool found = false;
    SQLiteRunner::queryRows(
        db,
        "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('usage_daily_app_rollups', "
        "'usage_day_hour_rollups', 'usage_session_day_rollups', 'usage_session_hour_rollups', "
        "'idx_usage_irregular_start', 'idx_usage_direct_start_app')",
        {}, [&](const sql::Statement& s) { found = s.columnInt(0) == 6; });
    if (!found) return false;
    found = false;
    SQLiteRunner::queryRows(db, "SELECT 1 FROM usage_rollup_meta WHERE key = ? LIMIT 1",
                            {SQLiteBinding::text(HistoryStore::kDailyRollupMarker)},
                            [&](const sql::Statement&) { found = true; });
    return found;
  } catch (const std::exception&) {
    return false;
  }
}

// EXPLAIN QUERY PLAN: SEARCH usage USING COVERING INDEX idx_usage_irregular_start
// (start_time>? AND start_time<?); the partial index holds only such rows.
bool SQLiteScreenTimeDataService::hasIrregularStarts(sql::Database& db, const std::string& start,
                                                     const std::string& end) {
  bool found = false;
  SQLiteRunner::queryRows(db,
                          std::string("SELECT 1 FROM usage WHERE ") +
                              HistoryStore::kIrregularStartCondition +
                              " AND start_time >= ? AND start_time < ? LIMIT 1",
                          {SQLiteBinding::text(start), SQLiteBinding::text(end)},
                          [&](const sql::Statement&) { found = true; });
  return found;
}

// The direct/imported lookup of a range. EXPLAIN QUERY PLAN: SEARCH usage
// USING COVERING INDEX idx_usage_metadata_start_app (metadata_hash=? AND
// start_time>? AND start_time<?): one seek, whatever the length of the range.
bool SQLiteScreenTimeDataService::hasDirectObservations(sql::Database& db, const std::string& start,
                                                        const std::string& end) {
  bool found = false;
  SQLiteRunner::queryRows(db,
                          "SELECT 1\nFROM usage\nWHERE metadata_hash = 'direct_observation'\n  AND start_time >= ?\n"
                          "  AND start_time < ?\nLIMIT 1",
                          {SQLiteBinding::text(start), SQLiteBinding::text(end)},
                          [&](const sql::Statement&) { found = true; });
  return found;
}

std::pair<std::string, std::string> SQLiteScreenTimeDataService::startTimeBounds(const FilterSnapshot& filters) const {
  const Date start = m_calendar->startOfDay(filters.startDate);
  const Date endDay = m_calendar->startOfDay(filters.endDate);
  const Date end = m_calendar->addDays(endDay, 1).value_or(endDay);
  return {formatLocalTimestamp(start), formatLocalTimestamp(end)};
}

std::string SQLiteScreenTimeDataService::formatLocalTimestamp(Date date) const {
  return m_calendar->formatTimestamp(date);
}

// ---- category mappings ------------------------------------------------------

std::vector<AppCategoryMapping> SQLiteScreenTimeDataService::fetchCategoryMappings() {
  return m_categories->allMappings();
}

void SQLiteScreenTimeDataService::setCategoryMapping(const std::string& appName, const std::string& category) {
  const auto name = trimWhitespaceAndNewlines(appName);
  const auto trimmedCategory = trimWhitespaceAndNewlines(category);
  if (name.empty()) return;
  if (trimmedCategory.empty()) {
    removeCategoryMapping(name);
    return;
  }
  m_categories->setCategory(name, trimmedCategory);
}

void SQLiteScreenTimeDataService::removeCategoryMapping(const std::string& appName) {
  const auto name = trimWhitespaceAndNewlines(appName);
  if (name.empty()) return;
  m_categories->removeMapping(name);
}

// ---- input statistics ---------------------------------------------------------

namespace {
[[noreturn]] void inputUnavailable() {
  throw ScreenTimeDataError::sqlite("input-tracking.db", "Input statistics are not available");
}
}  // namespace

const InputStatisticsSource& SQLiteScreenTimeDataService::inputStatistics() const {
  if (!m_inputStatistics) inputUnavailable();
  return *m_inputStatistics;
}

std::vector<CursorHeatmapBin> SQLiteScreenTimeDataService::fetchCursorHeatmapBins(
    Date from, Date to, std::optional<int> screenID, const std::optional<std::string>& bundleID) {
  return inputStatistics().fetchCursorHeatmapBins(from, to, screenID, bundleID);
}
std::vector<TypedWordRow> SQLiteScreenTimeDataService::fetchTopTypedWords(Date from, Date to,
                                                                          const std::optional<std::string>& bundleID,
                                                                          int limit) {
  return inputStatistics().fetchTopTypedWords(from, to, bundleID, limit);
}
std::vector<TypedKeyRow> SQLiteScreenTimeDataService::fetchTopKeyCodes(Date from, Date to, int limit) {
  return inputStatistics().fetchTopKeyCodes(from, to, limit);
}
std::vector<IntensityPoint> SQLiteScreenTimeDataService::fetchTypingIntensity(Date from, Date to, bool hourly) {
  return inputStatistics().fetchTypingIntensity(from, to, hourly);
}
std::vector<int> SQLiteScreenTimeDataService::fetchInputScreenIDs(Date from, Date to) {
  return inputStatistics().fetchInputScreenIDs(from, to);
}
std::vector<std::string> SQLiteScreenTimeDataService::fetchInputBundleIDs(Date from, Date to) {
  return inputStatistics().fetchInputBundleIDs(from, to);
}
std::vector<ClickLocation> SQLiteScreenTimeDataService::fetchClickLocations(Date from, Date to,
                                                                            std::optional<int> screenID,
                                                                            const std::optional<std::string>& bundleID,
                                                                            int limit) {
  return inputStatistics().fetchClickLocations(from, to, screenID, bundleID, limit);
}
std::vector<RawKeystrokeEvent> SQLiteScreenTimeDataService::fetchRawKeystrokeEvents(Date from, Date to, int limit) {
  return inputStatistics().fetchRawKeystrokeEvents(from, to, limit);
}
std::vector<RawMouseEvent> SQLiteScreenTimeDataService::fetchRawMouseEvents(Date from, Date to, int limit) {
  return inputStatistics().fetchRawMouseEvents(from, to, limit);
}
void SQLiteScreenTimeDataService::visitRawKeystrokeEvents(
    Date from, Date to, int limit, const std::function<void(const RawKeystrokeEvent&)>& visit) {
  inputStatistics().visitRawKeystrokeEvents(from, to, limit, visit);
}
void SQLiteScreenTimeDataService::visitRawMouseEvents(Date from, Date to, int limit,
                                                      const std::function<void(const RawMouseEvent&)>& visit) {
  inputStatistics().visitRawMouseEvents(from, to, limit, visit);
}

}  // namespace kelvra
