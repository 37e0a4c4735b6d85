#include "ui/kit/theme/theme_palette.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace kelvra::kit {
namespace {

// One palette per preset, in the order of ThemePreset.
const std::array<ThemePalette, 8>& palettes() {
  static const std::array<ThemePalette, 8> table = {{
  // kelvra
  ThemePalette{
      {"#ffffff", "#000000"},  // background
      {"#ffffff", "#000000"},  // surface
      {"#fafafa", "#1a1a1a"},  // surfaceAlt
      {"#f2f2f2", "#1a1a1a"},  // neutralSurface
      {"#00000014", "#ffffff24"},  // border
      {"#00000036", "#ffffff3d"},  // borderStrong
      {"#006bff", "#006efe"},  // accent
      {"#0059ec", "#005be7"},  // accentHover
      {"#e9f4ff", "#06193a"},  // accentMuted
      {"#171717", "#ededed"},  // textPrimary
      {"#4d4d4d", "#a0a0a0"},  // textSecondary
      {"#8f8f8f", "#8f8f8f"},  // textTertiary
      {"#8f8f8f", "#878787"},  // disabledText
      {"#ffffff", "#ffffff"},  // activeButtonText
      {"#ea001d", "#e2162a"},  // danger
      {"#ffe8ea", "#330a11"},  // dangerMuted
      {"#ff9300", "#ff9300"},  // warning
      {"#fff4cf", "#2a1700"},  // warningMuted
      {"#28a948", "#00ac3a"},  // positive
      {"#7d7d7d", "#7d7d7d"},  // neutralSignal
      {{"#f0f7ff", "#06193a"}, {"#dfefff", "#002f62"}, {"#94ccff", "#00418b"}, {"#48aeff", "#0090ff"}, {"#006bff", "#006efe"}},
      {{"#006bff", "#47a8ff"}, {"#28a948", "#00ca50"}, {"#00ac96", "#00cfb7"}, {"#ffae00", "#ffae00"}, {"#a000f8", "#c472fb"}, {"#f22782", "#ff4d8d"}, {"#fc0035", "#ff565f"}, {"#0059ec", "#0090ff"}, {"#279141", "#009432"}, {"#00927f", "#00927f"}, {"#aa4d00", "#ed9a00"}, {"#8500d1", "#9440d5"}},
      {"#a8a8a8", "#878787"},
      {{"#f2f2f2", "#1a1a1a"}, {"#e9f4ff", "#022248"}, {"#cae7ff", "#003674"}, {"#94ccff", "#00418b"}, {"#48aeff", "#0090ff"}, {"#006bff", "#006efe"}, {"#002359", "#eaf6ff"}},
  },
  // monochrome
  ThemePalette{
      {"#ffffff", "#050505"},  // background
      {"#ffffff", "#0b0b0b"},  // surface
      {"#f6f6f6", "#151515"},  // surfaceAlt
      {"#eeeeee", "#1f1f1f"},  // neutralSurface
      {"#00000018", "#ffffff1f"},  // border
      {"#00000044", "#ffffff45"},  // borderStrong
      {"#111111", "#5f5f5f"},  // accent
      {"#333333", "#777777"},  // accentHover
      {"#ededed", "#222222"},  // accentMuted
      {"#111111", "#f2f2f2"},  // textPrimary
      {"#444444", "#b8b8b8"},  // textSecondary
      {"#777777", "#838383"},  // textTertiary
      {"#999999", "#777777"},  // disabledText
      {"#ffffff", "#ffffff"},  // activeButtonText
      {"#5f0000", "#ff6b6b"},  // danger
      {"#f3e3e3", "#2b1515"},  // dangerMuted
      {"#686000", "#d7cd7b"},  // warning
      {"#f2eed2", "#282511"},  // warningMuted
      {"#176a2f", "#86d49a"},  // positive
      {"#6d6d6d", "#999999"},  // neutralSignal
      {{"#f2f2f2", "#1a1a1a"}, {"#dedede", "#333333"}, {"#b8b8b8", "#5b5b5b"}, {"#737373", "#9a9a9a"}, {"#111111", "#f5f5f5"}},
      {{"#111111", "#f5f5f5"}, {"#3a3a3a", "#d8d8d8"}, {"#5a5a5a", "#bfbfbf"}, {"#777777", "#a8a8a8"}, {"#2a2a2a", "#e7e7e7"}, {"#4b4b4b", "#cfcfcf"}, {"#666666", "#b5b5b5"}, {"#858585", "#969696"}, {"#242424", "#eeeeee"}, {"#545454", "#c5c5c5"}, {"#707070", "#adadad"}, {"#999999", "#7c7c7c"}},
      {"#a0a0a0", "#7d7d7d"},
      {{"#f2f2f2", "#161616"}, {"#e0e0e0", "#2c2c2c"}, {"#c7c7c7", "#484848"}, {"#9e9e9e", "#6b6b6b"}, {"#747474", "#9b9b9b"}, {"#454545", "#c7c7c7"}, {"#111111", "#f5f5f5"}},
  },
  // warmConsole
  ThemePalette{
      {"#f3f0e7", "#f3f0e7"},  // background
      {"#fbf8ef", "#fbf8ef"},  // surface
      {"#ebe5d6", "#ebe5d6"},  // surfaceAlt
      {"#e4dcc8", "#e4dcc8"},  // neutralSurface
      {"#1414142e", "#1414142e"},  // border
      {"#14141466", "#14141466"},  // borderStrong
      {"#e64218", "#e64218"},  // accent
      {"#bf3311", "#bf3311"},  // accentHover
      {"#ffe0d2", "#ffe0d2"},  // accentMuted
      {"#171410", "#171410"},  // textPrimary
      {"#4d473e", "#4d473e"},  // textSecondary
      {"#7f7768", "#7f7768"},  // textTertiary
      {"#9a9282", "#9a9282"},  // disabledText
      {"#ffffff", "#ffffff"},  // activeButtonText
      {"#d21d00", "#d21d00"},  // danger
      {"#ffd7ce", "#ffd7ce"},  // dangerMuted
      {"#f0a000", "#f0a000"},  // warning
      {"#fff0bd", "#fff0bd"},  // warningMuted
      {"#1f8d50", "#1f8d50"},  // positive
      {"#706a5e", "#706a5e"},  // neutralSignal
      {{"#ece5d1", "#ece5d1"}, {"#ffe0d2", "#ffe0d2"}, {"#ffb199", "#ffb199"}, {"#f47643", "#f47643"}, {"#e64218", "#e64218"}},
      {{"#e64218", "#e64218"}, {"#f0a000", "#f0a000"}, {"#1f8d50", "#1f8d50"}, {"#007f8f", "#007f8f"}, {"#2359a3", "#2359a3"}, {"#8d3f7f", "#8d3f7f"}, {"#151515", "#151515"}, {"#b86100", "#b86100"}, {"#62805f", "#62805f"}, {"#5b6f8f", "#5b6f8f"}, {"#a33b24", "#a33b24"}, {"#77705f", "#77705f"}},
      {"#9a9282", "#9a9282"},
      {{"#ebe5d6", "#ebe5d6"}, {"#fff0bd", "#fff0bd"}, {"#ffd17d", "#ffd17d"}, {"#ffab55", "#ffab55"}, {"#f47643", "#f47643"}, {"#e64218", "#e64218"}, {"#5c1b0c", "#5c1b0c"}},
  },
  // graphiteViolet
  ThemePalette{
      {"#19191f", "#19191f"},  // background
      {"#202027", "#202027"},  // surface
      {"#262631", "#262631"},  // surfaceAlt
      {"#2d2d39", "#2d2d39"},  // neutralSurface
      {"#ffffff1c", "#ffffff1c"},  // border
      {"#ffffff38", "#ffffff38"},  // borderStrong
      {"#8f6df6", "#8f6df6"},  // accent
      {"#a98cff", "#a98cff"},  // accentHover
      {"#2f234f", "#2f234f"},  // accentMuted
      {"#e8e3f0", "#e8e3f0"},  // textPrimary
      {"#b9b0c7", "#b9b0c7"},  // textSecondary
      {"#8f879b", "#8f879b"},  // textTertiary
      {"#766f80", "#766f80"},  // disabledText
      {"#ffffff", "#ffffff"},  // activeButtonText
      {"#ff5f78", "#ff5f78"},  // danger
      {"#3e1822", "#3e1822"},  // dangerMuted
      {"#d9a441", "#d9a441"},  // warning
      {"#38290f", "#38290f"},  // warningMuted
      {"#74c48f", "#74c48f"},  // positive
      {"#8f879b", "#8f879b"},  // neutralSignal
      {{"#282633", "#282633"}, {"#33274b", "#33274b"}, {"#49336e", "#49336e"}, {"#684aa0", "#684aa0"}, {"#8f6df6", "#8f6df6"}},
      {{"#8f6df6", "#8f6df6"}, {"#5eb6f7", "#5eb6f7"}, {"#74c48f", "#74c48f"}, {"#d9a441", "#d9a441"}, {"#ff7ac6", "#ff7ac6"}, {"#ff5f78", "#ff5f78"}, {"#55d6be", "#55d6be"}, {"#c49bff", "#c49bff"}, {"#7aa2f7", "#7aa2f7"}, {"#9ece6a", "#9ece6a"}, {"#e0af68", "#e0af68"}, {"#bb9af7", "#bb9af7"}},
      {"#827a8e", "#827a8e"},
      {{"#252530", "#252530"}, {"#2f234f", "#2f234f"}, {"#3d2d66", "#3d2d66"}, {"#553b8f", "#553b8f"}, {"#7450c5", "#7450c5"}, {"#8f6df6", "#8f6df6"}, {"#e8e3f0", "#e8e3f0"}},
  },
  // system
  ThemePalette{
      {"#f5f5f7", "#1c1c1e"},  // background
      {"#ffffff", "#2c2c2e"},  // surface
      {"#f2f2f7", "#3a3a3c"},  // surfaceAlt
      {"#e9e9ee", "#3a3a3c"},  // neutralSurface
      {"#00000016", "#ffffff22"},  // border
      {"#00000030", "#ffffff3a"},  // borderStrong
      {"#007aff", "#0a84ff"},  // accent
      {"#0067d8", "#409cff"},  // accentHover
      {"#e5f1ff", "#0b2945"},  // accentMuted
      {"#1d1d1f", "#f5f5f7"},  // textPrimary
      {"#515154", "#c7c7cc"},  // textSecondary
      {"#86868b", "#8e8e93"},  // textTertiary
      {"#a1a1a6", "#6e6e73"},  // disabledText
      {"#ffffff", "#ffffff"},  // activeButtonText
      {"#ff3b30", "#ff453a"},  // danger
      {"#ffe5e3", "#3b1412"},  // dangerMuted
      {"#ff9500", "#ff9f0a"},  // warning
      {"#fff1d6", "#392400"},  // warningMuted
      {"#34c759", "#30d158"},  // positive
      {"#8e8e93", "#8e8e93"},  // neutralSignal
      {{"#eaf4ff", "#0b2945"}, {"#d7ebff", "#123d66"}, {"#94caff", "#185a91"}, {"#4aa3ff", "#0a84ff"}, {"#007aff", "#409cff"}},
      {{"#007aff", "#0a84ff"}, {"#34c759", "#30d158"}, {"#5ac8fa", "#64d2ff"}, {"#ff9500", "#ff9f0a"}, {"#af52de", "#bf5af2"}, {"#ff2d55", "#ff375f"}, {"#ff3b30", "#ff453a"}, {"#5856d6", "#5e5ce6"}, {"#00c7be", "#66d4cf"}, {"#ffcc00", "#ffd60a"}, {"#a2845e", "#ac8e68"}, {"#8e8e93", "#8e8e93"}},
      {"#a1a1a6", "#6e6e73"},
      {{"#e9e9ee", "#2c2c2e"}, {"#e5f1ff", "#0b2945"}, {"#c9e4ff", "#123d66"}, {"#94caff", "#185a91"}, {"#4aa3ff", "#0a84ff"}, {"#007aff", "#409cff"}, {"#003e83", "#d8ecff"}},
  },
  // editorDark
  ThemePalette{
      {"#1e1e1e", "#1e1e1e"},  // background
      {"#252526", "#252526"},  // surface
      {"#2d2d30", "#2d2d30"},  // surfaceAlt
      {"#333333", "#333333"},  // neutralSurface
      {"#ffffff18", "#ffffff18"},  // border
      {"#ffffff33", "#ffffff33"},  // borderStrong
      {"#007acc", "#007acc"},  // accent
      {"#0e8fe3", "#0e8fe3"},  // accentHover
      {"#0d2f4f", "#0d2f4f"},  // accentMuted
      {"#d4d4d4", "#d4d4d4"},  // textPrimary
      {"#b5b5b5", "#b5b5b5"},  // textSecondary
      {"#858585", "#858585"},  // textTertiary
      {"#6a6a6a", "#6a6a6a"},  // disabledText
      {"#ffffff", "#ffffff"},  // activeButtonText
      {"#f14c4c", "#f14c4c"},  // danger
      {"#3a1616", "#3a1616"},  // dangerMuted
      {"#cca700", "#cca700"},  // warning
      {"#332a00", "#332a00"},  // warningMuted
      {"#89d185", "#89d185"},  // positive
      {"#858585", "#858585"},  // neutralSignal
      {{"#263238", "#263238"}, {"#123f5a", "#123f5a"}, {"#0e5f8f", "#0e5f8f"}, {"#007acc", "#007acc"}, {"#4fc1ff", "#4fc1ff"}},
      {{"#4fc1ff", "#4fc1ff"}, {"#89d185", "#89d185"}, {"#4ec9b0", "#4ec9b0"}, {"#dcdcaa", "#dcdcaa"}, {"#c586c0", "#c586c0"}, {"#ce9178", "#ce9178"}, {"#f14c4c", "#f14c4c"}, {"#569cd6", "#569cd6"}, {"#b5cea8", "#b5cea8"}, {"#9cdcfe", "#9cdcfe"}, {"#d7ba7d", "#d7ba7d"}, {"#c8c8c8", "#c8c8c8"}},
      {"#858585", "#858585"},
      {{"#2d2d30", "#2d2d30"}, {"#0d2f4f", "#0d2f4f"}, {"#123f5a", "#123f5a"}, {"#0e5f8f", "#0e5f8f"}, {"#007acc", "#007acc"}, {"#4fc1ff", "#4fc1ff"}, {"#d4d4d4", "#d4d4d4"}},
  },
  // midnight
  ThemePalette{
      {"#011627", "#011627"},  // background
      {"#071d31", "#071d31"},  // surface
      {"#0b253a", "#0b253a"},  // surfaceAlt
      {"#102a43", "#102a43"},  // neutralSurface
      {"#d6deeb22", "#d6deeb22"},  // border
      {"#d6deeb3d", "#d6deeb3d"},  // borderStrong
      {"#2f5f87", "#2f5f87"},  // accent
      {"#3d75a7", "#3d75a7"},  // accentHover
      {"#0e3156", "#0e3156"},  // accentMuted
      {"#d6deeb", "#d6deeb"},  // textPrimary
      {"#a7b9cc", "#a7b9cc"},  // textSecondary
      {"#637777", "#637777"},  // textTertiary
      {"#5f6f7f", "#5f6f7f"},  // disabledText
      {"#ffffff", "#ffffff"},  // activeButtonText
      {"#ef5350", "#ef5350"},  // danger
      {"#35191d", "#35191d"},  // dangerMuted
      {"#ecc48d", "#ecc48d"},  // warning
      {"#372814", "#372814"},  // warningMuted
      {"#addb67", "#addb67"},  // positive
      {"#7fdbca", "#7fdbca"},  // neutralSignal
      {{"#0b253a", "#0b253a"}, {"#0e3156", "#0e3156"}, {"#1f5f87", "#1f5f87"}, {"#5f7eaf", "#5f7eaf"}, {"#82aaff", "#82aaff"}},
      {{"#82aaff", "#82aaff"}, {"#addb67", "#addb67"}, {"#7fdbca", "#7fdbca"}, {"#ecc48d", "#ecc48d"}, {"#c792ea", "#c792ea"}, {"#ff5874", "#ff5874"}, {"#ef5350", "#ef5350"}, {"#5f7eaf", "#5f7eaf"}, {"#22da6e", "#22da6e"}, {"#21c7a8", "#21c7a8"}, {"#f78c6c", "#f78c6c"}, {"#b392f0", "#b392f0"}},
      {"#637777", "#637777"},
      {{"#071d31", "#071d31"}, {"#0e3156", "#0e3156"}, {"#16456f", "#16456f"}, {"#1f5f87", "#1f5f87"}, {"#5f7eaf", "#5f7eaf"}, {"#82aaff", "#82aaff"}, {"#d6deeb", "#d6deeb"}},
  },
  // daybreak
  ThemePalette{
      {"#fbfbfb", "#fbfbfb"},  // background
      {"#ffffff", "#ffffff"},  // surface
      {"#f0f2f5", "#f0f2f5"},  // surfaceAlt
      {"#e6ebf2", "#e6ebf2"},  // neutralSurface
      {"#01162718", "#01162718"},  // border
      {"#01162735", "#01162735"},  // borderStrong
      {"#4876d6", "#4876d6"},  // accent
      {"#315fb8", "#315fb8"},  // accentHover
      {"#e3ecff", "#e3ecff"},  // accentMuted
      {"#011627", "#011627"},  // textPrimary
      {"#405469", "#405469"},  // textSecondary
      {"#728095", "#728095"},  // textTertiary
      {"#9aa7b7", "#9aa7b7"},  // disabledText
      {"#ffffff", "#ffffff"},  // activeButtonText
      {"#d3423e", "#d3423e"},  // danger
      {"#ffe6e5", "#ffe6e5"},  // dangerMuted
      {"#b87500", "#b87500"},  // warning
      {"#fff1d3", "#fff1d3"},  // warningMuted
      {"#2b8a3e", "#2b8a3e"},  // positive
      {"#728095", "#728095"},  // neutralSignal
      {{"#eef4ff", "#eef4ff"}, {"#dce9ff", "#dce9ff"}, {"#b8d1ff", "#b8d1ff"}, {"#7aa5f0", "#7aa5f0"}, {"#4876d6", "#4876d6"}},
      {{"#4876d6", "#4876d6"}, {"#2b8a3e", "#2b8a3e"}, {"#08979c", "#08979c"}, {"#b87500", "#b87500"}, {"#7d5cc6", "#7d5cc6"}, {"#c0447c", "#c0447c"}, {"#d3423e", "#d3423e"}, {"#2f5ca8", "#2f5ca8"}, {"#5c7f31", "#5c7f31"}, {"#007d74", "#007d74"}, {"#b35f2b", "#b35f2b"}, {"#8b6fcf", "#8b6fcf"}},
      {"#9aa7b7", "#9aa7b7"},
      {{"#e6ebf2", "#e6ebf2"}, {"#e3ecff", "#e3ecff"}, {"#c8dcff", "#c8dcff"}, {"#9abcf5", "#9abcf5"}, {"#7aa5f0", "#7aa5f0"}, {"#4876d6", "#4876d6"}, {"#123a80", "#123a80"}},
  },
  }};
  return table;
}

constexpr std::array<std::string_view, kThemeRoleCount> kRoleNames = {
    "background",   "surface",       "surfaceAlt",   "neutralSurface",   "border",      "borderStrong",
    "accent",       "accentHover",   "accentMuted",  "textPrimary",      "textSecondary", "textTertiary",
    "disabledText", "activeButtonText", "danger",    "dangerMuted",      "warning",     "warningMuted",
    "positive",     "neutralSignal", "appColorOther"};

bool isHexDigit(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

int hexValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return int(c - U'0');
  if (c >= U'a' && c <= U'f') return int(c - U'a') + 10;
  return int(c - U'A') + 10;
}

}  // namespace

