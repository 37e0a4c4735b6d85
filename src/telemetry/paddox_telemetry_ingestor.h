#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "base/preferences.h"
#include "telemetry/paddox_telemetry_store.h"
#include "telemetry/paddox_telemetry_types.h"

namespace kelvra {

// Preference keys of the import.
inline constexpr const char* kPaddoxTelemetryLastConsumedOffsetKey = "PaddoxTelemetryLastConsumedOffset";
inline constexpr const char* kPaddoxTelemetryLastImportCountKey = "PaddoxTelemetryLastImportCount";
inline constexpr const char* kPaddoxTelemetryLastImportDateKey = "PaddoxTelemetryLastImportDate";
inline constexpr const char* kPaddoxTelemetryEnabledKey = "PaddoxTelemetryEnabled";
// Which file the stored offset belongs to (device, inode, offset and a digest
// of the bytes just before it), so a replaced or truncated-and-regrown events
// file is read again from its start.
inline constexpr const char* kPaddoxTelemetryEventsFileIdentityKey = "PaddoxTelemetryEventsFileIdentity";

inline constexpr const char* kPaddoxFocusIntervalType = "paddox.focus_interval.v1";
inline constexpr const char* kPaddoxUnknownType = "paddox.unknown.v1";

// Imports the lines the outside tool appended to its events file since the
// last import into the telemetry store, and reports the import's status.
// Synchronous; imports and status calls run one at a time (an internal lock),
// so two imports requested together run one after the other and the second
// starts from the offset the first stored. Reads the events file in chunks,
// so memory stays bounded whatever the file's size. Never writes the file.
class PaddoxTelemetryIngestor {
 public:
  PaddoxTelemetryIngestor(std::filesystem::path eventsFile, PaddoxTelemetryStore store,
                          std::shared_ptr<PreferencesStore> preferences, const Clock& clock);

  // $XDG_DATA_HOME/kelvra/paddox-telemetry/events.ndjson (nothing created).
  static std::filesystem::path defaultEventsFilePath();

  const std::filesystem::path& eventsFileURL() const { return m_eventsFile; }
  const PaddoxTelemetryStore& store() const { return m_store; }

  // Throws FileError for the events file and ScreenTimeDataError (or
  // FileError) for the store; a failed import changes no stored value.
  PaddoxTelemetryImportResult importNewEvents();
  // Never throws.
  PaddoxTelemetryStatus status(std::optional<bool> isEnabled = std::nullopt);

  // The stored offset; missing, non-numeric or below 1 reads as 0.
  std::int64_t storedOffset() const;

  struct ParsedBuffer {
    std::vector<PaddoxTelemetryEventRecord> records;
    std::int64_t linesRead = 0;
    std::int64_t skippedLines = 0;
    std::int64_t bytesConsumed = 0;
  };
  // Complete lines of `bytes`; what follows the last line feed is left.
  ParsedBuffer parseBuffer(std::string_view bytes) const;
  // One line without its line feed → a focus-interval event, or nothing.
  std::optional<PaddoxTelemetryEventRecord> parseLine(std::string_view line) const;

  static std::optional<std::string> trimmedPayload(const nlohmann::json& object);
  static std::string derivedEventID(std::string_view type, std::string_view line);
  static std::optional<std::string> stringValue(const nlohmann::json& object, const char* key);
  static std::optional<double> doubleValue(const nlohmann::json& object, const char* key);

  // Lines longer than this are skipped without being held in memory.
  static constexpr std::size_t kMaxLineBytes = 16 * 1024 * 1024;
  // Deeper JSON is skipped as malformed (the serializer recurses).
  static constexpr int kMaxJsonDepth = 128;

 private:
  class LineReader;
  struct FileIdentity;

  void recordImport(std::int64_t insertedEvents);
  std::optional<FileIdentity> storedIdentity() const;
  void storeIdentity(const FileIdentity& identity);

  std::filesystem::path m_eventsFile;
  PaddoxTelemetryStore m_store;
  std::shared_ptr<PreferencesStore> m_preferences;
  const Clock& m_clock;
  std::mutex m_mutex;
};

}  // namespace kelvra
