#include "ui/kit/theme/theme_palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "base/preferences.h"
#include "ui/kit/theme/theme_preset.h"

namespace kelvra::kit {
namespace {

const ThemeColorPair& entry(const ThemePalette& palette, const std::string& key) {
  const auto dot = key.find('.');
  if (dot == std::string::npos) {
    const auto role = themeRoleFromName(key);
    if (!role) throw std::runtime_error("unknown role " + key);
    return palette.pair(*role);
  }
  const std::string list = key.substr(0, dot);
  const auto index = std::stoul(key.substr(dot + 1));
  if (list == "intensities") return palette.intensities.at(index);
  if (list == "appColors") return palette.appColors.at(index);
  if (list == "heatmapGradient") return palette.heatmapGradient.at(index);
  throw std::runtime_error("unknown list " + list);
}

std::optional<ThemePreset> presetNamed(const std::string& caseName) {
  static const std::vector<std::pair<std::string, ThemePreset>> names = {
      {"kelvra", ThemePreset::kelvra},         {"monochrome", ThemePreset::monochrome},
      {"warmConsole", ThemePreset::warmConsole}, {"graphiteViolet", ThemePreset::graphiteViolet},
      {"system", ThemePreset::system},         {"editorDark", ThemePreset::editorDark},
      {"midnight", ThemePreset::midnight},     {"daybreak", ThemePreset::daybreak}};
  for (const auto& [name, preset] : names) {
    if (name == caseName) return preset;
  }
  return std::nullopt;
}

// The fixture is the colour table as published for designers: one line per
// preset, role (or list entry) and light/dark value.
TEST(ThemePaletteTest, EveryPresetMatchesTheColourTable) {
  std::ifstream file(KELVRA_KIT_FIXTURES "/palette_table.tsv");
  ASSERT_TRUE(file) << "missing palette fixture";
  std::string line;
  int checked = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string presetName, key, light, dark;
    fields >> presetName >> key >> light >> dark;
    const auto preset = presetNamed(presetName);
    ASSERT_TRUE(preset) << line;
    const auto& pair = entry(ThemePalette::palette(*preset), key);
    EXPECT_EQ(pair.light, light) << presetName << " " << key;
    EXPECT_EQ(pair.dark, dark) << presetName << " " << key;
    ++checked;
  }
  EXPECT_EQ(checked, 8 * 45);
  for (ThemePreset preset : allThemePresets()) {
    const auto& palette = ThemePalette::palette(preset);
    EXPECT_EQ(palette.intensities.size(), 5u);
    EXPECT_EQ(palette.appColors.size(), 12u);
    EXPECT_EQ(palette.heatmapGradient.size(), 7u);
  }
}

TEST(ThemePaletteTest, ForcedSchemePresetsHaveEqualLightAndDarkColours) {
  for (ThemePreset preset : allThemePresets()) {
    if (preferredColorScheme(preset) == PreferredColorScheme::followSystem) continue;
    const auto& palette = ThemePalette::palette(preset);
    for (int role = 0; role < kThemeRoleCount; ++role) {
      const auto& pair = palette.pair(static_cast<ThemeRole>(role));
      EXPECT_EQ(pair.light, pair.dark) << rawValue(preset) << " " << themeRoleName(static_cast<ThemeRole>(role));
    }
  }
}

TEST(ThemePresetTest, ResolvesStoredIdentifiers) {
  const std::vector<std::pair<std::string, ThemePreset>> cases = {
      {"kelvra", ThemePreset::kelvra},
      {"warm-console", ThemePreset::warmConsole},
      {"daybreak", ThemePreset::daybreak},
      {"teenage-engineering", ThemePreset::warmConsole},
      {"obsidian", ThemePreset::graphiteViolet},
      {"apple", ThemePreset::system},
      {"vscode", ThemePreset::editorDark},
      {"night-owl", ThemePreset::midnight},
      {"day-owl", ThemePreset::daybreak},
      {"Obsidian", ThemePreset::kelvra},
      {"", ThemePreset::kelvra},
      {"warmConsole", ThemePreset::kelvra},
  };
  for (const auto& [stored, expected] : cases) {
    EXPECT_EQ(resolveThemePreset(stored), expected) << stored;
  }
  EXPECT_EQ(title(ThemePreset::graphiteViolet), "Graphite Violet");
  EXPECT_EQ(preferredColorScheme(ThemePreset::warmConsole), PreferredColorScheme::light);
  EXPECT_EQ(preferredColorScheme(ThemePreset::midnight), PreferredColorScheme::dark);
  EXPECT_EQ(preferredColorScheme(ThemePreset::kelvra), PreferredColorScheme::followSystem);
}

TEST(ThemePresetTest, CurrentPresetComesFromThePreference) {
  InMemoryPreferencesStore preferences;
  EXPECT_EQ(currentThemePreset(preferences), ThemePreset::kelvra);
  preferences.setString(kThemePresetPreferenceKey, "obsidian");
  EXPECT_EQ(currentThemePreset(preferences), ThemePreset::graphiteViolet);
  preferences.setBool(kThemePresetPreferenceKey, true);  // not a text: the default
  EXPECT_EQ(currentThemePreset(preferences), ThemePreset::kelvra);
}

TEST(ColorFromHexTest, ParsesTheSupportedLengthsAndDegradesLikeTheScanner) {
  struct Case {
    const char* hex;
    QColor expected;
  };
  const std::vector<Case> cases = {
      {"#00000018", QColor(0, 0, 0, 24)},
      {"#abc", QColor(0xaa, 0xbb, 0xcc)},
      {"#aabbcc", QColor(0xaa, 0xbb, 0xcc)},
      {"ffffff", QColor(255, 255, 255)},
      {"##ffffff##", QColor(255, 255, 255)},
      {"#fffff", QColor(0, 0, 0, 255)},
      {"", QColor(0, 0, 0, 255)},
      {"#12zz56", QColor(0, 0, 0x12)},          // digits before the first non-hex character
      {"#zzzzzzzz", QColor(0, 0, 0, 0)},        // nothing read: fully transparent
      {"#ABCDEF80", QColor(0xab, 0xcd, 0xef, 0x80)},
      {"#\xc3\xa9\xc3\xa9\xc3\xa9", QColor(0, 0, 0)},  // three characters, no digits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(colorFromHex(c.hex).rgba(), c.expected.rgba()) << c.hex;
  }
}

TEST(AppColorTest, HashIsStableAndPicksTheEntryByModulo) {
  EXPECT_EQ(stableNameHash(""), 0u);
  EXPECT_EQ(stableNameHash("ab"), 3105u);
  // UTF-8 bytes are hashed as unsigned values: "é" is 0xc3 0xa9.
  EXPECT_EQ(stableNameHash("\xc3\xa9"), 0xc3u * 31u + 0xa9u);
  // Wraps in 64 bits instead of overflowing.
  const std::string longName(40, 'z');
  std::uint64_t expected = 0;
  for (char c : longName) expected = expected * 31u + static_cast<unsigned char>(c);
  EXPECT_EQ(stableNameHash(longName), expected);

  const auto& palette = ThemePalette::palette(ThemePreset::kelvra);
  EXPECT_EQ(appColorPair(palette, ""), palette.appColors[0]);
  EXPECT_EQ(appColorPair(palette, "ab"), palette.appColors[9]);
  EXPECT_EQ(appColorPair(palette, "Other"), palette.appColorOther);
  EXPECT_EQ(appColorPair(palette, "other"), palette.appColors[stableNameHash("other") % 12]);
  EXPECT_EQ(appColorPair(palette, "org.gnome.Nautilus"), appColorPair(palette, "org.gnome.Nautilus"));
}

// Charts hand their series the palette's colours in its order: the apps
// whose hashes meet (firefox-esr and org.gnome.Terminal) still differ.
TEST(AppColorTest, SeriesOfOneChartNeverShareAColour) {
  const auto& palette = ThemePalette::palette(ThemePreset::kelvra);
  ASSERT_EQ(appColorPair(palette, "firefox-esr"), appColorPair(palette, "org.gnome.Terminal"));
  const std::vector<std::string> apps = {"org.gnome.Terminal", "firefox-esr", "Other", "code", "thunderbird"};
  EXPECT_EQ(seriesColorSlots(palette, apps), (std::vector<int>{0, 1, -1, 2, 3}));

  std::vector<std::string> many;
  for (int i = 0; i < 14; ++i) many.push_back("app" + std::to_string(i));
  many.push_back("app3");  // listed again: its first colour
  many.push_back("");      // no name, no colour
  const auto slots = seriesColorSlots(palette, many);
  const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 3, -1};
  EXPECT_EQ(slots, expected);
}