std::string_view themeRoleName(ThemeRole role) { return kRoleNames[static_cast<std::size_t>(role)]; }

std::optional<ThemeRole> themeRoleFromName(std::string_view name) {
  for (std::size_t i = 0; i < kRoleNames.size(); ++i) {
    if (kRoleNames[i] == name) return static_cast<ThemeRole>(i);
  }
  return std::nullopt;
}

const ThemePalette& ThemePalette::palette(ThemePreset preset) { return palettes()[static_cast<std::size_t>(preset)]; }

const ThemeColorPair& ThemePalette::pair(ThemeRole role) const {
  switch (role) {
    case ThemeRole::background: return background;
    case ThemeRole::surface: return surface;
    case ThemeRole::surfaceAlt: return surfaceAlt;
    case ThemeRole::neutralSurface: return neutralSurface;
    case ThemeRole::border: return border;
    case ThemeRole::borderStrong: return borderStrong;
    case ThemeRole::accent: return accent;
    case ThemeRole::accentHover: return accentHover;
    case ThemeRole::accentMuted: return accentMuted;
    case ThemeRole::textPrimary: return textPrimary;
    case ThemeRole::textSecondary: return textSecondary;
    case ThemeRole::textTertiary: return textTertiary;
    case ThemeRole::disabledText: return disabledText;
    case ThemeRole::activeButtonText: return activeButtonText;
    case ThemeRole::danger: return danger;
    case ThemeRole::dangerMuted: return dangerMuted;
    case ThemeRole::warning: return warning;
    case ThemeRole::warningMuted: return warningMuted;
    case ThemeRole::positive: return positive;
    case ThemeRole::neutralSignal: return neutralSignal;
    case ThemeRole::appColorOther: return appColorOther;
  }
  return background;
}

