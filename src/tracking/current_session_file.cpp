#include "tracking/current_session_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "base/atomic_file.h"
#include "base/paths.h"
#include "tracking/local_time.h"

namespace kelvra {

namespace {

// At most kMaximumCurrentSessionFileSize + 1 bytes of a regular file, never
// following a link and never waiting on a FIFO or device; none otherwise.
std::optional<std::string> readSmallRegularFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size > static_cast<off_t>(kMaximumCurrentSessionFileSize)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text(kMaximumCurrentSessionFileSize + 1, '\0');
  std::size_t size = 0;
  while (size < text.size()) {
    const ssize_t got = ::read(fd, text.data() + size, text.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
  }
  ::close(fd);
  // Grown past the limit while being read: not ours either.
  if (size > kMaximumCurrentSessionFileSize) return std::nullopt;
  text.resize(size);
  return text;
}

std::string at(double timestamp) {
  return local_time::localDateTime(timePointFromSeconds(timestamp));
}

}  // namespace

std::filesystem::path currentSessionFilePath() { return xdgDataHome() / "kelvra" / "current_session.json"; }

void writeCurrentSessionFile(const std::filesystem::path& path,
                             const CurrentSessionRecord& record) {
  try {
    nlohmann::json object = {{"app_name", record.appName},
                             {"start_timestamp", record.startTimestamp},
                             {"stream_type", "app_usage"},
                             {"last_seen_timestamp", record.lastSeenTimestamp},
                             {"pid", record.writer.pid},
                             {"boot_id", record.writer.bootId},
                             {"process_start", record.writer.processStart}};
    if (record.startMonotonic) object["start_monotonic"] = *record.startMonotonic;
    if (record.lastSeenMonotonic) object["last_seen_monotonic"] = *record.lastSeenMonotonic;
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
  const auto text = readSmallRegularFile(path);
  if (!text) return std::nullopt;
  const auto json = nlohmann::json::parse(*text, nullptr, false);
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
  record.startMonotonic = number("start_monotonic");
  record.lastSeenMonotonic = number("last_seen_monotonic");
  if (const auto pid = json.find("pid"); pid != json.end() && pid->is_number_integer()) {
    record.writer.pid = pid->get<std::int64_t>();
  }
  if (const auto boot = json.find("boot_id");
      boot != json.end() && !(boot->is_string() && boot->get<std::string>().empty())) {
    if (boot->is_string() && isBootId(boot->get<std::string>())) {
      record.writer.bootId = boot->get<std::string>();
    } else {
      // Named in the log only: bounded, so a file of 64 KiB is not one line of it.
      record.malformedBootId =
          boot->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).substr(0, 64);
    }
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

RecoveryBounds RecoveryBounds::forThisBoot(const Clock& clock) {
  RecoveryBounds bounds;
  bounds.now = clock.secondsSince1970();
  bounds.bootId = currentBootId();
  if (const double up = clock.bootSeconds(); up > 0) bounds.bootTimestamp = bounds.now - up;
  bounds.ticksPerSecond = clockTicksPerSecond();
  return bounds;
}

LeftOverOutcome sessionLeftByDeadWriter(const CurrentSessionRecord& record,
                                        const RecoveryBounds& bounds, double minimumSeconds) {
  double start = record.startTimestamp;
  double end = record.lastSeenTimestamp;
  if (record.appName.empty() || !std::isfinite(start) || !(start > 0))
    return {std::nullopt, "it names no session"};
  if (!std::isfinite(end) || end <= 0) return {std::nullopt, "it holds no last sign of life"};
  if (end > bounds.now) return {std::nullopt, "its last sign of life lies ahead of the clock"};
  // How long it ran, as its writer's own clock that never jumps tells it:
  // both readings come from the boot the writer ran in, whichever that was.
  std::optional<double> ran;
  if (record.startMonotonic && record.lastSeenMonotonic && std::isfinite(*record.startMonotonic) &&
      std::isfinite(*record.lastSeenMonotonic) && *record.startMonotonic > 0 &&
      *record.lastSeenMonotonic >= *record.startMonotonic) {
    ran = *record.lastSeenMonotonic - *record.startMonotonic;
  }
  if (end < start && !ran) return {std::nullopt, "its last sign of life comes before its start"};

  // Which boot the writer lived in: the one the file names, else the one
  // its last sign of life lies in.
  const auto& writer = record.writer;
  const bool lastSeenInThisBoot = bounds.bootTimestamp && end > *bounds.bootTimestamp;
  const bool named = !writer.bootId.empty() && !bounds.bootId.empty();
  const bool namesThisBoot = named && writer.bootId == bounds.bootId;
  bool thisBoot = namesThisBoot;
  std::string note;
  if (named && !namesThisBoot) {
    if (lastSeenInThisBoot) {
      return {std::nullopt, "it names another boot, yet its last sign of life, " + at(end) +
                                ", lies in this one, which began at " + at(*bounds.bootTimestamp)};
    }
    note = "it was written in an earlier boot";
  } else if (!named) {
    note = !record.malformedBootId.empty()
               ? "its boot_id " + record.malformedBootId + " names no boot"
           : writer.bootId.empty() ? std::string("it names no boot")
                                   : std::string("this boot's id is unknown");
    if (lastSeenInThisBoot) {
      thisBoot = true;
      note += "; taken for this boot's, where its last sign of life lies";
    } else if (bounds.bootTimestamp) {
      note +=
          "; taken for an earlier boot's, as its last sign of life comes before this boot began";
    }
  }

  // A wall-clock step (or a sleep) inside the session is not use, and a
  // clock set back loses none of it: it lasted what it ran. Set forward, it
  // keeps its start; set back, it ends at its last sign of life, the later
  // reading.
  if (ran) {
    const auto said = [](double value) { return std::to_string(std::llround(value)) + " s"; };
    if (*ran + 1.0 < end - start) {
      note += std::string(note.empty() ? "" : "; ") + "counted the " + said(*ran) + " it ran, not the " +
              said(end - start) + " its wall clock moved";
      end = start + *ran;
    } else if (*ran > end - start + 1.0) {
      note += std::string(note.empty() ? "" : "; ") + "counted the " + said(*ran) + " it ran up to its last sign " +
              "of life, its wall clock having gone back by " + said(*ran - (end - start));
      start = end - *ran;
    }
  }

  // The earliest moment the writer could have seen, and why.
  struct Bound {
    double at;
    const char* what;
  };
  std::vector<Bound> earliest;
  if (thisBoot && bounds.bootTimestamp) {
    earliest.push_back({*bounds.bootTimestamp, "this boot began"});
    if (writer.processStart > 0 && bounds.ticksPerSecond > 0) {
      earliest.push_back({*bounds.bootTimestamp + static_cast<double>(writer.processStart) / bounds.ticksPerSecond,
                          "its process started"});
    }
  }
  if (bounds.lastStoredEnd && std::isfinite(*bounds.lastStoredEnd))
    earliest.push_back({*bounds.lastStoredEnd, "the last stored session ended"});

  const Bound* cut = nullptr;
  for (const auto& bound : earliest) {
    if (bound.at > start && (!cut || bound.at > cut->at)) cut = &bound;
  }
  auto withNote = [&](const std::string& what) { return note.empty() ? what : note + "; " + what; };
  if (cut) {
    const double from = cut->at;
    if (!(end - from >= minimumSeconds))
      return {std::nullopt,
              withNote("nothing of it is left after " + at(from) + ", when " + cut->what)};
    note = withNote("counted from " + at(from) + ", when " + cut->what + ", not from " + at(start));
    start = from;
  }
  const double duration = end - start;
  if (!(duration >= minimumSeconds))
    return {std::nullopt, withNote("it lasted less than " +
                                   std::to_string(static_cast<int>(minimumSeconds)) + " s")};
  return {LeftOverSession{record.appName, start, duration}, note};
}

}  // namespace kelvra
