#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kelvra {
class PreferencesStore;
}

namespace kelvra::kit {

// The named colour themes, in picker order.
enum class ThemePreset { kelvra, monochrome, warmConsole, graphiteViolet, system, editorDark, midnight, daybreak };

// A preset either follows the desktop's light/dark setting or forces one.
enum class PreferredColorScheme { followSystem, light, dark };

inline constexpr const char* kThemePresetPreferenceKey = "uiThemePreset";

const std::array<ThemePreset, 8>& allThemePresets();
std::string_view rawValue(ThemePreset preset);
std::string_view title(ThemePreset preset);
PreferredColorScheme preferredColorScheme(ThemePreset preset);

// Stored identifier to preset; identifiers of earlier versions still resolve,
// anything unknown (or differently cased) is the default preset.
ThemePreset resolveThemePreset(std::string_view stored);

// The preset the user chose (preference absent: the default).
ThemePreset currentThemePreset(const PreferencesStore& preferences);

}  // namespace kelvra::kit
