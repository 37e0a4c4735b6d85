#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "store/device_info.h"
#include "store/screen_time_data_serving.h"
#include "tracking/screen_time_snapshot.h"
#include "tracking/tracker_services.h"

namespace kelvra {

namespace platform {
class AppRegistry;
}

// The tracker's usage insert into screentime.db in the data folder (never the
// reading override): schema applied first, INSERT OR IGNORE so a repeated
// session is a completed no-op. One read-write connection (without create)
// serves the inserts for as long as the file at the path stays the same one:
// closing the last connection of a file copies its write-ahead log into it,
// so a connection per row rewrote and synced every page the row touched
// (about 1.5 MB of writes for a 100 KB change); kept open, the log is copied
// in batches by SQLite's auto-checkpoint. A file replaced or removed, or a
// failed insert, makes the next insert open the file anew.
class ScreenTimeUsageRowWriter final : public UsageRowWriting {
 public:
  // `folder` yields the data folder; HistoryStore::applicationSupportDirectory when empty.
  explicit ScreenTimeUsageRowWriter(std::function<std::filesystem::path()> folder = {});
  ~ScreenTimeUsageRowWriter() override;
  bool insertUsageRow(const RecordedSession& session) override;
  // The latest end of the tracker's own rows (app_usage, direct_observation).
  std::optional<double> lastStoredObservationEnd() override;

 private:
  struct Held;

  std::function<std::filesystem::path()> m_folder;
  std::mutex m_mutex;
  std::unique_ptr<Held> m_held;
};

// Categorises an application seen for the first time in a run, unless it
// already has a mapping (the user's choice stays). Errors are ignored.
class AutomaticSessionCategorizer final : public SessionAppCategorizing {
 public:
  explicit AutomaticSessionCategorizer(const platform::AppRegistry& registry) : m_registry(registry) {}
  void categorizeIfUnmapped(const std::string& applicationId) override;

 private:
  const platform::AppRegistry& m_registry;
};

// The snapshot's view of the screen-time data service: roll-ups from the
// SQLite service, raw sessions from any service.
class DataServiceSnapshotSource final : public SnapshotDataSource {
 public:
  explicit DataServiceSnapshotSource(std::shared_ptr<ScreenTimeDataServing> service);
  bool servesRollups() const override;
  std::vector<SnapshotRollupRow> fetchSnapshotRollupRows(Clock::TimePoint start, Clock::TimePoint end) override;
  ScreenTimeSnapshotRollupChanges fetchSnapshotRollupChanges(Clock::TimePoint start, Clock::TimePoint end,
                                                             const ScreenTimeSnapshotKnownDays& known,
                                                             const std::set<std::string>& alwaysRead) override;
  std::vector<SnapshotRawSession> fetchRawSessions(Clock::TimePoint start, Clock::TimePoint end) override;

 private:
  std::shared_ptr<ScreenTimeDataServing> m_service;
};

// screentime.db in the data folder with its schema applied; errors ignored.
void prepareScreenTimeDatabase();
// The path of the canonical screentime.db (schema applied), or the data
// folder's path without touching anything when that fails.
std::string canonicalScreenTimeDatabasePath();

}  // namespace kelvra
