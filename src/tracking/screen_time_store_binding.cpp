#include "tracking/screen_time_store_binding.h"

#include "base/log.h"
#include "categories/app_categorizer.h"
#include "categories/category_mapping_store.h"
#include "base/paths.h"
#include "sql/database.h"
#include "store/history_store.h"
#include "store/sqlite_screen_time_data_service.h"

namespace kelvra {

namespace {

constexpr const char* kTrackerLog = "ActiveAppTracker";

constexpr const char* kInsertUsageSql =
    "INSERT OR IGNORE INTO usage (app_name, duration_seconds, start_time, stream_type, source_timestamp, device_id, "
    "metadata_hash) VALUES (?, ?, ?, 'app_usage', ?, ?, 'direct_observation')";

}  // namespace

ScreenTimeUsageRowWriter::ScreenTimeUsageRowWriter(std::function<std::filesystem::path()> folder)
    : m_folder(std::move(folder)) {
  if (!m_folder) m_folder = [] { return HistoryStore::applicationSupportDirectory(); };
}

bool ScreenTimeUsageRowWriter::insertUsageRow(const RecordedSession& session) {
  std::filesystem::path databasePath;
  try {
    databasePath = m_folder() / "screentime.db";
    HistoryStore::ensureScreenTimeSchema(databasePath);
  } catch (const std::exception& error) {
    logLine(kTrackerLog, std::string("Error: ") + error.what(), LogLevel::Error);
    return false;
  }
  std::optional<sql::Database> db;
  try {
    db.emplace(sql::Database::open(databasePath, {.mode = sql::OpenMode::ReadWrite, .busyTimeoutMs = 5000}));
  } catch (const std::exception&) {
    logLine(kTrackerLog, "Failed to open database", LogLevel::Error);
    return false;
  }
  std::optional<sql::Statement> insert;
  try {
    insert.emplace(db->prepare(kInsertUsageSql));
  } catch (const std::exception& error) {
    logLine(kTrackerLog, std::string("Prepare failed: ") + error.what(), LogLevel::Error);
    return false;
  }
  try {
    insert->bind(1, session.appName)
        .bind(2, session.durationSeconds)
        .bind(3, session.startText)
        .bind(4, session.sourceTimestamp)
        .bind(5, session.deviceId);
    insert->run();
  } catch (const std::exception& error) {
    logLine(kTrackerLog, std::string("Insert failed: ") + error.what(), LogLevel::Error);
    return false;
  }
  return true;
}

std::optional<double> ScreenTimeUsageRowWriter::lastStoredObservationEnd() {
  try {
    const auto databasePath = m_folder() / "screentime.db";
    std::error_code missing;
    if (!std::filesystem::exists(databasePath, missing)) return std::nullopt;
    auto db = sql::Database::open(databasePath, {.mode = sql::OpenMode::ReadOnly, .busyTimeoutMs = 5000});
    // Rows of one writer never overlap, but a long row may end after a later
    // short one began: the largest end, not the latest start's.
    auto query = db.prepare(
        "SELECT MAX(source_timestamp + duration_seconds) FROM usage "
        "WHERE metadata_hash = 'direct_observation' AND stream_type = 'app_usage'");
    if (!query.step() || query.isNull(0)) return std::nullopt;
    return query.columnDouble(0);
  } catch (const std::exception& error) {
    logLine(kTrackerLog, std::string("Cannot read the end of the last stored session: ") + error.what(),
            LogLevel::Warning);
    return std::nullopt;
  }
}

void AutomaticSessionCategorizer::categorizeIfUnmapped(const std::string& applicationId) {
  try {
    if (CategoryMappingStore::category(applicationId)) return;
    if (const auto category = AppCategorizer::categoryFromBundle(applicationId, m_registry)) {
      CategoryMappingStore::setCategory(applicationId, *category);
    }
  } catch (const std::exception&) {
    // Categorising is a convenience; the session is recorded regardless.
  }
}

DataServiceSnapshotSource::DataServiceSnapshotSource(std::shared_ptr<ScreenTimeDataServing> service)
    : m_service(std::move(service)) {}

bool DataServiceSnapshotSource::servesRollups() const {
  return dynamic_cast<SQLiteScreenTimeDataService*>(m_service.get()) != nullptr;
}

std::vector<SnapshotRollupRow> DataServiceSnapshotSource::fetchSnapshotRollupRows(Clock::TimePoint start,
                                                                                  Clock::TimePoint end) {
  auto* sqlite = dynamic_cast<SQLiteScreenTimeDataService*>(m_service.get());
  if (!sqlite) throw std::runtime_error("Usage hourly rollups are not available.");
  std::vector<SnapshotRollupRow> rows;
  for (const auto& row : sqlite->fetchSnapshotRollupRows(start, end)) {
    rows.push_back({row.day, row.hour, row.appName, row.totalSeconds, row.sessionCount});
  }
  return rows;
}

std::vector<SnapshotRawSession> DataServiceSnapshotSource::fetchRawSessions(Clock::TimePoint start,
                                                                            Clock::TimePoint end) {
  FilterSnapshot filters;
  filters.startDate = start;
  filters.endDate = end;
  filters.granularity = TimeGranularity::day;
  std::vector<SnapshotRawSession> sessions;
  for (const auto& session : m_service->fetchRawSessions(filters)) {
    sessions.push_back({session.appName, session.startTime, session.durationSeconds});
  }
  return sessions;
}

void prepareScreenTimeDatabase() {
  try {
    HistoryStore::ensureScreenTimeSchema(HistoryStore::applicationSupportDirectory() / "screentime.db");
  } catch (const std::exception&) {
    // The next insert or snapshot tries again and reports.
  }
}

std::string canonicalScreenTimeDatabasePath() {
  try {
    const auto path = HistoryStore::applicationSupportDirectory() / "screentime.db";
    HistoryStore::ensureScreenTimeSchema(path);
    return path.string();
  } catch (const std::exception&) {
    return (xdgDataHome() / "kelvra" / "screentime.db").string();
  }
}

}  // namespace kelvra
