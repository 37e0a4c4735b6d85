#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kelvra {

// current_session.json in the data folder: the application in front and
// since when, read by the command-line tool as the live, unrecorded session.
std::filesystem::path currentSessionFilePath();

// The process that writes the file, so that a later reader can tell a
// running writer from one that is gone.
struct SessionFileWriter {
  std::int64_t pid = 0;
  std::string bootId;              // /proc/sys/kernel/random/boot_id
  std::uint64_t processStart = 0;  // clock ticks after boot (/proc/<pid>/stat), against pid reuse
  bool operator==(const SessionFileWriter&) const = default;

  // This process; empty fields where /proc cannot tell.
  static SessionFileWriter current();
};

// Whether `writer` still runs: the same boot, and its pid names a process
// that started at the same tick. A writer without a pid counts as gone.
bool isSessionFileWriterRunning(const SessionFileWriter& writer);

// The file's content. Beside the three keys the command-line tool reads
// ("app_name", "start_timestamp", "stream_type" = "app_usage") it carries
// "last_seen_timestamp" (the writer's last sign of life, refreshed while the
// session is open), "pid", "boot_id" and "process_start".
struct CurrentSessionRecord {
  std::string appName;
  double startTimestamp = 0;     // seconds since 1970
  double lastSeenTimestamp = 0;  // seconds since 1970; 0 when the file has none
  SessionFileWriter writer;
};

// Written atomically with mode 0600. Failures are ignored (the file is advisory).
void writeCurrentSessionFile(const std::filesystem::path& path, const CurrentSessionRecord& record);
// None when the file is missing, unreadable or not such a record.
std::optional<CurrentSessionRecord> readCurrentSessionFile(const std::filesystem::path& path);
// Removes the file; a missing file is no failure.
void deleteCurrentSessionFile(const std::filesystem::path& path);

// What a start stores of the live session a dead writer left behind: its
// start up to its last sign of life, never past `now`. None for a record
// without a last sign of life, with times out of order or in the future, or
// shorter than `minimumSeconds`.
struct LeftOverSession {
  std::string appName;
  double startTimestamp = 0;
  double durationSeconds = 0;
};
std::optional<LeftOverSession> sessionLeftByDeadWriter(const CurrentSessionRecord& record,
                                                       double now, double minimumSeconds);

}  // namespace kelvra
