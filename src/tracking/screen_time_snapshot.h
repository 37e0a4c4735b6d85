#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/clock.h"
#include "store/device_info.h"
#include "tracking/tracker_services.h"

namespace kelvra {

// The content of screen-time-snapshot.json.
struct ScreenTimeSnapshot {
  struct AppUsage {
    std::string appName;
    double totalSeconds = 0;
    int64_t sessionCount = 0;
  };
  struct HourUsage {
    int hour = 0;
    double totalSeconds = 0;
  };
  struct Day {
    std::string date;  // local "yyyy-MM-dd"
    double totalSeconds = 0;
    int64_t sessionCount = 0;
    std::vector<AppUsage> apps;
    std::vector<HourUsage> hours;  // always 24
  };
  struct DateRange {
    Clock::TimePoint startDate;
    Clock::TimePoint endDate;
  };

  int version = 1;
  Clock::TimePoint generatedAt;
  std::string fileURL;  // a plain path
  std::string canonicalDatabasePath;
  int historyDays = 365;
  DeviceInfo device;
  DateRange range;
  std::vector<Day> days;
};

// One per-day, per-hour, per-app sum of the hourly roll-ups.
struct SnapshotRollupRow {
  std::string day;  // "yyyy-MM-dd"
  int hour = 0;
  std::string appName;
  double totalSeconds = 0;
  int64_t sessionCount = 0;
};

struct SnapshotRawSession {
  std::string appName;
  Clock::TimePoint startTime;
  double durationSeconds = 0;
};

// What a snapshot reads of the screen-time data. Both queries may throw
// (std::exception); their what() is the text that is logged.
class SnapshotDataSource {
 public:
  virtual ~SnapshotDataSource() = default;
  // Whether the roll-up query exists (the SQLite service); the demo does not.
  virtual bool servesRollups() const = 0;
  virtual std::vector<SnapshotRollupRow> fetchSnapshotRollupRows(Clock::TimePoint start, Clock::TimePoint end) = 0;
  virtual std::vector<SnapshotRawSession> fetchRawSessions(Clock::TimePoint start, Clock::TimePoint end) = 0;
};

// Running totals of one local day.
struct DayAccumulator {
  struct AppAccumulator {
    double totalSeconds = 0;
    int64_t sessionCount = 0;
  };
  Clock::TimePoint date;
  double totalSeconds = 0;
  int64_t sessionCount = 0;
  std::map<std::string, AppAccumulator> apps;
  std::map<int, double> hours;

  void add(const std::string& appName, int hour, int64_t sessions, double seconds);
  ScreenTimeSnapshot::Day snapshotDay() const;
};

using SnapshotDays = std::map<Clock::TimePoint, DayAccumulator>;

// Every row with seconds > 0 counts, also the continuation hours of a session
// (session count 0): dropping them would lose all time after a session's
// first hour.
SnapshotDays accumulateRollupRows(const std::vector<SnapshotRollupRow>& rows, Clock::TimePoint rangeStart,
                                  Clock::TimePoint lastDay);
void accumulateRawSessions(SnapshotDays& days, const std::vector<SnapshotRawSession>& sessions,
                           Clock::TimePoint rangeStart, Clock::TimePoint lastDay);
void addRunningSession(SnapshotDays& days, const CurrentAppSnapshot& tracker, Clock::TimePoint rangeStart,
                       Clock::TimePoint lastDay, Clock::TimePoint now);

struct SnapshotInputs {
  Clock::TimePoint now;
  CurrentAppSnapshot tracker;
  DeviceInfo device;
  int historyDays = 365;
  std::filesystem::path snapshotFile;
  std::string canonicalDatabasePath;
};

// Builds the snapshot: roll-ups when the source serves them (falling back to
// raw sessions when that query fails), the running session on top, one entry
// per local day. Throws the raw-session query's error.
ScreenTimeSnapshot buildScreenTimeSnapshot(const SnapshotInputs& inputs, SnapshotDataSource& source);

// Pretty-printed, keys sorted at every level, slashes unescaped.
std::string encodeScreenTimeSnapshot(const ScreenTimeSnapshot& snapshot);
// Creates the folder (0700) and replaces the file atomically with mode 0600.
// Throws FileError.
void writeScreenTimeSnapshotFile(const ScreenTimeSnapshot& snapshot, const std::filesystem::path& path);

// screen-time-snapshot.json in the data folder; creates nothing.
std::filesystem::path screenTimeSnapshotFilePath();

// Build and write; never throws. Logs "[ScreenTimeAutoSaveWriter] Failed to
// write snapshot: …" on failure and leaves the existing file as it was.
bool writeScreenTimeSnapshot(const SnapshotInputs& inputs, SnapshotDataSource& source);

}  // namespace kelvra
