#include "export/ui/export_filter_choice.h"

#include <limits>

namespace kelvra {

FilterSnapshot exportSnapshotBase(FilterSnapshot global, std::optional<Date> customStart,
                                  std::optional<Date> customEnd) {
  if (customStart) global.startDate = *customStart;
  if (customEnd) global.endDate = *customEnd;
  return global;
}

FilterSnapshot finishExportSnapshot(FilterSnapshot base, const ExportFilterChoice& choice,
                                    ScreenTimeDataServing* data) {
  const auto& preset = choice.preset;
  const bool excludes =
      preset && preset->appFilterMode == AppFilterMode::exclude && !preset->selectedApps.empty();
  if (excludes) {
    if (!choice.apps.empty()) base.selectedApps = choice.apps;
    std::set<std::string> knownApps;
    if (base.selectedApps.empty() && data) {
      FilterSnapshot unselected = base;
      unselected.selectedApps.clear();
      unselected.selectedCategories.clear();
      for (const auto& app : data->fetchTopApps(unselected, std::numeric_limits<int>::max()))
        knownApps.insert(app.appName);
    }
    preset->apply(base, knownApps);
  } else {
    if (preset) preset->apply(base);
    if (!choice.apps.empty()) base.selectedApps = choice.apps;
  }
  if (!choice.categories.empty()) base.selectedCategories = choice.categories;
  return base;
}

bool presetFiltersSomething(const ExportFilterPreset& preset) {
  return !preset.selectedApps.empty() || !preset.timeRanges.empty() ||
         preset.selectedWeekdays.size() < 7 || preset.minDurationSeconds ||
         preset.maxDurationSeconds;
}

std::string builtInPresetSymbol(const ExportFilterPreset& preset) {
  if (!preset.timeRanges.empty() && preset.selectedWeekdays == ExportFilterPreset::weekdaysOnly())
    return "briefcase";
  if (preset.selectedWeekdays == ExportFilterPreset::weekendsOnly()) return "sun.max";
  if (!preset.timeRanges.empty()) return "clock";
  if (preset.minDurationSeconds || preset.maxDurationSeconds) return "timer";
  return "line.3.horizontal.decrease.circle";
}

std::vector<std::string> presetCardSymbolNames() {
  return {"briefcase",
          "sun.max",
          "clock",
          "timer",
          "line.3.horizontal.decrease.circle",
          "square.stack.3d.up",
          "person.crop.circle"};
}

ExportFilterPreset blankPreset(ExportDate now) {
  ExportFilterPreset preset;
  preset.id = makeUuid();
  preset.createdAt = now;
  preset.modifiedAt = now;
  preset.selectedWeekdays = ExportFilterPreset::allDays();
  return preset;
}

std::optional<ExportFilterPreset> findPreset(const std::string& id,
                                             const std::vector<ExportFilterPreset>& saved) {
  for (const auto* list : {&ExportFilterPreset::builtInPresets(), &saved})
    for (const auto& preset : *list)
      if (preset.id == id) return preset;
  return std::nullopt;
}

}  // namespace kelvra
