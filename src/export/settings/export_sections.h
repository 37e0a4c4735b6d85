#pragma once

// The vocabularies of what an export holds: formats, sections and columns,
// and the persisted choices over them.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra {

enum class ExportFormat { csv, json, yaml, markdown, obsidian };

const std::vector<ExportFormat>& allExportFormats();
std::string rawValue(ExportFormat format);
std::optional<ExportFormat> exportFormatFromRaw(const std::string& raw);
std::string displayName(ExportFormat format);
std::string fileExtension(ExportFormat format);

enum class ExportSection {
  summary,
  apps,
  categories,
  trends,
  sessions,
  heatmap,
  rawSessions,
  webHistory,
  topDomains,
  contextSwitches,
  appTransitions,
  periodComparison,
  inputTopWords,
  inputTopKeys,
  inputCursorHeatmap,
  inputTypingIntensity,
  inputRawKeystrokes,
  inputRawMouseEvents,
};

const std::vector<ExportSection>& allExportSections();
std::string rawValue(ExportSection section);
std::optional<ExportSection> exportSectionFromRaw(const std::string& raw);
std::string title(ExportSection section);
std::string symbolName(ExportSection section);
std::string description(ExportSection section);

enum class ExportField {
  appName, startTime, endTime, durationSeconds, totalSeconds, sessionCount, category, date,
  weekday, hour, focusBlocks, metric, value, word, wordCount, keyCode, keyLabel, keyCount,
  screenID, binX, binY, samples, timestamp, bundleID, modifiers, character, isWordBoundary,
  secureInput, eventKind, mouseButton, x, y, scrollDX, scrollDY, intensityCount,
};

const std::vector<ExportField>& allExportFields();
std::string rawValue(ExportField field);
std::optional<ExportField> exportFieldFromRaw(const std::string& raw);

struct ExportSectionSelection {
  std::vector<ExportSection> sections;  // order kept, duplicates kept
  bool operator==(const ExportSectionSelection&) const = default;
};

struct ExportFieldSelection {
  std::set<ExportField> selectedFields;

  // The fields of `ordered` that the selection holds, in that order.
  std::vector<ExportField> filtered(const std::vector<ExportField>& ordered) const;
  bool operator==(const ExportFieldSelection&) const = default;
};

// Columns of the raw-session files: the "details" selection applied to the
// four candidate columns; all four when it names none of them.
std::vector<ExportField> rawSessionColumns(const std::optional<ExportFieldSelection>& details);

// Decoders throw nlohmann::json::exception (or std::invalid_argument for an
// unknown stored value), which fails the enclosing document.
void to_json(nlohmann::json& json, ExportFormat value);
void from_json(const nlohmann::json& json, ExportFormat& value);
void to_json(nlohmann::json& json, const ExportSectionSelection& value);
void from_json(const nlohmann::json& json, ExportSectionSelection& value);
void to_json(nlohmann::json& json, const ExportFieldSelection& value);
void from_json(const nlohmann::json& json, ExportFieldSelection& value);

}  // namespace kelvra
