#include "ui/kit/theme/theme_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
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

TEST(NameColorTest, HashIsStable) {
  EXPECT_EQ(stableNameHash(""), 0u);
  EXPECT_EQ(stableNameHash("ab"), 3105u);
  // UTF-8 bytes are hashed as unsigned values: "é" is 0xc3 0xa9.
  EXPECT_EQ(stableNameHash("\xc3\xa9"), 0xc3u * 31u + 0xa9u);
  // Wraps in 64 bits instead of overflowing.
  const std::string longName(40, 'z');
  std::uint64_t expected = 0;
  for (char c : longName) expected = expected * 31u + static_cast<unsigned char>(c);
  EXPECT_EQ(stableNameHash(longName), expected);
}

// What a person's week holds: desktop IDs as the tracker records them, and
// the categoriser's and people's own category names.
const std::vector<std::string>& realisticNames() {
  static const std::vector<std::string> names = {
      "firefox-esr", "org.mozilla.firefox", "code", "org.gnome.Terminal", "org.gnome.Nautilus",
      "thunderbird", "slack", "com.slack.Slack", "org.telegram.desktop", "com.discordapp.Discord",
      "spotify", "libreoffice-writer", "libreoffice-calc", "org.gnome.Evince", "gimp",
      "org.inkscape.Inkscape", "jetbrains-idea", "jetbrains-pycharm", "org.kde.konsole", "org.kde.dolphin",
      "chromium", "google-chrome", "md.obsidian.Obsidian", "zoom", "signal-desktop",
      "element-desktop", "org.gnome.Calendar", "org.gnome.Settings", "vlc", "mpv",
      "steam", "emacs", "kitty", "Alacritty", "org.wezfurlong.wezterm",
      "xterm", "org.gnome.TextEditor", "org.keepassxc.KeePassXC", "virt-manager", "org.kde.okular",
      "brave-browser", "org.gnome.Geary", "evolution", "org.gnome.Fractal", "org.gnome.Gnote",
      "org.gnome.Todo", "org.gnome.Shotwell", "org.gnome.Rhythmbox3", "Developer Tools", "Productivity",
      "Social Networking", "Entertainment", "Utilities", "Education", "Graphics & Design",
      "Games", "Music", "Video", "Photography", "News",
      "Finance", "Business", "Uncategorized", "Development", "Research",
      "Communication", "Planning", "Creative", "System", "Shells",
  };
  return names;
}

// The colour comes from the name alone: the same whatever the order (rank)
// of the names around it, in every preset and scheme, and "Other" has its
// own.
TEST(NameColorTest, ANameHasOneColourWhateverItsRank) {
  const std::vector<std::string>& names = realisticNames();
  std::vector<std::string> byRank = names;
  std::reverse(byRank.begin(), byRank.end());
  std::rotate(byRank.begin(), byRank.begin() + 7, byRank.end());
  const auto colours = [](ThemePreset preset, bool dark, const std::vector<std::string>& list) {
    std::map<std::string, QRgb> byName;
    for (const std::string& name : list) byName[name] = nameColor(preset, name, dark).rgba();
    return byName;
  };
  for (const ThemePreset preset : allThemePresets()) {
    const ThemePalette& palette = ThemePalette::palette(preset);
    ASSERT_EQ(palette.appColors.size(), std::size_t(kAppColorCount)) << title(preset);
    for (const bool dark : {false, true}) {
      EXPECT_EQ(colours(preset, dark, names), colours(preset, dark, byRank)) << title(preset);
      for (const std::string& name : names)
        EXPECT_EQ(nameColor(preset, name, dark), nameColorOfSlot(preset, nameColorSlot(name), dark)) << name;
      EXPECT_EQ(nameColor(preset, "Other", dark), resolvedColor(palette.appColorOther, dark));
    }
  }
  const struct {
    std::string_view name;
    bool other;
  } cases[] = {{"Other", true}, {"other", false}, {"", false}, {"Uncategorized", false}, {"\xc3\xa9", false}};
  for (const auto& c : cases) {
    const int slot = nameColorSlot(c.name);
    EXPECT_EQ(slot < 0, c.other) << c.name;
    EXPECT_LT(slot, kNameColorCount) << c.name;
  }
}

