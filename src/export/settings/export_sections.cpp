#include "export/settings/export_sections.h"

#include <array>
#include <stdexcept>

namespace kelvra {
namespace {

struct FormatRow {
  ExportFormat format;
  const char* raw;
  const char* name;
  const char* extension;
};
constexpr std::array<FormatRow, 5> kFormats{{
    {ExportFormat::csv, "csv", "CSV", "csv"},
    {ExportFormat::json, "json", "JSON", "json"},
    {ExportFormat::yaml, "yaml", "YAML", "yaml"},
    {ExportFormat::markdown, "markdown", "Markdown", "md"},
    {ExportFormat::obsidian, "obsidian", "Obsidian", "md"},
}};

struct SectionRow {
  ExportSection section;
  const char* raw;
  const char* title;
  const char* symbol;
  const char* description;
};
constexpr std::array<SectionRow, 18> kSections{{
    {ExportSection::summary, "summary", "Summary", "chart.bar.doc.horizontal",
     "Total time and averages"},
    {ExportSection::apps, "apps", "Top Apps", "app.badge", "Usage time per application"},
    {ExportSection::categories, "categories", "Categories", "folder", "Usage time by category"},
    {ExportSection::trends, "trends", "Trends", "chart.line.uptrend.xyaxis",
     "Daily/weekly usage over time"},
    {ExportSection::sessions, "sessions", "Session Distribution", "clock",
     "Session length distribution"},
    {ExportSection::heatmap, "heatmap", "Heatmap", "square.grid.3x3", "Usage by weekday and hour"},
    {ExportSection::rawSessions, "raw_sessions", "Raw Sessions", "list.bullet",
     "Individual session records"},
    {ExportSection::webHistory, "web_history", "Web History", "globe", "Browser history visits"},
    {ExportSection::topDomains, "top_domains", "Top Domains", "link", "Most visited domains"},
    {ExportSection::contextSwitches, "context_switches", "Context Switches",
     "arrow.triangle.swap", "App switching frequency by hour"},
    {ExportSection::appTransitions, "app_transitions", "App Transitions",
     "arrow.right.arrow.left", "Most common app-to-app switches"},
    {ExportSection::periodComparison, "period_comparison", "Period Comparison",
     "chart.bar.xaxis.ascending", "Current vs previous period delta"},
    {ExportSection::inputTopWords, "input_top_words", "Top Typed Words", "text.word.spacing",
     "Most-typed words (requires Full content)"},
    {ExportSection::inputTopKeys, "input_top_keys", "Top Typed Keys", "keyboard",
     "Press counts per virtual key code"},
    {ExportSection::inputCursorHeatmap, "input_cursor_heatmap", "Cursor Heatmap Bins",
     "square.grid.3x3.topleft.filled", "Cursor density bins per screen"},
    {ExportSection::inputTypingIntensity, "input_typing_intensity", "Typing Intensity",
     "waveform.path.ecg", "Keystrokes per minute over time"},
    {ExportSection::inputRawKeystrokes, "input_raw_keystrokes", "Raw Keystrokes",
     "keyboard.badge.eye", "Every keystroke event row (very large)"},
    {ExportSection::inputRawMouseEvents, "input_raw_mouse_events", "Raw Mouse Events",
     "cursorarrow.motionlines", "Every mouse event row (very large)"},
}};

constexpr std::array<const char*, 35> kFieldRaw{
    "app_name",     "start_time", "end_time",         "duration_seconds", "total_seconds",
    "session_count", "category",  "date",             "weekday",          "hour",
    "focus_blocks", "metric",     "value",            "word",             "word_count",
    "key_code",     "key_label",  "key_count",        "screen_id",        "bin_x",
    "bin_y",        "samples",    "timestamp",        "bundle_id",        "modifiers",
    "char",         "is_word_boundary", "secure_input", "event_kind",     "mouse_button",
    "x",            "y",          "scroll_dx",        "scroll_dy",        "intensity_count"};

const SectionRow& sectionRow(ExportSection section) {
  return kSections[static_cast<std::size_t>(section)];
}
const FormatRow& formatRow(ExportFormat format) {
  return kFormats[static_cast<std::size_t>(format)];
}

}  // namespace

const std::vector<ExportFormat>& allExportFormats() {
  static const std::vector<ExportFormat> all = [] {
    std::vector<ExportFormat> v;
    for (const auto& row : kFormats) v.push_back(row.format);
    return v;
  }();
  return all;
}
std::string rawValue(ExportFormat format) { return formatRow(format).raw; }
std::optional<ExportFormat> exportFormatFromRaw(const std::string& raw) {
  for (const auto& row : kFormats)
    if (raw == row.raw) return row.format;
  return std::nullopt;
}
std::string displayName(ExportFormat format) { return formatRow(format).name; }
std::string fileExtension(ExportFormat format) { return formatRow(format).extension; }

const std::vector<ExportSection>& allExportSections() {
  static const std::vector<ExportSection> all = [] {
    std::vector<ExportSection> v;
    for (const auto& row : kSections) v.push_back(row.section);
    return v;
  }();
  return all;
}
std::string rawValue(ExportSection section) { return sectionRow(section).raw; }
std::optional<ExportSection> exportSectionFromRaw(const std::string& raw) {
  for (const auto& row : kSections)
    if (raw == row.raw) return row.section;
  return std::nullopt;
}
std::string title(ExportSection section) { return sectionRow(section).title; }
std::string symbolName(ExportSection section) { return sectionRow(section).symbol; }
std::string description(ExportSection section) { return sectionRow(section).description; }

const std::vector<ExportField>& allExportFields() {
  static const std::vector<ExportField> all = [] {
    std::vector<ExportField> v;
    for (std::size_t i = 0; i < kFieldRaw.size(); ++i) v.push_back(static_cast<ExportField>(i));
    return v;
  }();
  return all;
}
std::string rawValue(ExportField field) { return kFieldRaw[static_cast<std::size_t>(field)]; }
std::optional<ExportField> exportFieldFromRaw(const std::string& raw) {
  for (std::size_t i = 0; i < kFieldRaw.size(); ++i)
    if (raw == kFieldRaw[i]) return static_cast<ExportField>(i);
  return std::nullopt;
}

std::vector<ExportField> ExportFieldSelection::filtered(
    const std::vector<ExportField>& ordered) const {
  std::vector<ExportField> out;
  for (ExportField field : ordered)
    if (selectedFields.contains(field)) out.push_back(field);
  return out;
}

std::vector<ExportField> rawSessionColumns(const std::optional<ExportFieldSelection>& details) {
  const std::vector<ExportField> candidates{ExportField::appName, ExportField::startTime,
                                            ExportField::endTime, ExportField::durationSeconds};
  if (!details) return candidates;
  auto columns = details->filtered(candidates);
  return columns.empty() ? candidates : columns;
}

void to_json(nlohmann::json& json, ExportFormat value) { json = rawValue(value); }
void from_json(const nlohmann::json& json, ExportFormat& value) {
  auto format = exportFormatFromRaw(json.get<std::string>());
  if (!format) throw std::invalid_argument("Cannot initialize ExportFormat from invalid value");
  value = *format;
}

void to_json(nlohmann::json& json, const ExportSectionSelection& value) {
  auto sections = nlohmann::json::array();
  for (ExportSection section : value.sections) sections.push_back(rawValue(section));
  json = nlohmann::json{{"sections", sections}};
}
void from_json(const nlohmann::json& json, ExportSectionSelection& value) {
  ExportSectionSelection out;
  for (const auto& item : json.at("sections")) {
    auto section = exportSectionFromRaw(item.get<std::string>());
    if (!section) throw std::invalid_argument("Cannot initialize ExportSection from invalid value");
    out.sections.push_back(*section);
  }
  value = std::move(out);
}

void to_json(nlohmann::json& json, const ExportFieldSelection& value) {
  auto fields = nlohmann::json::array();
  for (ExportField field : value.selectedFields) fields.push_back(rawValue(field));
  json = nlohmann::json{{"selectedFields", fields}};
}
void from_json(const nlohmann::json& json, ExportFieldSelection& value) {
  ExportFieldSelection out;
  for (const auto& item : json.at("selectedFields")) {
    auto field = exportFieldFromRaw(item.get<std::string>());
    if (!field) throw std::invalid_argument("Cannot initialize ExportField from invalid value");
    out.selectedFields.insert(*field);
  }
  value = std::move(out);
}

}  // namespace kelvra
