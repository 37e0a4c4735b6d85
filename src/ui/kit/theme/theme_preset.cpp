#include "ui/kit/theme/theme_preset.h"

#include <utility>

#include "base/preferences.h"

namespace kelvra::kit {
namespace {

struct PresetInfo {
  ThemePreset preset;
  std::string_view raw;
  std::string_view title;
  PreferredColorScheme scheme;
};

constexpr std::array<PresetInfo, 8> kPresets = {{
    {ThemePreset::kelvra, "kelvra", "kelvra", PreferredColorScheme::followSystem},
    {ThemePreset::monochrome, "monochrome", "Monochrome", PreferredColorScheme::followSystem},
    {ThemePreset::warmConsole, "warm-console", "Warm Console", PreferredColorScheme::light},
    {ThemePreset::graphiteViolet, "graphite-violet", "Graphite Violet", PreferredColorScheme::dark},
    {ThemePreset::system, "system", "System", PreferredColorScheme::followSystem},
    {ThemePreset::editorDark, "editor-dark", "Editor Dark", PreferredColorScheme::dark},
    {ThemePreset::midnight, "midnight", "Midnight", PreferredColorScheme::dark},
    {ThemePreset::daybreak, "daybreak", "Daybreak", PreferredColorScheme::light},
}};

// Identifiers written by earlier versions, checked before the current ones.
constexpr std::array<std::pair<std::string_view, ThemePreset>, 6> kLegacyIds = {{
    {"teenage-engineering", ThemePreset::warmConsole},
    {"obsidian", ThemePreset::graphiteViolet},
    {"apple", ThemePreset::system},
    {"vscode", ThemePreset::editorDark},
    {"night-owl", ThemePreset::midnight},
    {"day-owl", ThemePreset::daybreak},
}};

const PresetInfo& info(ThemePreset preset) { return kPresets[static_cast<std::size_t>(preset)]; }

}  // namespace

const std::array<ThemePreset, 8>& allThemePresets() {
  static const std::array<ThemePreset, 8> all = {
      ThemePreset::kelvra,    ThemePreset::monochrome, ThemePreset::warmConsole, ThemePreset::graphiteViolet,
      ThemePreset::system,    ThemePreset::editorDark, ThemePreset::midnight,    ThemePreset::daybreak};
  return all;
}

std::string_view rawValue(ThemePreset preset) { return info(preset).raw; }
std::string_view title(ThemePreset preset) { return info(preset).title; }
PreferredColorScheme preferredColorScheme(ThemePreset preset) { return info(preset).scheme; }

ThemePreset resolveThemePreset(std::string_view stored) {
  for (const auto& [legacy, preset] : kLegacyIds) {
    if (stored == legacy) return preset;
  }
  for (const auto& candidate : kPresets) {
    if (stored == candidate.raw) return candidate.preset;
  }
  return ThemePreset::kelvra;
}

ThemePreset currentThemePreset(const PreferencesStore& preferences) {
  return resolveThemePreset(preferences.stringValue(kThemePresetPreferenceKey).value_or("kelvra"));
}

}  // namespace kelvra::kit
