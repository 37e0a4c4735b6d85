#include "input/input_tracking_types.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "base/preferences.h"

namespace kelvra {

std::string rawValue(KeystrokeTrackingLevel level) {
  switch (level) {
    case KeystrokeTrackingLevel::off: return "off";
    case KeystrokeTrackingLevel::activity: return "activity";
    case KeystrokeTrackingLevel::perKey: return "perKey";
    case KeystrokeTrackingLevel::fullContent: return "fullContent";
  }
  return "off";
}

std::string rawValue(CursorTrackingLevel level) {
  switch (level) {
    case CursorTrackingLevel::off: return "off";
    case CursorTrackingLevel::heatmap: return "heatmap";
    case CursorTrackingLevel::heatmapAndClicks: return "heatmapAndClicks";
    case CursorTrackingLevel::fullTrail: return "fullTrail";
  }
  return "off";
}

std::optional<KeystrokeTrackingLevel> keystrokeTrackingLevelFromRaw(const std::string& raw) {
  for (auto level : {KeystrokeTrackingLevel::off, KeystrokeTrackingLevel::activity, KeystrokeTrackingLevel::perKey,
                     KeystrokeTrackingLevel::fullContent}) {
    if (rawValue(level) == raw) return level;
  }
  return std::nullopt;
}

std::optional<CursorTrackingLevel> cursorTrackingLevelFromRaw(const std::string& raw) {
  for (auto level : {CursorTrackingLevel::off, CursorTrackingLevel::heatmap, CursorTrackingLevel::heatmapAndClicks,
                     CursorTrackingLevel::fullTrail}) {
    if (rawValue(level) == raw) return level;
  }
  return std::nullopt;
}

KeystrokeTrackingLevel keystrokeTrackingLevelFromDefaults(const PreferencesStore& preferences) {
  if (auto raw = preferences.stringValue(InputTrackingKeys::kKeystrokeLevel)) {
    if (auto level = keystrokeTrackingLevelFromRaw(*raw)) return *level;
  }
  if (preferences.boolValue(InputTrackingKeys::kCaptureContent).value_or(false)) {
    return KeystrokeTrackingLevel::fullContent;
  }
  if (preferences.boolValue(InputTrackingKeys::kEnabled).value_or(false)) return KeystrokeTrackingLevel::perKey;
  return KeystrokeTrackingLevel::off;
}

CursorTrackingLevel cursorTrackingLevelFromDefaults(const PreferencesStore& preferences) {
  if (auto raw = preferences.stringValue(InputTrackingKeys::kCursorLevel)) {
    if (auto level = cursorTrackingLevelFromRaw(*raw)) return *level;
  }
  if (preferences.boolValue(InputTrackingKeys::kEnabled).value_or(false)) return CursorTrackingLevel::heatmap;
  return CursorTrackingLevel::off;
}

const std::set<std::string>& defaultInputExclusionSet() {
  static const std::set<std::string> set = {
      // Identifiers the other platform records; kept so imported data and
      // shared preference files behave alike.
      "com.1password.1password",
      "com.1password.1password7",
      "com.agilebits.onepassword4",
      "com.agilebits.onepassword7",
      "com.bitwarden.desktop",
      "com.dashlane.dashlane",
      "com.lastpass.LastPass",
      "com.apple.keychainaccess",
      // Desktop-file IDs of Linux password managers and key stores.
      "org.keepassxc.KeePassXC",
      "keepassxc_keepassxc",
      "keepassxc",
      "keepass2",
      "bitwarden",
      "bitwarden_bitwarden",
      "1password",
      "org.gnome.seahorse.Application",
      "seahorse",
      "org.kde.kwalletmanager5",
      "org.kde.kwalletmanager",
      "kwalletmanager5",
      "org.gnome.World.Secrets",
      "org.gnome.PasswordSafe",
      "com.github.keeweb.KeeWeb",
      "keeweb",
      "enpass",
      "org.kde.keysmith",
      // Window classes, the identifier recorded when no desktop entry matches.
      "KeePassXC",
      "KeePass2",
      "Bitwarden",
      "1Password",
      "Seahorse",
      "kwalletmanager5",
      "Secrets",
      "Enpass",
      "KeeWeb",
  };
  return set;
}

InputTrackingSettings InputTrackingSettings::fromPreferences(const PreferencesStore& preferences) {
  InputTrackingSettings settings;
  settings.keystrokeLevel = keystrokeTrackingLevelFromDefaults(preferences);
  settings.cursorLevel = cursorTrackingLevelFromDefaults(preferences);
  settings.pausedUntil = preferences.doubleValue(InputTrackingKeys::kPausedUntil).value_or(0);
  if (auto list = preferences.jsonValue(InputTrackingKeys::kExclusionList); list && list->is_array() && !list->empty()) {
    std::set<std::string> custom;
    bool allStrings = true;
    for (const auto& element : *list) {
      if (!element.is_string()) {
        allStrings = false;
        break;
      }
      custom.insert(element.get<std::string>());
    }
    if (allStrings) settings.exclusionSet = std::move(custom);
  }
  return settings;
}

bool isWordBoundaryKeyPress(std::int64_t keyCode, const std::optional<std::string>& characters) {
  if (keyCode == 36 || keyCode == 48 || keyCode == 49 || keyCode == 76) return true;
  if (!characters || characters->empty()) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(characters->data());
  int32_t offset = 0;
  UChar32 scalar = 0;
  U8_NEXT(bytes, offset, static_cast<int32_t>(characters->size()), scalar);
  if (scalar < 0) return false;
  return u_isUWhiteSpace(scalar) || u_ispunct(scalar);
}

}  // namespace kelvra
