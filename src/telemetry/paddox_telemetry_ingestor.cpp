#include "telemetry/paddox_telemetry_ingestor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/file_error.h"
#include "base/json_coding.h"
#include "base/log.h"
#include "base/paths.h"
#include "telemetry/sha256.h"

namespace kelvra {
namespace {

constexpr const char* kLogComponent = "PaddoxTelemetry";
constexpr std::size_t kReadChunkBytes = 1024 * 1024;
// Bytes before the offset whose digest identifies the file's consumed part.
constexpr std::int64_t kTailBytes = 64;

class FdGuard {
 public:
  explicit FdGuard(int fd) : m_fd(fd) {}
  ~FdGuard() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

// Reads up to `size` bytes at `offset`; fewer only at the end of the file.
std::size_t readAt(int fd, const std::filesystem::path& path, char* buffer, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError("read events file", path, errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::string tailDigest(int fd, const std::filesystem::path& path, std::int64_t offset) {
  const std::int64_t length = std::min(kTailBytes, offset);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  bytes.resize(readAt(fd, path, bytes.data(), bytes.size(), offset - length));
  return sha256HexString(bytes);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end - p < length) return false;
    if (p[1] < low || p[1] > high) return false;
    for (int i = 2; i < length; ++i) {
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    }
    p += length;
  }
  return true;
}

std::string numberText(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
  if (error != std::errc()) return value.dump();
  return std::string(buffer, end);
}

}  // namespace

// Splits bytes into lines and parses each complete one; shared by the
// in-memory parse and the chunked file reader.
class PaddoxTelemetryIngestor::LineReader {
 public:
  LineReader(const PaddoxTelemetryIngestor& ingestor, int fd, std::filesystem::path path, std::int64_t start,
             std::int64_t end)
      : m_ingestor(ingestor), m_fd(fd), m_path(std::move(path)), m_position(start), m_start(start), m_end(end) {}

  // Adds the records of the next chunk(s) to `batch`; false once the file
  // has been read to the end.
  bool nextBatch(std::vector<PaddoxTelemetryEventRecord>& batch) {
    m_batch = &batch;
    if (m_chunk.empty()) m_chunk.resize(kReadChunkBytes);
    while (batch.empty() && m_position < m_end) {
      const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(kReadChunkBytes, m_end - m_position));
      const std::size_t got = readAt(m_fd, m_path, m_chunk.data(), wanted, m_position);
      if (got == 0) {
        m_end = m_position;  // the file was cut short while we read it
        break;
      }
      feed(std::string_view(m_chunk.data(), got), m_position);
      m_position += static_cast<std::int64_t>(got);
    }
    m_batch = nullptr;
    return m_position < m_end;
  }

  // Feeds bytes that start at `offset` of the stream.
  void feed(std::string_view bytes, std::int64_t offset) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const void* found = std::memchr(bytes.data() + i, '\n', bytes.size() - i);
      if (!found) {
        if (!m_discarding) {
          m_pending.append(bytes.data() + i, bytes.size() - i);
          if (m_pending.size() > kMaxLineBytes) {
            m_discarding = true;
            releasePending();
          }
        }
        return;
      }
      const std::size_t lf = static_cast<const char*>(found) - bytes.data();
      if (m_discarding) {
        // The overlong line ends here: counted and passed over.
        ++m_linesRead;
        ++m_skippedLines;
        m_discarding = false;
      } else if (m_pending.empty()) {
        handleLine(bytes.substr(i, lf - i));
      } else {
        m_pending.append(bytes.data() + i, lf - i);
        handleLine(m_pending);
        releasePending();
      }
      m_consumedEnd = offset + static_cast<std::int64_t>(lf) + 1;
      i = lf + 1;
    }
  }

  void setBatch(std::vector<PaddoxTelemetryEventRecord>* batch) { m_batch = batch; }
  std::int64_t linesRead() const { return m_linesRead; }
  std::int64_t skippedLines() const { return m_skippedLines; }
  std::int64_t bytesConsumed() const { return m_consumedEnd < 0 ? 0 : m_consumedEnd - m_start; }

 private:
  void handleLine(std::string_view line) {
    if (line.empty()) return;
    ++m_linesRead;
    std::optional<PaddoxTelemetryEventRecord> record;
    if (isValidUtf8(line)) record = m_ingestor.parseLine(line);
    if (record) {
      m_batch->push_back(std::move(*record));
    } else {
      ++m_skippedLines;
    }
  }

  void releasePending() {
    m_pending.clear();
    if (m_pending.capacity() > kReadChunkBytes) m_pending.shrink_to_fit();
  }

  const PaddoxTelemetryIngestor& m_ingestor;
  int m_fd;
  std::filesystem::path m_path;
  std::int64_t m_position;
  std::int64_t m_start;
  std::int64_t m_end;
  std::int64_t m_consumedEnd = -1;
  std::int64_t m_linesRead = 0;
  std::int64_t m_skippedLines = 0;
  bool m_discarding = false;
  std::string m_pending;
  std::vector<char> m_chunk;
  std::vector<PaddoxTelemetryEventRecord>* m_batch = nullptr;
};

