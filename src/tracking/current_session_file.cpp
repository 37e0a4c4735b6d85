#include "tracking/current_session_file.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "base/atomic_file.h"
#include "base/paths.h"

namespace kelvra {

namespace {

// A real file is well under a kilobyte; anything far larger is not ours.
constexpr std::streamsize kMaximumFileSize = 64 * 1024;

std::string firstLine(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// Field 22 of /proc/<pid>/stat, counted after the command name, which may
// itself hold blanks and parentheses.
std::uint64_t processStartTicks(std::int64_t pid) {
  const std::string stat = firstLine(std::filesystem::path("/proc") / std::to_string(pid) / "stat");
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

std::string currentBootId() {
  return firstLine("/proc/sys/kernel/random/boot_id");
}

}  // namespace

std::filesystem::path currentSessionFilePath() { return xdgDataHome() / "kelvra" / "current_session.json"; }

SessionFileWriter SessionFileWriter::current() {
  SessionFileWriter writer;
  writer.pid = ::getpid();
  writer.bootId = currentBootId();
  writer.processStart = processStartTicks(writer.pid);
  return writer;
}

bool isSessionFileWriterRunning(const SessionFileWriter& writer) {
  if (writer.pid <= 0) return false;
  const std::string boot = currentBootId();
  if (!writer.bootId.empty() && !boot.empty() && writer.bootId != boot)
    return false;  // rebooted since
  if (::kill(static_cast<pid_t>(writer.pid), 0) != 0 && errno != EPERM) return false;
  // The number may have gone to another process since.
  return writer.processStart == 0 || processStartTicks(writer.pid) == writer.processStart;
}

void writeCurrentSessionFile(const std::filesystem::path& path,
                             const CurrentSessionRecord& record) {
  try {
    const nlohmann::json object = {{"app_name", record.appName},
                                   {"start_timestamp", record.startTimestamp},
                                   {"stream_type", "app_usage"},
                                   {"last_seen_timestamp", record.lastSeenTimestamp},
                                   {"pid", record.writer.pid},
                                   {"boot_id", record.writer.bootId},
                                   {"process_start", record.writer.processStart}};
    // An application name is not guaranteed to be valid UTF-8 (WM_CLASS is
    // Latin-1); replace rather than fail.
    const auto text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    ensurePrivateDirectory(path.parent_path());
    writeFileAtomically(path, text, 0600);
  } catch (const std::exception&) {
    // The file only informs the command-line tool and the next start; the session is unaffected.
  }
}

std::optional<CurrentSessionRecord> readCurrentSessionFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text(static_cast<size_t>(kMaximumFileSize) + 1, '\0');
  file.read(text.data(), kMaximumFileSize + 1);
  if (file.gcount() > kMaximumFileSize) return std::nullopt;
  text.resize(static_cast<size_t>(file.gcount()));
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  auto number = [&](const char* key) -> std::optional<double> {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
  };
  const auto app = json.find("app_name");
  const auto start = number("start_timestamp");
  if (app == json.end() || !app->is_string() || !start) return std::nullopt;
  CurrentSessionRecord record;
  record.appName = app->get<std::string>();
  record.startTimestamp = *start;
  record.lastSeenTimestamp = number("last_seen_timestamp").value_or(0);
  if (const auto pid = json.find("pid"); pid != json.end() && pid->is_number_integer()) {
    record.writer.pid = pid->get<std::int64_t>();
  }
  if (const auto boot = json.find("boot_id"); boot != json.end() && boot->is_string()) {
    record.writer.bootId = boot->get<std::string>();
  }
  if (const auto since = json.find("process_start");
      since != json.end() && since->is_number_unsigned()) {
    record.writer.processStart = since->get<std::uint64_t>();
  }
  return record;
}

void deleteCurrentSessionFile(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

std::optional<LeftOverSession> sessionLeftByDeadWriter(const CurrentSessionRecord& record,
                                                       double now, double minimumSeconds) {
  const double start = record.startTimestamp;
  const double end = record.lastSeenTimestamp;
  if (record.appName.empty() || !std::isfinite(start) || !std::isfinite(end) || !(start > 0))
    return std::nullopt;
  // A last sign of life before the start or after now is not one.
  if (end < start || end > now) return std::nullopt;
  const double duration = end - start;
  if (!(duration >= minimumSeconds)) return std::nullopt;
  return LeftOverSession{record.appName, start, duration};
}

}  // namespace kelvra
