#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kelvra {

class PreferencesStore;

// Preference keys of input tracking.
namespace InputTrackingKeys {
inline constexpr const char* kEnabled = "inputTrackingEnabled";
inline constexpr const char* kKeystrokeLevel = "inputTrackingKeystrokeLevel";
inline constexpr const char* kCursorLevel = "inputTrackingCursorLevel";
inline constexpr const char* kCaptureContent = "inputTrackingCaptureContent";
inline constexpr const char* kExclusionList = "inputTrackingExclusionList";
inline constexpr const char* kPausedUntil = "inputTrackingPausedUntil";
inline constexpr const char* kRawRetentionDays = "inputTrackingRawRetentionDays";
inline constexpr const char* kLastPruneTimestamp = "input_pruner_last_prune_ts";
}  // namespace InputTrackingKeys

enum class KeystrokeTrackingLevel { off, activity, perKey, fullContent };
enum class CursorTrackingLevel { off, heatmap, heatmapAndClicks, fullTrail };

std::string rawValue(KeystrokeTrackingLevel level);
std::string rawValue(CursorTrackingLevel level);
std::optional<KeystrokeTrackingLevel> keystrokeTrackingLevelFromRaw(const std::string& raw);
std::optional<CursorTrackingLevel> cursorTrackingLevelFromRaw(const std::string& raw);
// The effective stored levels, with the fallbacks for absent or unknown values.
KeystrokeTrackingLevel keystrokeTrackingLevelFromDefaults(const PreferencesStore& preferences);
CursorTrackingLevel cursorTrackingLevelFromDefaults(const PreferencesStore& preferences);

// The key code stored for a press at the activity level, which keeps no key:
// 0 is the A key. Rows written before this carry 0 and cannot be told apart.
inline constexpr std::int64_t kNoKeyCode = -1;

// Numbering of `mouse_events.kind`.
namespace MouseEventKind {
inline constexpr int kMove = 0;
inline constexpr int kPress = 1;
inline constexpr int kRelease = 2;
inline constexpr int kScroll = 3;
inline constexpr int kDrag = 4;
}  // namespace MouseEventKind

// Modifier flag bits stored in `keystroke_events.modifiers`.
namespace ModifierFlags {
inline constexpr std::int64_t kCapsLock = 1 << 16;
inline constexpr std::int64_t kShift = 1 << 17;
inline constexpr std::int64_t kControl = 1 << 18;
inline constexpr std::int64_t kOption = 1 << 19;
inline constexpr std::int64_t kCommand = 1 << 20;
}  // namespace ModifierFlags

// Identifiers of password managers and key stores whose activity is never
// stored: desktop-file IDs (native, Flatpak and Snap forms) and the window
// classes the tracker falls back to when no desktop entry matches.
const std::set<std::string>& defaultInputExclusionSet();

struct InputTrackingSettings {
  KeystrokeTrackingLevel keystrokeLevel = KeystrokeTrackingLevel::off;
  CursorTrackingLevel cursorLevel = CursorTrackingLevel::off;
  std::set<std::string> exclusionSet = defaultInputExclusionSet();
  double pausedUntil = 0;  // seconds since 1970; 0 when not paused

  // An exclusion list that is absent, empty or holds a non-string keeps the
  // built-in set.
  static InputTrackingSettings fromPreferences(const PreferencesStore& preferences);
};

// One buffered key press, stamped when it was captured.
struct PendingKeystroke {
  double ts = 0;
  std::int64_t keyCode = 0;
  std::int64_t modifiers = 0;
  std::optional<std::string> character;  // never set while secure input holds
  bool isWordBoundary = false;
  bool secureInput = false;
  std::optional<std::string> bundleID;  // the application in front at capture
};

// One buffered pointer event in root-window coordinates, stamped at capture.
struct PendingMouseEvent {
  double ts = 0;
  int kind = MouseEventKind::kMove;
  int button = 0;
  double x = 0;
  double y = 0;
  int screenID = 0;
  std::optional<double> scrollDX;
  std::optional<double> scrollDY;
  std::optional<std::string> bundleID;
};

struct InputEventBatch {
  std::vector<PendingKeystroke> keystrokes;
  std::vector<PendingMouseEvent> mouseEvents;
  bool empty() const { return keystrokes.empty() && mouseEvents.empty(); }
};

// The word-boundary rule of a key press: Return, Tab, Space and keypad Enter
// by key code, else the first character being white space or punctuation.
bool isWordBoundaryKeyPress(std::int64_t keyCode, const std::optional<std::string>& characters);

}  // namespace kelvra