// The twelve app colours come first, then a companion of each. In every
// preset with colour (monochrome's greys sit close by design) a companion
// stands apart from every other colour and from the card at least as far as
// the preset's own colours stand from each other.
TEST(NameColorTest, TheSlotsAreTheAppColoursThenCompanionsThatStandApart) {
  for (const ThemePreset preset : allThemePresets()) {
    const ThemePalette& palette = ThemePalette::palette(preset);
    for (const bool dark : {false, true}) {
      const std::string look = std::string(title(preset)) + (dark ? " dark" : " light");
      const QColor card = resolvedColor(palette.surface, dark);
      std::vector<QColor> slots;
      for (int slot = 0; slot < kNameColorCount; ++slot) slots.push_back(nameColorOfSlot(preset, slot, dark));
      for (int slot = 0; slot < kAppColorCount; ++slot)
        EXPECT_EQ(slots[std::size_t(slot)], resolvedColor(palette.appColors[std::size_t(slot)], dark)) << look;
      if (preset == ThemePreset::monochrome) continue;
      for (int slot = kAppColorCount; slot < kNameColorCount; ++slot) {
        EXPECT_GE(perceivedDistance(slots[std::size_t(slot)], card), 0.1) << look << " slot " << slot;
        for (int other = 0; other < kNameColorCount; ++other) {
          if (other == slot) continue;
          EXPECT_GE(perceivedDistance(slots[std::size_t(slot)], slots[std::size_t(other)]), 0.045)
              << look << " slots " << slot << " and " << other;
        }
      }
    }
  }
  EXPECT_NEAR(perceivedDistance(QColor(255, 255, 255), QColor(0, 0, 0)), 1.0, 1e-3);
}

// Names meet on one colour about as often as chance allows with 24 (one
// pair in 24), and no colour gathers a crowd; the twelve entries of the
// palette alone, by the plain polynomial hash, meet twice as often. Pairs
// that merely look alike add little to those that meet.
TEST(NameColorTest, FewRealisticNamesShareAColour) {
  const std::vector<std::string>& names = realisticNames();
  std::map<int, int> perSlot;
  for (const std::string& name : names) ++perSlot[nameColorSlot(name)];
  int sharing = 0;
  int sharingByTwelve = 0;
  for (std::size_t a = 0; a < names.size(); ++a) {
    for (std::size_t b = a + 1; b < names.size(); ++b) {
      sharing += nameColorSlot(names[a]) == nameColorSlot(names[b]);
      sharingByTwelve += stableNameHash(names[a]) % 12 == stableNameHash(names[b]) % 12;
    }
  }
  const double pairs = double(names.size() * (names.size() - 1) / 2);
  EXPECT_LE(sharing / pairs, 1.25 / kNameColorCount) << sharing << " of " << pairs << " pairs";
  EXPECT_GT(sharingByTwelve, 2 * sharing);
  for (const auto& [slot, count] : perSlot)
    EXPECT_LE(count, 3.0 * double(names.size()) / kNameColorCount) << "slot " << slot;

  // Pairs a glance cannot tell apart, the same colour included.
  for (const ThemePreset preset : allThemePresets()) {
    if (preset == ThemePreset::monochrome) continue;
    for (const bool dark : {false, true}) {
      int alike = 0;
      for (std::size_t a = 0; a < names.size(); ++a) {
        for (std::size_t b = a + 1; b < names.size(); ++b)
          alike += perceivedDistance(nameColor(preset, names[a], dark), nameColor(preset, names[b], dark)) < 0.05;
      }
      EXPECT_LE(alike / pairs, 1.5 / kNameColorCount) << title(preset) << (dark ? " dark" : " light");
    }
  }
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
