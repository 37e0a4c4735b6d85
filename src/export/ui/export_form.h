#pragma once

// What the export screen's forms decide, as plain values: the panes and
// their search, the modes, the format and section choices and the texts
// derived from them. No Qt: the view model and its tests share these.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "export/settings/export_sections.h"
#include "export/settings/export_settings.h"

namespace kelvra {

enum class ExportPaneGroup { configure, refine, deliver };
enum class ExportPane { configure, filters, destination, automation, run };
enum class ExportMode { general, extensive, custom };

const std::vector<ExportPaneGroup>& allExportPaneGroups();
const std::vector<ExportPane>& allExportPanes();
std::string rawValue(ExportPaneGroup group);  // "Configure", "Refine", "Deliver"
std::string rawValue(ExportPane pane);        // "configure" …
std::optional<ExportPane> exportPaneFromRaw(const std::string& raw);
std::string title(ExportPane pane);
std::string subtitle(ExportPane pane);
std::string symbolName(ExportPane pane);
ExportPaneGroup group(ExportPane pane);

const std::vector<ExportMode>& allExportModes();
std::string rawValue(ExportMode mode);  // "general", "extensive", "custom"
std::optional<ExportMode> exportModeFromRaw(const std::string& raw);
std::string title(ExportMode mode);
std::string description(ExportMode mode);
std::string symbolName(ExportMode mode);

struct ExportPaneGroupMatch {
  ExportPaneGroup group;
  std::vector<ExportPane> panes;  // never empty
  bool operator==(const ExportPaneGroupMatch&) const = default;
};

// The sidebar under a search: the query trimmed and lower-cased, matched as
// a substring of each pane's lower-cased title or subtitle; groups without a
// match are left out.
std::vector<ExportPaneGroupMatch> filteredPaneGroups(const std::string& searchText);

// The General list (summary, apps, categories, trends) and the Extensive list
// (every section in declaration order).
const std::vector<ExportSection>& generalSections();
const std::vector<ExportSection>& extensiveSections();
// Order-sensitive: the same sections in another order are Custom.
ExportMode modeForSections(const std::vector<ExportSection>& sections);
// Removes the section where it is, or appends it.
std::vector<ExportSection> toggledSection(std::vector<ExportSection> sections,
                                          ExportSection section);

struct ExportSectionGroup {
  std::string title;  // "Screen Time", "Web Browsing", "Analytics"
  std::vector<ExportSection> sections;
};
// The tiles of the Data Sections card; the input sections have none.
const std::vector<ExportSectionGroup>& exportSectionGroups();

// The primary format and the further formats of one run. The primary format
// is always the selected one that comes first in declaration order.
struct ExportFormatSelection {
  ExportFormat primary = ExportFormat::csv;
  std::set<ExportFormat> additional;
  bool operator==(const ExportFormatSelection&) const = default;
};
// Declaration order, each once.
std::vector<ExportFormat> selectedFormats(const ExportFormatSelection& selection);
// Adds or removes a format; the last one never goes.
ExportFormatSelection toggledFormat(const ExportFormatSelection& selection, ExportFormat format);

// "CSV + JSON", or "3 formats" from three on.
std::string formatsSummary(const std::vector<ExportFormat>& formats);
// "CSV, JSON, YAML".
std::string formatsList(const std::vector<ExportFormat>& formats);
// "Export CSV", or "Export 3 Formats".
std::string exportButtonTitle(const std::vector<ExportFormat>& formats);
std::string formatDescription(ExportFormat format);  // "Spreadsheet-compatible" …
std::string formatSymbol(ExportFormat format);       // "tablecells" …
// The symbol for a set of formats: the one format's, else "doc.on.doc".
std::string formatsSymbol(const std::vector<ExportFormat>& formats);

// The six fields of the automation form, compared field by field (the
// sections as an ordered list) to tell whether anything changed since they
// were last loaded or saved.
struct ExportAutomationFormState {
  ExportFormat selectedFormat = ExportFormat::csv;
  ExportSectionSelection sectionSelection;
  ExportMode exportMode = ExportMode::general;
  int scheduleHour = 8;
  int scheduleMinute = 0;
  RelativeDateRange scheduleRange = RelativeDateRange::yesterday;
  bool operator==(const ExportAutomationFormState&) const = default;
};

// Whether persistAutomationSettings saves, and the live auto-export value it
// saves: the decision of the three change handlers, the Live Auto-Export
// switch (force) and scheduling (enableLiveAutoExport).
struct AutomationSaveDecision {
  bool save = false;
  bool enabled = false;
  bool operator==(const AutomationSaveDecision&) const = default;
};
AutomationSaveDecision decideAutomationSave(
    bool force, bool enableLiveAutoExport, std::optional<bool> liveAutoExportEnabled,
    bool currentSwitch, const std::optional<ExportAutomationFormState>& hydrated,
    const ExportAutomationFormState& current, std::optional<bool> storedEnabled);

// The "N app(s) selected" and "N categor(y|ies) selected" lines.
std::string appsStatusText(std::size_t count);
std::string categoriesStatusText(std::size_t count);
// The first three names joined by ", ", then " +N more" from four on.
std::string selectionSummary(const std::vector<std::string>& names);

}  // namespace kelvra
