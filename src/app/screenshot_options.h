#pragma once

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/navigation_destination.h"
#include "base/preferences.h"

class QTemporaryDir;

namespace kelvra {

// What `--screenshot TARGET` names: a destination (or "onboarding", the
// first-run tour) and optionally a tab, pane or sheet after a colon
// ("input:words", "settings:cliAccess"), or the tour's step number
// ("onboarding:13").
struct ScreenshotTarget {
  std::optional<NavigationDestination> destination;  // none: onboarding
  QString page;
};
std::optional<ScreenshotTarget> parseScreenshotTarget(const QString& text);

// Applies one `--preference KEY=JSON` to the run's in-memory preferences,
// keeping the JSON value's type (true stays a Boolean, 14 an integer, a
// list of texts a string list). Returns an error text, or empty.
std::string applyPreferenceAssignment(PreferencesStore& preferences, const std::string& assignment);

// A private data folder for a screenshot run: for live data a copy of the
// real one (the services create, migrate and write what they like in the
// copy, and the real folder is only read), for the demo an empty one (the
// demo reads no file at all). Points XDG_DATA_HOME at it for the life of the
// object, so it must exist before anything asks for the data folder. A
// missing data folder gives an empty copy.
class ReadOnlyDataFolder {
 public:
  explicit ReadOnlyDataFolder(bool copyRealFolder);
  ~ReadOnlyDataFolder();
  ReadOnlyDataFolder(const ReadOnlyDataFolder&) = delete;
  ReadOnlyDataFolder& operator=(const ReadOnlyDataFolder&) = delete;

  // Empty when the copy could not be made.
  std::string error() const { return m_error; }

 private:
  std::unique_ptr<QTemporaryDir> m_folder;
  std::optional<std::string> m_previousDataHome;
  std::string m_error;
};

}  // namespace kelvra
