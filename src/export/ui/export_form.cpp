#include "export/ui/export_form.h"

#include <algorithm>
#include <cctype>

namespace kelvra {
namespace {

struct PaneRow {
  ExportPane pane;
  const char* raw;
  const char* title;
  const char* subtitle;
  const char* symbol;
  ExportPaneGroup group;
};

constexpr PaneRow kPanes[] = {
    {ExportPane::configure, "configure", "Configure",
     "Choose the export mode, file format, and data sections.", "slider.horizontal.3",
     ExportPaneGroup::configure},
    {ExportPane::filters, "filters", "Filters", "Narrow exports by presets, apps, and categories.",
     "line.3.horizontal.decrease.circle", ExportPaneGroup::refine},
    {ExportPane::destination, "destination", "Destination",
     "Control where exports are written and how files are named.", "folder",
     ExportPaneGroup::deliver},
    {ExportPane::automation, "automation", "Automation",
     "Keep formatted files fresh or schedule recurring exports.", "clock.arrow.circlepath",
     ExportPaneGroup::deliver},
    {ExportPane::run, "run", "Run Export", "Review the current configuration and create the file.",
     "square.and.arrow.up", ExportPaneGroup::deliver},
};

const PaneRow& paneRow(ExportPane pane) {
  return kPanes[static_cast<int>(pane)];
}

struct ModeRow {
  ExportMode mode;
  const char* raw;
  const char* title;
  const char* description;
  const char* symbol;
};

constexpr ModeRow kModes[] = {
    {ExportMode::general, "general", "General", "Summary, top apps, categories, and trends",
     "doc.plaintext"},
    {ExportMode::extensive, "extensive", "Extensive",
     "Every section, including raw sessions, web history, analytics, and input tracking",
     "doc.on.doc"},
    {ExportMode::custom, "custom", "Custom", "Your saved or manually selected data sections",
     "slider.horizontal.3"},
};

const ModeRow& modeRow(ExportMode mode) {
  return kModes[static_cast<int>(mode)];
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string trimmed(const std::string& text) {
  const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
  const auto begin = std::find_if_not(text.begin(), text.end(), isSpace);
  const auto end =
      std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), isSpace).base();
  return std::string(begin, end);
}

}  // namespace

const std::vector<ExportPaneGroup>& allExportPaneGroups() {
  static const std::vector<ExportPaneGroup> all{ExportPaneGroup::configure, ExportPaneGroup::refine,
                                                ExportPaneGroup::deliver};
  return all;
}

const std::vector<ExportPane>& allExportPanes() {
  static const std::vector<ExportPane> all{ExportPane::configure, ExportPane::filters,
                                           ExportPane::destination, ExportPane::automation,
                                           ExportPane::run};
  return all;
}

std::string rawValue(ExportPaneGroup group) {
  switch (group) {
    case ExportPaneGroup::configure:
      return "Configure";
    case ExportPaneGroup::refine:
      return "Refine";
    case ExportPaneGroup::deliver:
      return "Deliver";
  }
  return {};
}

std::string rawValue(ExportPane pane) {
  return paneRow(pane).raw;
}
std::optional<ExportPane> exportPaneFromRaw(const std::string& raw) {
  for (const auto& row : kPanes)
    if (raw == row.raw) return row.pane;
  return std::nullopt;
}
std::string title(ExportPane pane) {
  return paneRow(pane).title;
}
std::string subtitle(ExportPane pane) {
  return paneRow(pane).subtitle;
}
std::string symbolName(ExportPane pane) {
  return paneRow(pane).symbol;
}
ExportPaneGroup group(ExportPane pane) {
  return paneRow(pane).group;
}

const std::vector<ExportMode>& allExportModes() {
  static const std::vector<ExportMode> all{ExportMode::general, ExportMode::extensive,
                                           ExportMode::custom};
  return all;
}
std::string rawValue(ExportMode mode) {
  return modeRow(mode).raw;
}
std::optional<ExportMode> exportModeFromRaw(const std::string& raw) {
  for (const auto& row : kModes)
    if (raw == row.raw) return row.mode;
  return std::nullopt;
}
std::string title(ExportMode mode) {
  return modeRow(mode).title;
}
std::string description(ExportMode mode) {
  return modeRow(mode).description;
}
std::string symbolName(ExportMode mode) {
  return modeRow(mode).symbol;
}

std::vector<ExportPaneGroupMatch> filteredPaneGroups(const std::string& searchText) {
  // Titles and subtitles are ASCII; a plain lower-casing is the whole rule.
  const std::string query = lowered(trimmed(searchText));
  std::vector<ExportPaneGroupMatch> result;
  for (const auto paneGroup : allExportPaneGroups()) {
    ExportPaneGroupMatch match{paneGroup, {}};
    for (const auto pane : allExportPanes()) {
      if (group(pane) != paneGroup) continue;
      if (query.empty() || lowered(title(pane)).find(query) != std::string::npos ||
          lowered(subtitle(pane)).find(query) != std::string::npos)
        match.panes.push_back(pane);
    }
    if (!match.panes.empty()) result.push_back(std::move(match));
  }
  return result;
}

