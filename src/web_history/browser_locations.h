#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "web_history/browser_source.h"

namespace kelvra::web_history {

// Where the browsers of this machine keep their history files. A browser
// may be installed natively, as a Flatpak or as a Snap, each build with a
// folder of its own; Firefox may keep its profiles in ~/.mozilla or, newer,
// in the XDG config folder. Safari and Arc have no Linux build: their
// locations are empty unless a test points them at a fixture.
struct BrowserHistoryLocations {
  // The Chromium family: per browser, the "Default/History" of each build
  // (native, Flatpak, Snap), in that order.
  std::map<BrowserSource, std::vector<std::filesystem::path>> chromiumHistoryCandidates;
  std::optional<std::filesystem::path> safariHistory;
  // Arc's "User Data" folder ("Default/History", else "Profile 1/History").
  std::optional<std::filesystem::path> arcUserData;
  // Folders that may hold a Firefox profiles.ini (native, XDG, Flatpak, Snap).
  std::vector<std::filesystem::path> firefoxRoots;

  // The Linux builds' locations under a home and config folder.
  static BrowserHistoryLocations forLinux(const std::filesystem::path& home,
                                          const std::filesystem::path& configHome);
  // forLinux() of this user's folders.
  static BrowserHistoryLocations standard();

  // The history file of a browser other than Firefox (none when the
  // browser has no location here). Of several builds with a history, the
  // one written last: a browser moved to a Flatpak or Snap leaves its old
  // folder behind. Existence is not checked otherwise.
  std::optional<std::filesystem::path> historyFile(BrowserSource browser) const;

  // Every Firefox profile's places.sqlite, in profile order; a profile that
  // two profiles.ini files name is listed once.
  std::vector<std::filesystem::path> firefoxProfileDatabases() const;

  // The browsers whose history exists now, in the fixed order.
  std::vector<BrowserSource> installedBrowsers() const;

  // The Chromium-family data folders (holding profile folders with
  // "Favicons") of the builds whose history is read.
  std::vector<std::filesystem::path> faviconDataFolders() const;
};

// The desktop-file IDs (without ".desktop") of a browser's native, Flatpak
// and Snap builds: whether any is installed tells "no profile yet" from
// "not installed".
std::vector<std::string> desktopEntryIds(BrowserSource browser);

// 0 "default-release", 1 "default", 2 "release", 3 other (lower-cased name).
int firefoxProfileRank(const std::string& lowercasedFolderName);
// Whether profile database a comes before b.
bool firefoxProfileOrder(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace kelvra::web_history
