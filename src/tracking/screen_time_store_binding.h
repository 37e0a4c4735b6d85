#pragma once

#include <filesystem>
#include <functional>
#include <memory>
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
// reading override): schema applied first, one read-write connection without
// create per row, INSERT OR IGNORE so a repeated session is a completed no-op.
class ScreenTimeUsageRowWriter final : public UsageRowWriting {
 public:
  // `folder` yields the data folder; HistoryStore::applicationSupportDirectory when empty.
  explicit ScreenTimeUsageRowWriter(std::function<std::filesystem::path()> folder = {});
  bool insertUsageRow(const RecordedSession& session) override;
  // The latest end of the tracker's own rows (app_usage, direct_observation).
  std::optional<double> lastStoredObservationEnd() override;

 private:
  std::function<std::filesystem::path()> m_folder;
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