TEST(HeatmapColorTest, InterpolatesBetweenStopsAndClamps) {
  const auto& palette = ThemePalette::palette(ThemePreset::kelvra);
  auto stop = [&](int i, bool dark) { return resolvedColor(palette.heatmapGradient[std::size_t(i)], dark); };
  auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.redF() - b.redF()) < 1e-3 && std::abs(a.greenF() - b.greenF()) < 1e-3 &&
           std::abs(a.blueF() - b.blueF()) < 1e-3 && std::abs(a.alphaF() - b.alphaF()) < 1e-3;
  };
  {
    const bool dark = false;
    EXPECT_TRUE(near(heatmapColor(palette, 0, dark), stop(0, dark)));
    EXPECT_TRUE(near(heatmapColor(palette, -5, dark), stop(0, dark)));
    EXPECT_TRUE(near(heatmapColor(palette, 1, dark), stop(6, dark)));
    EXPECT_TRUE(near(heatmapColor(palette, 7.5, dark), stop(6, dark)));
    EXPECT_TRUE(near(heatmapColor(palette, 0.5, dark), stop(3, dark)));
    EXPECT_TRUE(near(heatmapColor(palette, 2.0 / 6.0, dark), stop(2, dark)));
    // Non-finite input counts as 0.
    EXPECT_TRUE(near(heatmapColor(palette, std::nan(""), dark), stop(0, dark)));
    EXPECT_TRUE(near(heatmapColor(palette, INFINITY, dark), stop(0, dark)));
    EXPECT_TRUE(near(heatmapColor(palette, -INFINITY, dark), stop(0, dark)));
  }
  // The dark ramp ends at its last coloured stop (its white top would read
  // as an empty cell): six stops, the busiest the accent blue.
  EXPECT_TRUE(near(heatmapColor(palette, 1, true), stop(5, true)));
  EXPECT_TRUE(near(heatmapColor(palette, 0.4, true), stop(2, true)));
  EXPECT_TRUE(near(heatmapColor(palette, 0, true), stop(0, true)));
  const QColor half = heatmapColor(palette, 0.25, false);
  const QColor a = stop(1, false), b = stop(2, false);
  EXPECT_NEAR(half.redF(), (a.redF() + b.redF()) / 2, 1e-3);
  EXPECT_NEAR(half.greenF(), (a.greenF() + b.greenF()) / 2, 1e-3);
  EXPECT_NEAR(half.blueF(), (a.blueF() + b.blueF()) / 2, 1e-3);
  EXPECT_DOUBLE_EQ(half.alphaF(), 1.0);
}

