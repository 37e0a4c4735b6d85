#include "tracking/screen_time_store_binding.h"

#include <sys/stat.h>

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

// The connection and the file it was opened on.
struct ScreenTimeUsageRowWriter::Held {
  std::filesystem::path path;
  dev_t device = 0;
  ino_t inode = 0;
  sql::Database db;
};

namespace {

// The file at `path` now (device and inode), or none.
std::optional<std::pair<dev_t, ino_t>> fileIdentity(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return std::pair{status.st_dev, status.st_ino};
}

}  // namespace

ScreenTimeUsageRowWriter::ScreenTimeUsageRowWriter(std::function<std::filesystem::path()> folder)
    : m_folder(std::move(folder)) {
  if (!m_folder) m_folder = [] { return HistoryStore::applicationSupportDirectory(); };
}

ScreenTimeUsageRowWriter::~ScreenTimeUsageRowWriter() = default;

bool ScreenTimeUsageRowWriter::insertUsageRow(const RecordedSession& session) {
  std::lock_guard lock(m_mutex);
  std::filesystem::path databasePath;
  try {
    databasePath = m_folder() / "screentime.db";
  } catch (const std::exception& error) {
    logLine(kTrackerLog, std::string("Error: ") + error.what(), LogLevel::Error);
    return false;
  }
  const auto identity = fileIdentity(databasePath);
  if (m_held && (!identity || m_held->path != databasePath || m_held->device != identity->first ||
                 m_held->inode != identity->second)) {
    m_held.reset();
  }
  if (!m_held) {
    // The schema once per opened file, not once per row: it may also create
    // the file, so its identity is read again.
    try {
      HistoryStore::ensureScreenTimeSchema(databasePath);
    } catch (const std::exception& error) {
      logLine(kTrackerLog, std::string("Error: ") + error.what(), LogLevel::Error);
      return false;
    }
    const auto created = fileIdentity(databasePath);
    try {
      auto db = sql::Database::open(databasePath, {.mode = sql::OpenMode::ReadWrite, .busyTimeoutMs = 5000});
      m_held = std::make_unique<Held>(Held{databasePath, created ? created->first : 0,
                                           created ? created->second : 0, std::move(db)});
    } catch (const std::exception&) {
      logLine(kTrackerLog, "Failed to open database", LogLevel::Error);
      return false;
    }
  }
  std::optional<sql::Statement> insert;
  try {
    insert.emplace(m_held->db.prepare(kInsertUsageSql));
  } catch (const std::exception& error) {
    m_held.reset();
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
    insert.reset();
    m_held.reset();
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
  return sqlite->fetchSnapshotRollupRows(start, end);
}

ScreenTimeSnapshotRollupChanges DataServiceSnapshotSource::fetchSnapshotRollupChanges(
    Clock::TimePoint start, Clock::TimePoint end, const ScreenTimeSnapshotKnownDays& known,
    const std::set<std::string>& alwaysRead) {
  auto* sqlite = dynamic_cast<SQLiteScreenTimeDataService*>(m_service.get());
  if (!sqlite) throw std::runtime_error("Usage hourly rollups are not available.");
  return sqlite->fetchSnapshotRollupChanges(start, end, known, alwaysRead);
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
