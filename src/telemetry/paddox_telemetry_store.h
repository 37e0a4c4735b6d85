#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/models.h"
#include "telemetry/paddox_telemetry_types.h"

namespace kelvra {

// The telemetry database paddox-telemetry.db: schema on demand, idempotent
// imports in one transaction, and the status and dashboard queries. Holds
// nothing but the folder; every operation opens its own connection and closes
// it before returning, so one instance may be used from several threads.
// Every SQLite failure is thrown as ScreenTimeDataError::sqlite, naming the
// database file (open, schema) or the table concerned (statements).
class PaddoxTelemetryStore {
 public:
  static constexpr const char* kDatabaseFileName = "paddox-telemetry.db";

  // `dataFolder` holds the database; it is created 0700 when missing.
  explicit PaddoxTelemetryStore(std::filesystem::path dataFolder);
  // The store in the application's data folder.
  static PaddoxTelemetryStore standard();

  // The database file's path, without creating anything.
  std::filesystem::path databasePath() const;
  // Creates the folder, the database (0600) and its schema when missing and
  // returns the file's path. Throws FileError or ScreenTimeDataError.
  std::filesystem::path databaseURL() const;

  // Inserts the records, ignoring rows already present, in one transaction;
  // a failure leaves nothing behind. An empty list opens nothing.
  PaddoxTelemetryInsertCounts importEvents(const std::vector<PaddoxTelemetryEventRecord>& records) const;

  // The same import for a stream too large to hold at once: `nextBatch`
  // replaces the contents of its argument and returns false once nothing is
  // left. All batches share one transaction; an exception from `nextBatch`
  // rolls it back and is rethrown unchanged.
  using BatchSource = std::function<bool(std::vector<PaddoxTelemetryEventRecord>& batch)>;
  PaddoxTelemetryInsertCounts importEventBatches(const BatchSource& nextBatch) const;

  // All-time work per repository, largest first.
  std::vector<PaddoxRepoFocusSummary> recentRepoFocus(std::int64_t limit) const;
  std::int64_t totalEventCount() const;
  // The dashboard over the filter's start and end (intervals clipped to
  // them), or over everything without a filter.
  PaddoxTelemetryDashboardData dashboardData(const std::optional<FilterSnapshot>& filters) const;

  // The range's two ends as the texts bound to the queries: ISO 8601 in UTC
  // with milliseconds; an end not after the start becomes start + 1 ms.
  static std::optional<std::pair<std::string, std::string>> dashboardRange(
      const std::optional<FilterSnapshot>& filters);

  static constexpr std::int64_t kDashboardRepoLimit = 8;
  static constexpr std::int64_t kDashboardDayLimit = 14;
  static constexpr std::int64_t kDashboardTraceLimit = 10;

 private:
  std::filesystem::path m_dataFolder;
};

// ISO 8601 internet date-time in UTC ("2026-03-01T09:30:00Z"), with three
// fractional digits when asked.
std::string formatISO8601(std::chrono::system_clock::time_point time, bool fractionalSeconds);

}  // namespace kelvra
