#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>

#include "ui/kit/theme/theme_preset.h"

namespace kelvra::kit {

// The light and the dark variant of one themed colour, as hex strings.
struct ThemeColorPair {
  std::string light;
  std::string dark;
  bool operator==(const ThemeColorPair&) const = default;
};

// The roles a view may ask for; every one names a pair of the palette.
enum class ThemeRole {
  background,
  surface,
  surfaceAlt,
  neutralSurface,
  border,
  borderStrong,
  accent,
  accentHover,
  accentMuted,
  textPrimary,
  textSecondary,
  textTertiary,
  disabledText,
  activeButtonText,
  danger,
  dangerMuted,
  warning,
  warningMuted,
  positive,
  neutralSignal,
  appColorOther,
};
inline constexpr int kThemeRoleCount = 21;

std::string_view themeRoleName(ThemeRole role);
std::optional<ThemeRole> themeRoleFromName(std::string_view name);

struct ThemePalette {
  ThemeColorPair background;
  ThemeColorPair surface;
  ThemeColorPair surfaceAlt;
  ThemeColorPair neutralSurface;
  ThemeColorPair border;
  ThemeColorPair borderStrong;
  ThemeColorPair accent;
  ThemeColorPair accentHover;
  ThemeColorPair accentMuted;
  ThemeColorPair textPrimary;
  ThemeColorPair textSecondary;
  ThemeColorPair textTertiary;
  ThemeColorPair disabledText;
  ThemeColorPair activeButtonText;
  ThemeColorPair danger;
  ThemeColorPair dangerMuted;
  ThemeColorPair warning;
  ThemeColorPair warningMuted;
  ThemeColorPair positive;
  ThemeColorPair neutralSignal;
  std::vector<ThemeColorPair> intensities;      // five steps, faint to full accent
  std::vector<ThemeColorPair> appColors;        // kAppColorCount, the source of nameColor
  ThemeColorPair appColorOther;
  std::vector<ThemeColorPair> heatmapGradient;  // seven stops, empty to hottest

  static const ThemePalette& palette(ThemePreset preset);
  const ThemeColorPair& pair(ThemeRole role) const;
};

// "#rgb", "#rrggbb" or "#rrggbbaa" ("#" trimmed from both ends) to an sRGB
// colour. Digits are read up to the first non-hex character; any other length
// is opaque black.
QColor colorFromHex(std::string_view hex);

QColor resolvedColor(const ThemeColorPair& pair, bool dark);

// h = h * 31 + byte over the UTF-8 bytes, wrapping in 64 bits.
std::uint64_t stableNameHash(std::string_view utf8Name);

// Every preset has twelve app colours; a name takes one of twice as many:
// the twelve, then a companion of each that stands apart from the rest.
inline constexpr int kAppColorCount = 12;
inline constexpr int kNameColorCount = 2 * kAppColorCount;

// The one colour of an app or category name (its stored, raw name) in every
// view: charts, legends, breakdowns, rows. It depends on the name alone,
// never on the name's rank or on the names beside it, so a name keeps its
// colour from screen to screen and as its rank changes. "Other" takes
// appColorOther (slot -1); any other name, the empty one included, one of
// kNameColorCount slots by its hash. Two names can meet on one slot: about
// one pair in kNameColorCount does.
int nameColorSlot(std::string_view utf8Name);
QColor nameColor(ThemePreset preset, std::string_view utf8Name, bool dark);
// The colour of a slot; -1 is appColorOther.
QColor nameColorOfSlot(ThemePreset preset, int slot, bool dark);

// The distance of two colours in OKLab, where equal steps look equal: about
// 0.02 is the least a person tells apart, 0.1 a plain difference.
double perceivedDistance(const QColor& a, const QColor& b);

// The heat map's stops, empty to busiest, in the given variant. A ramp whose
// last stops fade to grey or white (the dark variants of several presets)
// ends at its last coloured stop, so the busiest cell is the strongest.
std::vector<QColor> heatmapStops(const ThemePalette& palette, bool dark);

// A colour on the heat-map ramp (heatmapStops); the intensity is clamped to
// 0...1 and a value that is not a number counts as 0.
QColor heatmapColor(const ThemePalette& palette, double intensity, bool dark);

// background, surfaceAlt, textPrimary, accent, positive, warning.
std::vector<ThemeColorPair> previewSwatchPairs(ThemePreset preset);

}  // namespace kelvra::kit