QColor colorFromHex(std::string_view hex) {
  // Count characters, not bytes, so a multi-byte character counts once.
  std::u32string text = QString::fromUtf8(hex.data(), qsizetype(hex.size())).toStdU32String();
  const auto first = text.find_first_not_of(U'#');
  if (first == std::u32string::npos) {
    text.clear();
  } else {
    text = text.substr(first, text.find_last_not_of(U'#') - first + 1);
  }

  std::uint64_t value = 0;
  for (char32_t c : text) {
    if (!isHexDigit(c)) break;
    value = (value << 4) | std::uint64_t(hexValue(c));
  }
  const auto low = std::uint32_t(value & 0xffffffffu);

  int r = 0, g = 0, b = 0, a = 255;
  switch (text.size()) {
    case 3:
      r = int((low >> 8) & 0xf) * 17;
      g = int((low >> 4) & 0xf) * 17;
      b = int(low & 0xf) * 17;
      break;
    case 6:
      r = int((low >> 16) & 0xff);
      g = int((low >> 8) & 0xff);
      b = int(low & 0xff);
      break;
    case 8:
      r = int((low >> 24) & 0xff);
      g = int((low >> 16) & 0xff);
      b = int((low >> 8) & 0xff);
      a = int(low & 0xff);
      break;
    default:
      break;
  }
  return QColor::fromRgb(r, g, b, a);
}

