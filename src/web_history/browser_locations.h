#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "web_history/browser_source.h"

namespace kelvra::web_history {

// Where the browsers of this machine keep their history files. On Linux
// Safari and Arc have no build, so their locations are empty unless a test
// points them at a fixture.
struct BrowserHistoryLocations {
  std::optional<std::filesystem::path> safariHistory;
  // Chrome's History, then Chromium's (used where Chrome is absent).
  std::vector<std::filesystem::path> chromeHistoryCandidates;
  // Arc's "User Data" folder ("Default/History", else "Profile 1/History").
  std::optional<std::filesystem::path> arcUserData;
  std::optional<std::filesystem::path> braveHistory;
  std::optional<std::filesystem::path> edgeHistory;
  // Folders holding a Firefox profiles.ini (native, Flatpak, Snap).
  std::vector<std::filesystem::path> firefoxRoots;
  // Chromium-family data folders holding profile folders with "Favicons".
  std::vector<std::filesystem::path> faviconDataFolders;

  // The Linux builds' locations under a home and config folder.
  static BrowserHistoryLocations forLinux(const std::filesystem::path& home,
                                          const std::filesystem::path& configHome);
  // forLinux() of this user's folders.
  static BrowserHistoryLocations standard();

  // The history file of a browser other than Firefox (none when the
  // browser has no location here). Existence is not checked.
  std::optional<std::filesystem::path> historyFile(BrowserSource browser) const;

  // Every Firefox profile's places.sqlite, in profile order.
  std::vector<std::filesystem::path> firefoxProfileDatabases() const;

  // The browsers whose history exists now, in the fixed order.
  std::vector<BrowserSource> installedBrowsers() const;
};

// 0 "default-release", 1 "default", 2 "release", 3 other (lower-cased name).
int firefoxProfileRank(const std::string& lowercasedFolderName);
// Whether profile database a comes before b.
bool firefoxProfileOrder(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace kelvra::web_history