// In every preset and variant the busiest cell is the ramp's strongest
// colour: coloured wherever the ramp has colour, and the ramp's last stop.
TEST(HeatmapColorTest, TheBusiestCellIsTheStrongestInEveryTheme) {
  for (const ThemePreset preset : allThemePresets()) {
    const auto& palette = ThemePalette::palette(preset);
    for (bool dark : {false, true}) {
      const auto stops = heatmapStops(palette, dark);
      ASSERT_GE(stops.size(), 2u);
      const QColor busiest = heatmapColor(palette, 1, dark);
      EXPECT_EQ(busiest.rgb(), stops.back().rgb());
      double mostColour = 0;
      for (const auto& pair : palette.heatmapGradient)
        mostColour = std::max(mostColour, double(resolvedColor(pair, dark).toHsv().hsvSaturationF()));
      if (mostColour >= 0.35) {
        EXPECT_GE(busiest.toHsv().hsvSaturationF(), 0.35) << title(preset) << (dark ? " dark" : " light");
      } else {
        EXPECT_EQ(stops.size(), palette.heatmapGradient.size()) << title(preset);  // greys keep every stop
      }
    }
  }
  // The light variants keep their dark, saturated top stop.
  const auto& kelvra = ThemePalette::palette(ThemePreset::kelvra);
  EXPECT_EQ(heatmapStops(kelvra, false).size(), 7u);
  EXPECT_EQ(heatmapColor(ThemePalette::palette(ThemePreset::editorDark), 1, true), colorFromHex("#4fc1ff"));
}

TEST(ThemePaletteTest, ResolvedColorPicksTheVariantAndSwatchesFollowTheOrder) {
  const ThemeColorPair pair{"#ffffff", "#000000"};
  EXPECT_EQ(resolvedColor(pair, false), QColor(255, 255, 255));
  EXPECT_EQ(resolvedColor(pair, true), QColor(0, 0, 0));
  const auto& p = ThemePalette::palette(ThemePreset::midnight);
  const std::vector<ThemeColorPair> expected = {p.background, p.surfaceAlt, p.textPrimary,
                                                p.accent,     p.positive,   p.warning};
  EXPECT_EQ(previewSwatchPairs(ThemePreset::midnight), expected);
}

}  // namespace
}  // namespace kelvra::kit
