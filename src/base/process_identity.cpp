#include "base/process_identity.h"

#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace kelvra {
namespace {

std::string firstLine(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

double seconds(clockid_t clock) {
  timespec value{};
  if (::clock_gettime(clock, &value) != 0) return 0;
  return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_nsec) / 1e9;
}

// Adds to `holders` every process with a descriptor of `file` whose
// fdinfo shows a lock on `inode`.
void scanProcesses(const std::filesystem::path& file, const std::string& inode,
                   std::vector<std::int64_t>& holders) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    const std::string name = process.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code unreadable;  // another user's process
    for (const auto& descriptor : fs::directory_iterator(process.path() / "fd", unreadable)) {
      std::error_code gone;
      if (fs::read_symlink(descriptor.path(), gone) != file || gone) continue;
      std::ifstream info(process.path() / "fdinfo" / descriptor.path().filename());
      bool locks = false;
      for (std::string line; !locks && std::getline(info, line);)
        locks = line.starts_with("lock:") && line.find(inode) != std::string::npos;
      if (locks) {
        holders.push_back(std::stoll(name));
        break;
      }
    }
  }
}

}  // namespace

std::string currentBootId() { return firstLine("/proc/sys/kernel/random/boot_id"); }

bool isBootId(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

namespace {

// Field 22 of a /proc/<pid>/stat line, counted after the command name,
// which may itself hold blanks and parentheses.
std::uint64_t startTicksOf(const std::string& stat) {
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // After ")": state is field 3, so start time is the 20th field read.
  for (int index = 3; index <= 22 && fields >> field; ++index) {
    if (index == 22) {
      try {
        return std::stoull(field);
      } catch (const std::exception&) {
        return 0;
      }
    }
  }
  return 0;
}

std::string statLine(std::int64_t pid) {
  return firstLine(std::filesystem::path("/proc") / std::to_string(pid) / "stat");
}

}  // namespace

std::uint64_t processStartTicks(std::int64_t pid) {
  if (pid <= 0) return 0;
  return startTicksOf(statLine(pid));
}

ProcessView viewProcess(std::int64_t pid) {
  ProcessView view;
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return view;
  // Refused is there too: another user's.
  view.exists = ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
  if (!view.exists) return view;
  const std::string stat = statLine(pid);
  const auto open = stat.find('(');
  const auto close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return view;
  view.inspectable = true;
  view.name = stat.substr(open + 1, close - open - 1);
  view.processStart = startTicksOf(stat);
  std::ifstream status(std::filesystem::path("/proc") / std::to_string(pid) / "status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("Uid:")) continue;
    std::istringstream ids(line.substr(4));
    if (std::uint32_t real = 0; ids >> real) view.owner = real;
    break;
  }
  view.program = processProgramName(pid);
  return view;
}

double clockTicksPerSecond() {
  const long ticks = ::sysconf(_SC_CLK_TCK);
  return ticks > 0 ? static_cast<double>(ticks) : 100.0;
}

double secondsSinceBoot() { return seconds(CLOCK_BOOTTIME); }

double secondsSuspendedSinceBoot() {
  const double boot = seconds(CLOCK_BOOTTIME);
  const double monotonic = seconds(CLOCK_MONOTONIC);
  const double suspended = boot - monotonic;
  return suspended > 0 ? suspended : 0;
}

std::optional<std::string> processProgramName(std::int64_t pid) {
  if (pid <= 0) return std::nullopt;
  std::error_code error;
  std::string target =
      std::filesystem::read_symlink(std::filesystem::path("/proc") / std::to_string(pid) / "exe", error)
          .string();
  if (error || target.empty()) return std::nullopt;
  constexpr std::string_view kDeleted = " (deleted)";
  if (target.size() > kDeleted.size() && target.ends_with(kDeleted)) target.resize(target.size() - kDeleted.size());
  return std::filesystem::path(target).filename().string();
}

std::vector<std::int64_t> processesLocking(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::vector<std::int64_t> holders;
  struct stat target {};
  if (::stat(file.c_str(), &target) != 0) return holders;
  std::error_code error;
  const auto canonical = fs::canonical(file, error);
  if (error) return holders;
  // fdinfo names a lock by device and inode ("lock:\t1: OFDLCK ADVISORY
  // WRITE -1 fe:00:1234 0 EOF"); the device as the kernel prints it may not
  // be stat's (btrfs), so the inode and the descriptor's path decide.
  const std::string inode = ":" + std::to_string(target.st_ino) + " ";
  try {
    scanProcesses(canonical, inode, holders);
  } catch (const std::exception&) {
    // A process that ended while it was read: what was found stands.
  }
  return holders;
}

ProcessIdentity ProcessIdentity::current() {
  ProcessIdentity identity;
  identity.pid = ::getpid();
  identity.bootId = currentBootId();
  identity.processStart = processStartTicks(identity.pid);
  return identity;
}

bool ProcessIdentity::isRunning() const {
  if (pid <= 0) return false;
  const std::string boot = currentBootId();
  if (!bootId.empty() && !boot.empty() && bootId != boot) return false;  // rebooted since
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // The number may have gone to another process since.
  return processStart == 0 || processStartTicks(pid) == processStart;
}

}  // namespace kelvra
