#pragma once

// The persisted export preferences and the small values that travel with
// them. Each consumer loads a fresh copy; only the export screens save.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/preferences.h"
#include "export/settings/export_sections.h"
#include "export/settings/external_api_destination.h"

namespace kelvra {

using ExportDate = std::chrono::system_clock::time_point;

enum class CSVDelimiter { comma, tab, semicolon, pipe };
enum class CSVQuoteStyle { always, whenNeeded, never };
enum class JSONStructure { flat, nested };
enum class MarkdownTableStyle { github, simple, html };
enum class MarkdownHeadingStyle { atx, setext };
enum class FrontmatterStyle { yaml, toml };

std::string rawValue(CSVDelimiter value);
std::string rawValue(CSVQuoteStyle value);
std::string rawValue(JSONStructure value);
std::string rawValue(MarkdownTableStyle value);
std::string rawValue(MarkdownHeadingStyle value);
std::string rawValue(FrontmatterStyle value);

struct CSVExportOptions {
  CSVDelimiter delimiter = CSVDelimiter::comma;
  CSVQuoteStyle quoteStyle = CSVQuoteStyle::whenNeeded;
  bool includeHeader = true;
  bool includeMetadataComments = true;
  bool operator==(const CSVExportOptions&) const = default;
};

struct JSONExportOptions {
  JSONStructure structure = JSONStructure::nested;
  bool prettyPrint = true;
  bool includeMetadata = true;
  bool sortKeys = true;
  bool operator==(const JSONExportOptions&) const = default;
};

struct MarkdownExportOptions {
  bool includeTableOfContents = true;
  bool includeMetadataHeader = true;
  MarkdownTableStyle tableStyle = MarkdownTableStyle::github;
  MarkdownHeadingStyle headingStyle = MarkdownHeadingStyle::atx;
  bool includeHorizontalRules = true;
  bool includeEmoji = true;
  bool linkAppsToNotes = false;
  bool operator==(const MarkdownExportOptions&) const = default;
};

struct ObsidianExportOptions {
  bool includeFrontmatter = true;
  FrontmatterStyle frontmatterStyle = FrontmatterStyle::yaml;
  bool includeWikiLinks = true;
  bool includeTags = true;
  bool includeAliases = false;
  std::string dailyNoteFormat = "yyyy-MM-dd";
  std::string appNoteFolder = "Apps";
  bool createBacklinks = true;
  bool includeDataview = true;
  std::vector<std::string> customTags;
  bool operator==(const ObsidianExportOptions&) const = default;
};

enum class ExportTimestampFormat { iso8601Full, iso8601DateHour, dateOnly, unixEpoch };
std::string rawValue(ExportTimestampFormat value);
std::string displayName(ExportTimestampFormat value);
// In the process's current time zone.
std::string format(ExportTimestampFormat value, ExportDate date);

enum class RelativeDateRange {
  today, yesterday, last7Days, last30Days, thisWeek, lastWeek, thisMonth, lastMonth, thisYear,
};
const std::vector<RelativeDateRange>& allRelativeDateRanges();
std::string rawValue(RelativeDateRange value);
std::optional<RelativeDateRange> relativeDateRangeFromRaw(const std::string& raw);
std::string displayName(RelativeDateRange value);
// (start, end) in the current calendar and time zone.
std::pair<ExportDate, ExportDate> dateRange(RelativeDateRange value, ExportDate now);

struct ExportSettings {
  static constexpr const char* kPreferencesKey = "com.corvane.exportSettings";

  ExportTimestampFormat timestampFormat = ExportTimestampFormat::iso8601Full;
  CSVExportOptions csvOptions;
  JSONExportOptions jsonOptions;
  MarkdownExportOptions markdownOptions;
  ObsidianExportOptions obsidianOptions;
  std::optional<std::string> defaultExportDirectoryPath;
  std::optional<ExportDeliveryDestination> deliveryDestination;
  std::optional<ExternalAPIExportDestination> externalAPIDestination;
  std::map<std::string, ExportFieldSelection> fieldSelections;
  std::optional<std::string> exportFilenameTemplate;
  std::optional<ExportFormat> autoSaveExportFormat;
  std::optional<ExportSectionSelection> autoSaveExportSections;
  std::optional<RelativeDateRange> autoSaveRelativeDateRange;
  std::optional<std::string> autoSaveFilenameTemplate;
  std::optional<bool> autoSaveFormattedExportEnabled;

  // Defaults when nothing usable is stored. Never fails. A stored document
  // that does not decode stays untouched and is reported once per process.
  static ExportSettings load(PreferencesStore& preferences);
  static ExportSettings load() { return load(*standardPreferences()); }
  // False when the document could not be stored or written; `error` (when
  // given) then says why. An undecodable stored document is copied to
  // "<key>.corrupt" before it is replaced.
  bool save(PreferencesStore& preferences, std::string* error = nullptr) const;
  bool save() const { return save(*standardPreferences()); }

  static std::string sanitizedFilename(const std::optional<std::string>& text,
                                       const std::string& fallback);
  static std::string timestampedFilename(const std::string& base, ExportDate date,
                                         bool includeTimestamp);

  bool operator==(const ExportSettings&) const = default;
};

void to_json(nlohmann::json& json, const ExportSettings& value);
// Throws on any missing required key or unknown stored value.
void from_json(const nlohmann::json& json, ExportSettings& value);

// Progress of a running export; main thread only.
class ExportProgress {
 public:
  using Observer = std::function<void()>;

  int currentRow() const { return m_currentRow; }
  int totalRows() const { return m_totalRows; }
  bool isCancelled() const { return m_isCancelled; }
  bool isComplete() const { return m_isComplete; }
  void setCurrentRow(int value) { assign(m_currentRow, value); }
  void setTotalRows(int value) { assign(m_totalRows, value); }
  void setCancelled(bool value) { assign(m_isCancelled, value); }
  void setComplete(bool value) { assign(m_isComplete, value); }
  void reset();
  void markComplete();

  double fraction() const;
  std::string statusText() const;
  void setObserver(Observer observer) { m_observer = std::move(observer); }

 private:
  template <typename T>
  void assign(T& field, T value) {
    if (field == value) return;
    field = value;
    if (m_observer) m_observer();
  }
  int m_currentRow = 0;
  int m_totalRows = 0;
  bool m_isCancelled = false;
  bool m_isComplete = false;
  Observer m_observer;
};

// Decimal digits with the grouping separator of the current locale.
std::string groupedNumber(long long value);

}  // namespace kelvra
