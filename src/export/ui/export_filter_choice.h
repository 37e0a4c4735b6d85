#pragma once

// What the Filters pane adds to an export: a preset, apps and categories,
// and how they combine with the global filter into the snapshot an export
// or preview runs on.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "export/settings/export_filter_preset.h"
#include "store/models.h"
#include "store/screen_time_data_serving.h"

namespace kelvra {

struct ExportFilterChoice {
  std::optional<ExportFilterPreset> preset;
  std::set<std::string> apps;        // empty: no limit
  std::set<std::string> categories;  // empty: no limit
};

// The global filter's snapshot with the export's own dates (either end falls
// back to the global one).
FilterSnapshot exportSnapshotBase(FilterSnapshot global, std::optional<Date> customStart,
                                  std::optional<Date> customEnd);

// Finishes the snapshot on a worker. An include preset names the apps to
// keep and the pane's apps then replace them; an exclude preset takes the
// apps away from the pane's apps, or, when none are picked, from every app
// with usage in the export's range (the snapshot can only name apps to keep),
// so an excluded app stays out even when picked. Categories replace the
// global ones. May query `data` (exclude presets only); throws what it throws.
FilterSnapshot finishExportSnapshot(FilterSnapshot base, const ExportFilterChoice& choice,
                                    ScreenTimeDataServing* data);

// Whether a preset narrows anything (apps, ranges, fewer than seven days,
// a duration bound).
bool presetFiltersSomething(const ExportFilterPreset& preset);
// "briefcase", "sun.max", "clock", "timer" or the filter symbol, by content.
std::string builtInPresetSymbol(const ExportFilterPreset& preset);
// Every symbol builtInPresetSymbol can give, and the fixed card symbols.
std::vector<std::string> presetCardSymbolNames();
// A new preset as New Preset starts it: all days, nothing else.
ExportFilterPreset blankPreset(ExportDate now);
// Built-in presets first, then the saved ones.
std::optional<ExportFilterPreset> findPreset(const std::string& id,
                                             const std::vector<ExportFilterPreset>& saved);

}  // namespace kelvra
