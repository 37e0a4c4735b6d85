#pragma once

// The part of the export settings the coordinator and the renderers read:
// per-format options, the timestamp style of timestamp cells, the raw-session
// column choice, the output folder and the file-name template.

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace kelvra {

enum class CSVDelimiter { comma, tab, semicolon, pipe };
enum class CSVQuoteStyle { always, whenNeeded, never };
enum class JSONStructure { flat, nested };
enum class MarkdownTableStyle { github, simple, html };
enum class MarkdownHeadingStyle { atx, setext };

char delimiterCharacter(CSVDelimiter delimiter);

struct CSVExportOptions {
  CSVDelimiter delimiter = CSVDelimiter::comma;
  CSVQuoteStyle quoteStyle = CSVQuoteStyle::whenNeeded;
  bool includeHeader = true;
  bool includeMetadataComments = true;
  friend bool operator==(const CSVExportOptions&, const CSVExportOptions&) = default;
};

struct JSONExportOptions {
  JSONStructure structure = JSONStructure::nested;
  bool prettyPrint = true;
  bool includeMetadata = true;
  bool sortKeys = true;
  friend bool operator==(const JSONExportOptions&, const JSONExportOptions&) = default;
};

struct MarkdownExportOptions {
  bool includeTableOfContents = true;
  bool includeMetadataHeader = true;
  MarkdownTableStyle tableStyle = MarkdownTableStyle::github;
  MarkdownHeadingStyle headingStyle = MarkdownHeadingStyle::atx;
  bool includeHorizontalRules = true;
  bool includeEmoji = true;
  bool linkAppsToNotes = false;
  friend bool operator==(const MarkdownExportOptions&, const MarkdownExportOptions&) = default;
};

enum class ExportTimestampFormat { iso8601Full, iso8601DateHour, dateOnly, unixEpoch };

std::string rawValue(ExportTimestampFormat format);
std::string displayName(ExportTimestampFormat format);
// Fixed POSIX formatting in the process's current time zone.
std::string formatTimestamp(ExportTimestampFormat format, std::chrono::system_clock::time_point date);

// A stored column choice: the raw values of the selected fields.
struct ExportFieldSelection {
  std::set<std::string> selectedFields;
  friend bool operator==(const ExportFieldSelection&, const ExportFieldSelection&) = default;
};

inline constexpr const char* rawSessionFieldSelectionKey = "details";

struct ExportSettings {
  ExportTimestampFormat timestampFormat = ExportTimestampFormat::iso8601Full;
  CSVExportOptions csvOptions;
  JSONExportOptions jsonOptions;
  MarkdownExportOptions markdownOptions;
  std::optional<std::string> defaultExportDirectoryPath;
  std::map<std::string, ExportFieldSelection> fieldSelections;
  std::optional<std::string> exportFilenameTemplate;
};

}  // namespace kelvra
