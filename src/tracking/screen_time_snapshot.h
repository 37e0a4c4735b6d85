#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "store/analytics_types.h"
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
// One roll-up row: day ("yyyy-MM-dd"), hour, app, seconds, sessions.
using SnapshotRollupRow = ScreenTimeSnapshotRollupRow;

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
  // The rows of the days that changed since `known`, and of `alwaysRead`.
  // This default reads every day and vouches for none (not fingerprinted).
  virtual ScreenTimeSnapshotRollupChanges fetchSnapshotRollupChanges(Clock::TimePoint start, Clock::TimePoint end,
                                                                     const ScreenTimeSnapshotKnownDays& known,
                                                                     const std::set<std::string>& alwaysRead);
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
// The running session, its length the tracker's elapsedSeconds.
void addRunningSession(SnapshotDays& days, const CurrentAppSnapshot& tracker, Clock::TimePoint rangeStart,
                       Clock::TimePoint lastDay);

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
// One entry of `days` as the document holds it (indented for its place).
std::string encodeScreenTimeSnapshotDay(const ScreenTimeSnapshot::Day& day);
// The document around `days`, each already encoded.
std::string encodeScreenTimeSnapshot(const ScreenTimeSnapshot& snapshot, const std::vector<std::string_view>& days);
// Creates the folder (0700) and replaces the file atomically with mode 0600.
// Throws FileError.
void writeScreenTimeSnapshotFile(const ScreenTimeSnapshot& snapshot, const std::filesystem::path& path);

// screen-time-snapshot.json in the data folder; creates nothing.
std::filesystem::path screenTimeSnapshotFilePath();

// Build and write; never throws. Logs "[ScreenTimeAutoSaveWriter] Failed to
// write snapshot: …" on failure and leaves the existing file as it was.
bool writeScreenTimeSnapshot(const SnapshotInputs& inputs, SnapshotDataSource& source);

// When a changed document goes to the file: at the cycle that finds it
// changed, so the file follows a stored session 10 s later and the open
// session's growth at every tick. Only a heavy year's document is paced,
// since every rewrite costs its full size however little changed.
struct SnapshotRewritePolicy {
  // Documents up to this size are never held back (a month of use or an
  // ordinary year: 0.8-1.6 MB; a heavy year: 8 MB).
  std::uintmax_t pacedAboveBytes = 4'000'000;
  // Larger ones: a stored change (a session, another app in front, a new
  // day) at least this long after the last rewrite, so a stored session
  // reaches the file within a minute;
  double storedSpacingSeconds = 50;
  // the open session's growth alone this long after it, so at a cadence of
  // a minute or more it is at most one tick behind.
  double openSessionSpacingSeconds = 60;
};

// Makes one snapshot after another for the write cycle. Between two it keeps
// each day's encoded entry with the fingerprint of its stored usage, so a
// snapshot reads and encodes again only the days whose usage changed (and
// the day of the running session). It writes the file, piece by piece, only
// when the document differs from the one it wrote last in more than its
// generation time (or the file is no longer the one it wrote), and then as
// the rewrite policy allows. Not thread-safe: one snapshot at a time, as the
// write cycle runs them.
class ScreenTimeSnapshotMaker {
 public:
  // deferred: changed, but the policy holds the rewrite back.
  enum class Outcome { written, unchanged, deferred, failed };

  explicit ScreenTimeSnapshotMaker(SnapshotRewritePolicy policy = {}) : m_policy(policy) {}

  // Logs a failure as writeScreenTimeSnapshot does.
  Outcome write(const SnapshotInputs& inputs, SnapshotDataSource& source);

  // After `deferred`: the seconds until the policy lets the rewrite go.
  std::optional<double> retryAfter() const { return m_retryAfter; }
  // Days served from the kept entries by the last snapshot (tests, traces).
  std::size_t lastReusedDays() const { return m_lastReused; }

 private:
  struct KeptDay {
    ScreenTimeSnapshotDayFingerprint fingerprint;
    std::string entry;
    std::size_t digest = 0;
  };
  struct WrittenFile {
    std::size_t digest = 0;        // all but the generation time
    std::size_t storedDigest = 0;  // the same but for the open session's length
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    Clock::TimePoint at;
  };

  bool fileIsTheOneWritten(const std::filesystem::path& path) const;
  std::optional<double> pacingWait(std::uintmax_t size, Clock::TimePoint now, bool onlyOpenSession) const;

  SnapshotRewritePolicy m_policy;
  std::string m_scope;
  std::map<std::string, KeptDay> m_days;
  std::optional<WrittenFile> m_written;
  std::optional<double> m_retryAfter;
  std::size_t m_lastReused = 0;
};

}  // namespace kelvra