struct PaddoxTelemetryIngestor::FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t offset = 0;
  std::string tail;

  bool operator==(const FileIdentity&) const = default;
};

PaddoxTelemetryIngestor::PaddoxTelemetryIngestor(std::filesystem::path eventsFile, PaddoxTelemetryStore store,
                                                 std::shared_ptr<PreferencesStore> preferences, const Clock& clock)
    : m_eventsFile(std::move(eventsFile)),
      m_store(std::move(store)),
      m_preferences(std::move(preferences)),
      m_clock(clock) {}

std::filesystem::path PaddoxTelemetryIngestor::defaultEventsFilePath() {
  return xdgDataHome() / "kelvra" / "paddox-telemetry" / "events.ndjson";
}

std::int64_t PaddoxTelemetryIngestor::storedOffset() const {
  if (const auto exact = m_preferences->intValue(kPaddoxTelemetryLastConsumedOffsetKey)) {
    return *exact < 1 ? 0 : *exact;
  }
  const auto value = m_preferences->doubleValue(kPaddoxTelemetryLastConsumedOffsetKey);
  // 2^63 is the first double that no longer fits.
  if (!value || !(*value >= 1) || *value >= 9223372036854775808.0) return 0;
  return static_cast<std::int64_t>(*value);
}

std::optional<PaddoxTelemetryIngestor::FileIdentity> PaddoxTelemetryIngestor::storedIdentity() const {
  const auto value = m_preferences->jsonValue(kPaddoxTelemetryEventsFileIdentityKey);
  if (!value || !value->is_object()) return std::nullopt;
  const auto device = value->find("device");
  const auto inode = value->find("inode");
  const auto offset = value->find("offset");
  const auto tail = value->find("tail");
  if (device == value->end() || !device->is_number_unsigned() || inode == value->end() ||
      !inode->is_number_unsigned() || offset == value->end() || !offset->is_number_integer() ||
      tail == value->end() || !tail->is_string()) {
    return std::nullopt;
  }
  return FileIdentity{device->get<std::uint64_t>(), inode->get<std::uint64_t>(), offset->get<std::int64_t>(),
                      tail->get<std::string>()};
}

void PaddoxTelemetryIngestor::storeIdentity(const FileIdentity& identity) {
  if (storedIdentity() == identity) return;
  m_preferences->setJson(kPaddoxTelemetryEventsFileIdentityKey,
                         nlohmann::json{{"device", identity.device},
                                        {"inode", identity.inode},
                                        {"offset", identity.offset},
                                        {"tail", identity.tail}});
}

void PaddoxTelemetryIngestor::recordImport(std::int64_t insertedEvents) {
  m_preferences->setInt(kPaddoxTelemetryLastImportCountKey, insertedEvents);
  m_preferences->setDouble(kPaddoxTelemetryLastImportDateKey, m_clock.secondsSince1970());
}

