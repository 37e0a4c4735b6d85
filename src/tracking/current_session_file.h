#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/process_identity.h"

namespace kelvra {

// current_session.json in the data folder: the application in front and
// since when, read by the command-line tool as the live, unrecorded session.
std::filesystem::path currentSessionFilePath();

// The process that writes the file, so that a later reader can tell a
// running writer from one that is gone.
using SessionFileWriter = ProcessIdentity;

// The file's content. Beside the three keys the command-line tool reads
// ("app_name", "start_timestamp", "stream_type" = "app_usage") it carries
// "last_seen_timestamp" (the writer's last sign of life, refreshed while the
// session is open), "start_monotonic" and "last_seen_monotonic" (the same
// two moments on the boot's monotonic clock), "pid", "boot_id" and
// "process_start".
struct CurrentSessionRecord {
  std::string appName;
  double startTimestamp = 0;     // seconds since 1970: where the session lies
  double lastSeenTimestamp = 0;  // seconds since 1970; 0 when the file has none
  SessionFileWriter writer;
  // Seconds since the writer's boot with suspended time left out
  // (CLOCK_MONOTONIC): a reader of that boot counts the session's length as
  // their growth, which no step of the wall clock changes. None in a file
  // of an earlier version.
  std::optional<double> startMonotonic;
  std::optional<double> lastSeenMonotonic;
  // The file's "boot_id" when it is there but names no boot (a number, a
  // text that is no boot id), for the log; writer.bootId is then empty.
  std::string malformedBootId;
};

// The most a real file can hold; anything larger is not ours.
inline constexpr std::size_t kMaximumCurrentSessionFileSize = 64 * 1024;

// Written atomically with mode 0600. Failures are ignored (the file is advisory).
void writeCurrentSessionFile(const std::filesystem::path& path, const CurrentSessionRecord& record);
// None when the file is missing, unreadable, not such a record, larger than
// kMaximumCurrentSessionFileSize or not a regular file: a link is never
// followed and a FIFO or device never waited on or read without end.
std::optional<CurrentSessionRecord> readCurrentSessionFile(const std::filesystem::path& path);
// Removes the file; a missing file is no failure.
void deleteCurrentSessionFile(const std::filesystem::path& path);

// What a dead writer could have seen, which bounds what a start stores of
// the session it left.
struct RecoveryBounds {
  double now = 0;                       // seconds since 1970
  std::string bootId;                   // this boot; empty when unknown
  std::optional<double> bootTimestamp;  // when this boot began, seconds since 1970
  double ticksPerSecond = 100;          // of SessionFileWriter::processStart
  // The end of the latest session of the tracker's own stream already
  // stored; none when nothing is.
  std::optional<double> lastStoredEnd;

  // This boot at `clock`'s present: its id from /proc, its start from the
  // time since boot. lastStoredEnd left empty.
  static RecoveryBounds forThisBoot(const Clock& clock);
};

// What a start stores of the live session a dead writer left behind: its
// start up to its last sign of life, never past `now`, and never before the
// end of the last stored session, so no second is stored twice.
//
// The boot bounds it. A record whose last sign of life lies in this boot is
// cut at this boot's start and at its writer's start when the file names
// it: whether the file names this boot, no boot, or a malformed one (a
// writer of another boot cannot have lived in this one: such a record is
// dropped). A record whose last sign of life comes before this boot began
// is an earlier boot's, stored as it says. A record that tells both its
// monotonic readings (of whichever boot its writer ran in, a start above 0
// and a last sign of life not before it) counts what they grew, so a
// wall-clock step inside the session is not stored: set forward, the
// session keeps its start; set back, even behind its start, it ends at its
// last sign of life instead of being dropped.
struct LeftOverSession {
  std::string appName;
  double startTimestamp = 0;
  double durationSeconds = 0;
};
struct LeftOverOutcome {
  std::optional<LeftOverSession> session;
  // Plain words for the log: why nothing is stored, or which boot the
  // record was taken for and how the stored session was cut; empty when it
  // is stored as the file says.
  std::string note;
};
LeftOverOutcome sessionLeftByDeadWriter(const CurrentSessionRecord& record,
                                        const RecoveryBounds& bounds, double minimumSeconds);

}  // namespace kelvra