QColor resolvedColor(const ThemeColorPair& pair, bool dark) { return colorFromHex(dark ? pair.dark : pair.light); }

std::uint64_t stableNameHash(std::string_view utf8Name) {
  std::uint64_t h = 0;
  for (char c : utf8Name) h = h * 31u + static_cast<unsigned char>(c);
  return h;
}

namespace {

// The finaliser of MurmurHash3: the polynomial hash's remainder by a small
// count follows a name's last bytes closely, and names often end alike.
std::uint64_t mixedBits(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

struct Lab {
  double l = 0, a = 0, b = 0;
};

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double encoded(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

Lab oklab(const QColor& color) {
  const double r = linear(color.redF()), g = linear(color.greenF()), b = linear(color.blueF());
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

QColor fromOklab(const Lab& lab) {
  const double l = std::pow(lab.l + 0.3963377774 * lab.a + 0.2158037573 * lab.b, 3);
  const double m = std::pow(lab.l - 0.1055613458 * lab.a - 0.0638541728 * lab.b, 3);
  const double s = std::pow(lab.l - 0.0894841775 * lab.a - 1.2914855480 * lab.b, 3);
  const auto channel = [](double c) { return float(std::clamp(encoded(std::max(0.0, c)), 0.0, 1.0)); };
  return QColor::fromRgbF(channel(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
                          channel(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
                          channel(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s));
}

QColor mixed(const QColor& from, const QColor& to, float t) {
  const auto mix = [t](float a, float b) { return a + (b - a) * t; };
  return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                          mix(from.blueF(), to.blueF()));
}

// The same lightness and colourfulness at another hue.
QColor turned(const QColor& color, double degrees) {
  const Lab lab = oklab(color);
  const double chroma = std::hypot(lab.a, lab.b);
  const double hue = std::atan2(lab.b, lab.a) + degrees * std::numbers::pi / 180;
  return fromOklab({lab.l, chroma * std::cos(hue), chroma * std::sin(hue)});
}

// The preset's app colours, then for each a companion: of a few kin of it
// (toward the card, toward the text, its hue turned either way, and those
// turned toward the card) the one farthest from every colour taken so far
// and from the card. A plain tint of each would sit beside the tint of a
// neighbour wherever the palette has two of a hue (two blues, two teals).
std::vector<QColor> nameColorsOf(const ThemePalette& palette, bool dark) {
  std::vector<QColor> colours;
  for (const ThemeColorPair& pair : palette.appColors) colours.push_back(resolvedColor(pair, dark));
  const QColor card = resolvedColor(palette.surface, dark);
  const QColor text = resolvedColor(palette.textPrimary, dark);
  const auto nearest = [&](const QColor& candidate) {
    double least = perceivedDistance(candidate, card);
    for (const QColor& taken : colours) least = std::min(least, perceivedDistance(candidate, taken));
    return least;
  };
  for (int i = 0; i < kAppColorCount; ++i) {
    const QColor source = colours[std::size_t(i)];
    const QColor kin[] = {mixed(source, card, 0.45f),          mixed(source, text, 0.3f),
                          turned(source, 35),                   turned(source, -35),
                          mixed(turned(source, 35), card, 0.35f), mixed(turned(source, -35), card, 0.35f)};
    const QColor* best = &kin[0];
    double bestDistance = nearest(kin[0]);
    for (const QColor& candidate : kin) {
      const double distance = nearest(candidate);
      if (distance > bestDistance) {
        best = &candidate;
        bestDistance = distance;
      }
    }
    colours.push_back(*best);
  }
  return colours;
}

// Worked out once for every preset and variant; read from any thread.
const std::vector<QColor>& nameColorTable(ThemePreset preset, bool dark) {
  static const std::vector<std::vector<QColor>> table = [] {
    std::vector<std::vector<QColor>> all;
    for (ThemePreset each : allThemePresets()) {
      all.push_back(nameColorsOf(ThemePalette::palette(each), false));
      all.push_back(nameColorsOf(ThemePalette::palette(each), true));
    }
    return all;
  }();
  const auto& presets = allThemePresets();
  const auto index = std::size_t(std::find(presets.begin(), presets.end(), preset) - presets.begin());
  return table[2 * index + (dark ? 1 : 0)];
}

}  // namespace

double perceivedDistance(const QColor& a, const QColor& b) {
  const Lab x = oklab(a), y = oklab(b);
  return std::sqrt((x.l - y.l) * (x.l - y.l) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b));
}

int nameColorSlot(std::string_view utf8Name) {
  if (utf8Name == "Other") return -1;
  return int(mixedBits(stableNameHash(utf8Name)) % std::uint64_t(kNameColorCount));
}

QColor nameColor(ThemePreset preset, std::string_view utf8Name, bool dark) {
  return nameColorOfSlot(preset, nameColorSlot(utf8Name), dark);
}

QColor nameColorOfSlot(ThemePreset preset, int slot, bool dark) {
  if (slot < 0 || slot >= kNameColorCount) return resolvedColor(ThemePalette::palette(preset).appColorOther, dark);
  return nameColorTable(preset, dark)[std::size_t(slot)];
}

std::vector<QColor> heatmapStops(const ThemePalette& palette, bool dark) {
  std::vector<QColor> stops;
  for (const auto& pair : palette.heatmapGradient) stops.push_back(resolvedColor(pair, dark));
  // Several dark variants end their ramp in a pale grey or white, which reads
  // as an empty cell beside the coloured ones: such a ramp ends at its last
  // coloured stop. A ramp without colour (monochrome) keeps every stop.
  constexpr double kColoured = 0.35;
  const auto saturation = [](const QColor& color) { return color.toHsv().hsvSaturationF(); };
  std::size_t lastColoured = stops.size();
  for (std::size_t i = 0; i < stops.size(); ++i) {
    if (saturation(stops[i]) >= kColoured) lastColoured = i;
  }
  if (lastColoured < stops.size() && lastColoured >= 1) stops.resize(lastColoured + 1);
  return stops;
}

QColor heatmapColor(const ThemePalette& palette, double intensity, bool dark) {
  const std::vector<QColor> stops = heatmapStops(palette, dark);
  const auto n = stops.size();
  double x = std::isfinite(intensity) ? std::clamp(intensity, 0.0, 1.0) : 0.0;
  const double t = double(n - 1) * x;
  const auto lower = static_cast<std::size_t>(t);
  const auto upper = std::min(n - 1, lower + 1);
  if (lower == upper) return stops[lower];

  const double f = t - double(lower);
  const QColor& from = stops[lower];
  const QColor& to = stops[upper];
  auto mix = [f](double a, double b) { return a * (1.0 - f) + b * f; };
  // The stops' own alpha is not interpolated: the ramp is opaque.
  return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                          float(mix(from.blueF(), to.blueF())), 1.0f);
}

std::vector<ThemeColorPair> previewSwatchPairs(ThemePreset preset) {
  const auto& p = ThemePalette::palette(preset);
  return {p.background, p.surfaceAlt, p.textPrimary, p.accent, p.positive, p.warning};
}

}  // namespace kelvra::kit
