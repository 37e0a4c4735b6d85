#pragma once

// The delivery panes' texts and rules as plain values: file-name previews,
// shown paths, the sensitive-data check, the automation texts, the schedule a
// pane saves and the Run pane's summary and results.

#include <optional>
#include <string>
#include <vector>

#include "export/settings/export_filter_preset.h"
#include "export/settings/export_schedule.h"
#include "export/settings/export_sections.h"
#include "export/settings/external_api_destination.h"

namespace kelvra {

// Raw sessions, web history, top domains and the six input sections.
bool isSensitiveSection(ExportSection section);
bool includesSensitiveSections(const std::vector<ExportSection>& sections);

// What follows the base name of a manual export: "-YYYYMMDD-HHMMSS." and the
// extension, or the extensions of several formats ("json, yaml"); Markdown
// and Obsidian together are the two files the engine writes
// ("-markdown.md, -obsidian.md").
std::string manualExportFilenameSuffix(const std::vector<ExportFormat>& formats);
// The live auto-export's file: the sanitised template and the primary
// format's extension ("screen-time-auto.csv").
std::string autoExportFileName(const std::string& typedTemplate, ExportFormat primary);

// `path` with a leading `home` folder replaced by "~", only as a whole
// component ("/home/al" never shortens "/home/alice/x").
std::string shortenedHomePath(const std::string& path, const std::string& home);

// A folder typed into the destination pane: the absolute path to export to,
// or the sentence that says why it cannot be (paths in it shortened with
// "~"). "~" and "~/…" start at `home`; the folder must exist and be
// writable. Touches the file system: not on the main thread.
struct TypedFolderCheck {
  std::optional<std::string> path;
  std::string error;
};
TypedFolderCheck checkTypedFolder(const std::string& typed, const std::string& home);

// The one-sentence summary of the next export, without a full stop.
std::string runSummary(std::size_t sectionCount, std::size_t formatCount,
                       const std::optional<ExportFilterPreset>& preset, std::size_t appCount,
                       std::size_t categoryCount, ExportDeliveryKind kind);

// The success row of the results card.
struct DeliverySummary {
  std::string title;
  std::string subtitle;
  std::optional<std::string> endpoint;  // masked
  std::vector<std::string> localFiles;  // what "Show" reveals
};
DeliverySummary deliverySummary(const std::vector<ExportDeliveryResult>& results);

// The automation pane's note, by delivery kind and whether a schedule exists.
std::string automationNote(ExportDeliveryKind kind, bool hasSchedule,
                           const std::string& autoFileName);
// "Auto-exporting 4 sections · Yesterday · ~/Downloads/kelvra Exports/screen-time-auto.csv".
std::string liveAutoExportStatusLine(std::size_t sectionCount, RelativeDateRange range,
                                     const std::string& folder, const std::string& autoFileName);
// The eight ranges a schedule offers (not This Year).
const std::vector<RelativeDateRange>& scheduleRangeOptions();

// The daily schedule "Schedule This Export" saves: enabled, its last run
// forgotten, an output path only for a local folder.
ExportSchedule dailySchedule(int hour, int minute, ExportFormat format,
                             const ExportSectionSelection& sections, RelativeDateRange range,
                             const ExportDeliveryDestination& destination);

// The advanced panel's durations: whole seconds, minutes or hours, cut
// toward zero ("45s", "1m", "1h").
std::string shortDuration(double seconds);

// A duration picker's view of a bound: its hour and minute entries when the
// value is one the pickers list (whole minutes 5, 10, 15, 30 or 45, hours up
// to 23), else the value as text ("20m 30s"), which is kept until the user
// picks another.
struct DurationPickerParts {
  int hours = 0;
  int minutes = 0;
  bool listed = true;
  std::string text;  // only when not listed
  bool operator==(const DurationPickerParts&) const = default;
};
DurationPickerParts durationPickerParts(std::optional<double> seconds);
// Hours and minutes to a bound: none for zero.
std::optional<double> durationFromParts(int hours, int minutes);
// "1h 30m", "20m 30s", "45s".
std::string durationText(double seconds);

}  // namespace kelvra