PaddoxTelemetryImportResult PaddoxTelemetryIngestor::importNewEvents() {
  std::lock_guard lock(m_mutex);
  m_store.databaseURL();

  const int fd = ::open(m_eventsFile.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      PaddoxTelemetryImportResult result;
      result.consumedOffset = storedOffset();
      recordImport(0);
      return result;
    }
    throw FileError("open events file", m_eventsFile, errno);
  }
  FdGuard guard(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw FileError("inspect events file", m_eventsFile, errno);
  if (!S_ISREG(st.st_mode)) throw FileError("read events file", m_eventsFile, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  const std::int64_t size = st.st_size;
  const auto device = static_cast<std::uint64_t>(st.st_dev);
  const auto inode = static_cast<std::uint64_t>(st.st_ino);

  std::int64_t offset = storedOffset();
  bool startOver = size < offset;
  if (!startOver && offset > 0) {
    // Only an identity recorded for this very offset can vouch for it.
    if (const auto identity = storedIdentity(); identity && identity->offset == offset) {
      startOver = identity->device != device || identity->inode != inode ||
                  identity->tail != tailDigest(fd, m_eventsFile, offset);
    }
  }
  if (startOver) {
    logLine(kLogComponent, "The events file was replaced or truncated; reading it from its start");
    offset = 0;
    m_preferences->setInt(kPaddoxTelemetryLastConsumedOffsetKey, 0);
  }

  PaddoxTelemetryImportResult result;
  result.consumedOffset = offset;
  if (offset >= size) {
    storeIdentity({device, inode, offset, tailDigest(fd, m_eventsFile, offset)});
    recordImport(0);
    return result;
  }

  LineReader reader(*this, fd, m_eventsFile, offset, size);
  const auto counts = m_store.importEventBatches(
      [&reader](std::vector<PaddoxTelemetryEventRecord>& batch) { return reader.nextBatch(batch); });
  if (reader.bytesConsumed() < 1) {
    recordImport(0);
    return result;
  }

  const std::int64_t newOffset = offset + reader.bytesConsumed();
  m_preferences->setInt(kPaddoxTelemetryLastConsumedOffsetKey, newOffset);
  storeIdentity({device, inode, newOffset, tailDigest(fd, m_eventsFile, newOffset)});

  result.linesRead = reader.linesRead();
  result.skippedLines = reader.skippedLines();
  result.insertedEvents = counts.events;
  result.insertedFocusIntervals = counts.focusIntervals;
  result.insertedTraceSummaries = counts.traceSummaries;
  result.bytesConsumed = reader.bytesConsumed();
  result.consumedOffset = newOffset;
  if (result.skippedLines > 0) {
    logLine(kLogComponent, "Skipped " + std::to_string(result.skippedLines) + " of " +
                               std::to_string(result.linesRead) + " lines that were not focus-interval events");
  }
  recordImport(result.insertedEvents);
  return result;
}

PaddoxTelemetryStatus PaddoxTelemetryIngestor::status(std::optional<bool> isEnabled) {
  std::lock_guard lock(m_mutex);
  PaddoxTelemetryStatus status;
  status.isEnabled = isEnabled ? *isEnabled : m_preferences->boolValue(kPaddoxTelemetryEnabledKey).value_or(false);
  struct stat st {};
  status.eventFileExists = ::stat(m_eventsFile.c_str(), &st) == 0;
  status.eventFilePath = m_eventsFile.string();
  status.eventFileSize = status.eventFileExists ? static_cast<std::int64_t>(st.st_size) : 0;
  try {
    status.databasePath = m_store.databaseURL().string();
  } catch (const std::exception&) {
    status.databasePath = m_store.databasePath().string();
  }
  status.lastConsumedOffset = storedOffset();
  status.lastImportCount = m_preferences->intValue(kPaddoxTelemetryLastImportCountKey).value_or(0);
  status.lastImportDate = m_preferences->doubleValue(kPaddoxTelemetryLastImportDateKey);
  try {
    status.totalImportedEvents = m_store.totalEventCount();
  } catch (const std::exception&) {
    status.totalImportedEvents = 0;
  }
  try {
    status.recentRepoFocus = m_store.recentRepoFocus(5);
  } catch (const std::exception&) {
    status.recentRepoFocus.clear();
  }
  return status;
}

PaddoxTelemetryIngestor::ParsedBuffer PaddoxTelemetryIngestor::parseBuffer(std::string_view bytes) const {
  ParsedBuffer parsed;
  LineReader reader(*this, -1, {}, 0, 0);
  reader.setBatch(&parsed.records);
  reader.feed(bytes, 0);
  parsed.linesRead = reader.linesRead();
  parsed.skippedLines = reader.skippedLines();
  parsed.bytesConsumed = reader.bytesConsumed();
  return parsed;
}

std::optional<std::string> PaddoxTelemetryIngestor::stringValue(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  if (it->is_string()) {
    const auto& text = it->get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    return text;
  }
  if (it->is_boolean()) return it->get<bool>() ? "1" : "0";
  if (it->is_number()) return numberText(*it);
  return std::nullopt;
}

std::optional<double> PaddoxTelemetryIngestor::doubleValue(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  if (it->is_number()) return it->get<double>();
  if (!it->is_string()) return std::nullopt;
  std::string_view text = it->get_ref<const std::string&>();
  // The whole text must be the number: no white space around it.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string PaddoxTelemetryIngestor::derivedEventID(std::string_view type, std::string_view line) {
  std::string id(type);
  id += ':';
  id += sha256HexString(line);
  return id;
}

std::optional<std::string> PaddoxTelemetryIngestor::trimmedPayload(const nlohmann::json& object) {
  if (!object.is_object()) return std::nullopt;
  // Only what the parser reads is kept: transcripts, trace payloads, host
  // events and anything else the tool adds never reach the database.
  static constexpr const char* kKeptKeys[] = {
      "type",   "id",           "emitted_at", "repo_root",  "workspace_id", "pane_id",          "agent",
      "agent_status", "provider", "model",   "started_at", "ended_at",     "duration_seconds", "cwd",
      "foreground_cwd"};
  nlohmann::json payload = nlohmann::json::object();
  for (const char* key : kKeptKeys) {
    const auto value = object.find(key);
    if (value != object.end() && value->is_primitive()) payload[key] = *value;
  }
  // Keys come out sorted: the object keeps them in order. Text that is not
  // UTF-8 is replaced rather than failing the line.
  return payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<PaddoxTelemetryEventRecord> PaddoxTelemetryIngestor::parseLine(std::string_view line) const {
  // JSON text holds no NUL byte, and the parser would end the input at one:
  // an object followed by a NUL and anything else is not a JSON line.
  if (line.find('\0') != std::string_view::npos) return std::nullopt;
  if (jsonNestsDeeperThan(line, kMaxJsonDepth)) return std::nullopt;
  const nlohmann::json object = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (!object.is_object()) return std::nullopt;

  const std::string type = stringValue(object, "type").value_or(kPaddoxUnknownType);
  if (type != kPaddoxFocusIntervalType) return std::nullopt;

  // A duration that is given but cannot be a length of time marks the line
  // as malformed; storing it would poison every sum (and NaN cannot be
  // stored at all, which would fail the import of its neighbours).
  const auto duration = doubleValue(object, "duration_seconds");
  if (duration && (!std::isfinite(*duration) || *duration < 0)) return std::nullopt;

  PaddoxTelemetryEventRecord record;
  record.type = type;
  record.emittedAt = stringValue(object, "emitted_at").value_or("");
  if (record.emittedAt.empty()) record.emittedAt = formatISO8601(m_clock.now(), false);
  record.id = stringValue(object, "id").value_or("");
  if (record.id.empty()) record.id = derivedEventID(type, line);
  record.payloadJSON = trimmedPayload(object).value_or("{}");
  record.repoRoot = stringValue(object, "repo_root");
  record.workspaceID = stringValue(object, "workspace_id");
  record.paneID = stringValue(object, "pane_id");
  record.agent = stringValue(object, "agent");
  record.agentStatus = stringValue(object, "agent_status");
  record.provider = stringValue(object, "provider");
  record.model = stringValue(object, "model");

  auto startedAt = stringValue(object, "started_at");
  auto endedAt = stringValue(object, "ended_at");
  if (startedAt && endedAt && duration) {
    PaddoxFocusIntervalRecord focus;
    focus.id = record.id;
    focus.startedAt = std::move(*startedAt);
    focus.endedAt = std::move(*endedAt);
    focus.durationSeconds = *duration;
    focus.repoRoot = record.repoRoot;
    focus.cwd = stringValue(object, "cwd");
    if (!focus.cwd) focus.cwd = stringValue(object, "foreground_cwd");
    focus.agent = record.agent;
    focus.agentStatus = record.agentStatus;
    focus.provider = record.provider;
    focus.model = record.model;
    record.focusInterval = std::move(focus);
  }
  return record;
}

}  // namespace kelvra
