#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

// A process as /proc names it for as long as the machine runs: its pid, the
// boot it runs in and the tick it started at (a pid alone may be reused).
struct ProcessIdentity {
  std::int64_t pid = 0;
  std::string bootId;              // /proc/sys/kernel/random/boot_id
  std::uint64_t processStart = 0;  // clock ticks after boot (/proc/<pid>/stat); 0: unknown
  bool operator==(const ProcessIdentity&) const = default;

  // This process; empty fields where /proc cannot tell.
  static ProcessIdentity current();
  // Whether it still runs: the same boot, and its pid names a process that
  // started at the same tick (any process of that pid when the tick is
  // unknown). Without a pid it counts as gone.
  bool isRunning() const;
};

// The boot id of the running system; empty when /proc cannot tell.
std::string currentBootId();
// Whether `text` has the form the kernel gives a boot id (a lower-case
// UUID, as /proc/sys/kernel/random/boot_id has it).
bool isBootId(std::string_view text);
// When `pid` started, in clock ticks after boot; 0 when unknown.
std::uint64_t processStartTicks(std::int64_t pid);
// sysconf(_SC_CLK_TCK): the ticks of processStartTicks per second.
double clockTicksPerSecond();
// How long this boot has run, suspended time included (CLOCK_BOOTTIME).
double secondsSinceBoot();
// How long the machine has been suspended since it booted (CLOCK_BOOTTIME
// less CLOCK_MONOTONIC); only its growth between two readings means anything.
double secondsSuspendedSinceBoot();
// The file name of the program `pid` runs (its /proc/<pid>/exe, a replaced
// binary's " (deleted)" left off); none when it cannot be read (another
// user's process, a process that is gone).
std::optional<std::string> processProgramName(std::int64_t pid);
// What /proc shows this user of a process.
struct ProcessView {
  // Some process has the pid, whoever's it is.
  bool exists = false;
  // Its /proc entry can be read (one of another user may be hidden); only
  // then is anything below known.
  bool inspectable = false;
  std::uint64_t processStart = 0;       // clock ticks after boot
  std::optional<std::uint32_t> owner;  // its real user id
  // The name it goes by (/proc/<pid>/stat: its program's file name, cut to
  // 15 characters, unless it renamed itself), which another user's process
  // shows where its program (processProgramName) is hidden.
  std::string name;
  std::optional<std::string> program;  // processProgramName
};
ProcessView viewProcess(std::int64_t pid);

// The processes that hold a lock on `file` (a record lock, an
// open-file-description lock or a flock), as far as /proc shows them: only
// this user's processes can be looked at. Slow (it reads every process's
// open files); for telling a person what holds a file, never on a hot path.
std::vector<std::int64_t> processesLocking(const std::filesystem::path& file);

}  // namespace kelvra