const std::vector<ExportSection>& generalSections() {
  static const std::vector<ExportSection> general{ExportSection::summary, ExportSection::apps,
                                                  ExportSection::categories, ExportSection::trends};
  return general;
}

const std::vector<ExportSection>& extensiveSections() {
  return allExportSections();
}

ExportMode modeForSections(const std::vector<ExportSection>& sections) {
  if (sections == generalSections()) return ExportMode::general;
  if (sections == extensiveSections()) return ExportMode::extensive;
  return ExportMode::custom;
}

std::vector<ExportSection> toggledSection(std::vector<ExportSection> sections,
                                          ExportSection section) {
  const auto it = std::find(sections.begin(), sections.end(), section);
  if (it != sections.end()) {
    sections.erase(it);
  } else {
    sections.push_back(section);
  }
  return sections;
}

const std::vector<ExportSectionGroup>& exportSectionGroups() {
  static const std::vector<ExportSectionGroup> groups{
      {"Screen Time",
       {ExportSection::summary, ExportSection::apps, ExportSection::categories,
        ExportSection::trends, ExportSection::sessions, ExportSection::heatmap,
        ExportSection::rawSessions}},
      {"Web Browsing", {ExportSection::webHistory, ExportSection::topDomains}},
      {"Analytics",
       {ExportSection::contextSwitches, ExportSection::appTransitions,
        ExportSection::periodComparison}},
  };
  return groups;
}

std::vector<ExportFormat> selectedFormats(const ExportFormatSelection& selection) {
  std::vector<ExportFormat> formats;
  for (const auto format : allExportFormats())
    if (format == selection.primary || selection.additional.contains(format))
      formats.push_back(format);
  return formats;
}

ExportFormatSelection toggledFormat(const ExportFormatSelection& selection, ExportFormat format) {
  auto formats = selectedFormats(selection);
  const auto it = std::find(formats.begin(), formats.end(), format);
  if (it == formats.end()) {
    formats.push_back(format);
  } else {
    if (formats.size() == 1) return selection;
    formats.erase(it);
  }
  std::sort(formats.begin(), formats.end());
  ExportFormatSelection result;
  result.primary = formats.empty() ? ExportFormat::csv : formats.front();
  for (std::size_t i = 1; i < formats.size(); ++i) result.additional.insert(formats[i]);
  return result;
}

std::string formatsSummary(const std::vector<ExportFormat>& formats) {
  if (formats.size() > 2) return std::to_string(formats.size()) + " formats";
  std::string text;
  for (const auto format : formats) text += (text.empty() ? "" : " + ") + displayName(format);
  return text;
}

std::string formatsList(const std::vector<ExportFormat>& formats) {
  std::string text;
  for (const auto format : formats) text += (text.empty() ? "" : ", ") + displayName(format);
  return text;
}

std::string exportButtonTitle(const std::vector<ExportFormat>& formats) {
  if (formats.size() == 1) return "Export " + displayName(formats.front());
  return "Export " + std::to_string(formats.size()) + " Formats";
}

std::string formatDescription(ExportFormat format) {
  switch (format) {
    case ExportFormat::csv:
      return "Spreadsheet-compatible";
    case ExportFormat::json:
      return "Structured data";
    case ExportFormat::yaml:
      return "Human-readable config";
    case ExportFormat::markdown:
      return "Notes & docs";
    case ExportFormat::obsidian:
      return "Knowledge base";
  }
  return {};
}

std::string formatSymbol(ExportFormat format) {
  switch (format) {
    case ExportFormat::csv:
      return "tablecells";
    case ExportFormat::json:
      return "curlybraces";
    case ExportFormat::yaml:
      return "doc.text";
    case ExportFormat::markdown:
      return "text.document";
    case ExportFormat::obsidian:
      return "link";
  }
  return {};
}

std::string formatsSymbol(const std::vector<ExportFormat>& formats) {
  return formats.size() == 1 ? formatSymbol(formats.front()) : "doc.on.doc";
}

AutomationSaveDecision decideAutomationSave(
    bool force, bool enableLiveAutoExport, std::optional<bool> liveAutoExportEnabled,
    bool currentSwitch, const std::optional<ExportAutomationFormState>& hydrated,
    const ExportAutomationFormState& current, std::optional<bool> storedEnabled) {
  if (enableLiveAutoExport) return {true, true};
  const bool enabled = liveAutoExportEnabled.value_or(currentSwitch);
  if (force || !hydrated || *hydrated != current) return {true, enabled};
  // The form is as last loaded or saved: only a switch that differs from
  // what is stored (or an unstored switch that is on) is worth a write.
  return {storedEnabled ? *storedEnabled != enabled : enabled, enabled};
}

std::string appsStatusText(std::size_t count) {
  if (count == 0) return "All apps included";
  return std::to_string(count) + " app" + (count == 1 ? "" : "s") + " selected";
}

std::string categoriesStatusText(std::size_t count) {
  if (count == 0) return "All categories included";
  return std::to_string(count) + " categor" + (count == 1 ? "y" : "ies") + " selected";
}

std::string selectionSummary(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < 3; ++i) text += (i == 0 ? "" : ", ") + names[i];
  if (names.size() > 3) text += " +" + std::to_string(names.size() - 3) + " more";
  return text;
}

}  // namespace kelvra
