#include "web_history/browser_locations.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "base/paths.h"
#include "web_history/url_rules.h"

namespace kelvra::web_history {
namespace fs = std::filesystem;

namespace {

bool isRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool isDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

std::string trimmed(std::string text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// The profile folders a profiles.ini names, in file order.
std::vector<fs::path> profilesFromIni(const fs::path& root) {
  std::ifstream in(root / "profiles.ini");
  std::vector<fs::path> folders;
  if (!in) return folders;
  struct Section { std::string path; bool relative = true; bool isProfile = false; };
  Section section;
  auto flush = [&] {
    if (section.isProfile && !section.path.empty()) {
      fs::path folder = section.relative ? root / section.path : fs::path(section.path);
      folders.push_back(folder);
    }
    section = Section{};
  };
  std::string line;
  while (std::getline(in, line)) {
    line = trimmed(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      flush();
      section.isProfile = line.rfind("[Profile", 0) == 0;
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const auto key = trimmed(line.substr(0, equals));
    const auto value = trimmed(line.substr(equals + 1));
    if (key == "Path") section.path = value;
    if (key == "IsRelative") section.relative = value != "0";
  }
  flush();
  return folders;
}

// Without a profiles.ini, every visible sub-folder is a candidate.
std::vector<fs::path> profilesFromListing(const fs::path& root) {
  std::vector<fs::path> folders;
  std::error_code error;
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const auto name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    folders.push_back(it->path());
  }
  return folders;
}

double modificationTime(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return -1e300;  // the distant past
  return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

}  // namespace

int firefoxProfileRank(const std::string& name) {
  if (name.find("default-release") != std::string::npos) return 0;
  if (name.find("default") != std::string::npos) return 1;
  if (name.find("release") != std::string::npos) return 2;
  return 3;
}

bool firefoxProfileOrder(const fs::path& a, const fs::path& b) {
  const auto folderA = a.parent_path();
  const auto folderB = b.parent_path();
  const auto nameA = lowercasedASCII(folderA.filename().string());
  const auto nameB = lowercasedASCII(folderB.filename().string());
  const int rankA = firefoxProfileRank(nameA);
  const int rankB = firefoxProfileRank(nameB);
  if (rankA != rankB) return rankA < rankB;
  const double dateA = modificationTime(folderA);
  const double dateB = modificationTime(folderB);
  if (dateA != dateB) return dateA > dateB;
  return nameA < nameB;
}

namespace {

// One Chromium-family browser's builds: its folder under the config home,
// its Flatpak app ID and its Snap's data folder.
struct ChromiumBuilds {
  BrowserSource browser;
  const char* configFolder;
  const char* flatpakId;
  const char* snapDataFolder;  // under ~/snap; empty: no Snap
};

// Snaps keep a browser's config under the revision's ".config"
// ("current" follows the revision); Chromium's own Snap keeps its profile
// in the common folder.
constexpr ChromiumBuilds kChromiumBuilds[] = {
    {BrowserSource::chromium, "chromium", "org.chromium.Chromium", "chromium/common/chromium"},
    {BrowserSource::chrome, "google-chrome", "com.google.Chrome", "google-chrome/current/.config/google-chrome"},
    {BrowserSource::brave, "BraveSoftware/Brave-Browser", "com.brave.Browser",
     "brave/current/.config/BraveSoftware/Brave-Browser"},
    {BrowserSource::edge, "microsoft-edge", "com.microsoft.Edge", "microsoft-edge/current/.config/microsoft-edge"},
    {BrowserSource::vivaldi, "vivaldi", "com.vivaldi.Vivaldi", "vivaldi/current/.config/vivaldi"},
};

// The newer of a history file and its write-ahead log: what the browser
// wrote last. -1 when the file is missing.
double lastWritten(const fs::path& history) {
  if (!isRegularFile(history)) return -1;
  double newest = modificationTime(history);
  const fs::path wal = history.string() + "-wal";
  if (isRegularFile(wal)) newest = std::max(newest, modificationTime(wal));
  return newest;
}

}  // namespace

BrowserHistoryLocations BrowserHistoryLocations::forLinux(const fs::path& home, const fs::path& configHome) {
  BrowserHistoryLocations locations;
  const fs::path flatpaks = home / ".var" / "app";
  for (const auto& builds : kChromiumBuilds) {
    auto& candidates = locations.chromiumHistoryCandidates[builds.browser];
    const fs::path profile = fs::path("Default") / "History";
    candidates.push_back(configHome / builds.configFolder / profile);
    candidates.push_back(flatpaks / builds.flatpakId / "config" / builds.configFolder / profile);
    candidates.push_back(home / "snap" / builds.snapDataFolder / profile);
  }
  // Firefox keeps ~/.mozilla where it exists and otherwise starts new
  // profiles under the XDG config folder; a Flatpak's config folder is its
  // own, a Snap's HOME its common folder.
  const fs::path flatpakFirefox = flatpaks / "org.mozilla.firefox";
  const fs::path snapFirefox = home / "snap" / "firefox";
  locations.firefoxRoots = {home / ".mozilla" / "firefox",
                            configHome / "mozilla" / "firefox",
                            flatpakFirefox / ".mozilla" / "firefox",
                            flatpakFirefox / "config" / "mozilla" / "firefox",
                            snapFirefox / "common" / ".mozilla" / "firefox",
                            snapFirefox / "common" / ".config" / "mozilla" / "firefox",
                            snapFirefox / "current" / ".config" / "mozilla" / "firefox"};
  return locations;
}

BrowserHistoryLocations BrowserHistoryLocations::standard() {
  return forLinux(homeDirectory(), xdgConfigHome());
}

std::optional<fs::path> BrowserHistoryLocations::historyFile(BrowserSource browser) const {
  switch (browser) {
    case BrowserSource::safari: return safariHistory;
    case BrowserSource::arc:
      if (!arcUserData) return std::nullopt;
      if (isRegularFile(*arcUserData / "Default" / "History")) return *arcUserData / "Default" / "History";
      return *arcUserData / "Profile 1" / "History";
    case BrowserSource::firefox: {
      auto databases = firefoxProfileDatabases();
      if (databases.empty()) return std::nullopt;
      return databases.front();
    }
    case BrowserSource::all: return std::nullopt;
    default: break;
  }
  const auto found = chromiumHistoryCandidates.find(browser);
  if (found == chromiumHistoryCandidates.end() || found->second.empty()) return std::nullopt;
  const fs::path* chosen = nullptr;
  double chosenWritten = -1;
  for (const auto& candidate : found->second) {
    const double written = lastWritten(candidate);
    if (written > chosenWritten) {
      chosen = &candidate;
      chosenWritten = written;
    }
  }
  // None exists: the first names the browser's usual place in the error.
  return chosen ? *chosen : found->second.front();
}

std::vector<fs::path> BrowserHistoryLocations::faviconDataFolders() const {
  std::vector<fs::path> folders;
  for (const auto browser : kConcreteBrowsers) {
    if (!chromiumHistoryCandidates.count(browser)) continue;
    const auto file = historyFile(browser);
    if (!file) continue;
    const auto folder = file->parent_path().parent_path();
    if (isDirectory(folder)) folders.push_back(folder);
  }
  return folders;
}

std::vector<std::string> desktopEntryIds(BrowserSource browser) {
  switch (browser) {
    case BrowserSource::firefox: return {"firefox", "firefox-esr", "org.mozilla.firefox", "firefox_firefox"};
    case BrowserSource::chromium:
      return {"chromium", "chromium-browser", "org.chromium.Chromium", "chromium_chromium"};
    case BrowserSource::chrome: return {"google-chrome", "com.google.Chrome"};
    case BrowserSource::brave: return {"brave-browser", "com.brave.Browser", "brave_brave"};
    case BrowserSource::edge: return {"microsoft-edge", "com.microsoft.Edge"};
    case BrowserSource::vivaldi: return {"vivaldi-stable", "com.vivaldi.Vivaldi"};
    default: return {};
  }
}

std::vector<fs::path> BrowserHistoryLocations::firefoxProfileDatabases() const {
  std::vector<fs::path> databases;
  std::set<fs::path> seen;
  for (const auto& root : firefoxRoots) {
    auto folders = isRegularFile(root / "profiles.ini") ? profilesFromIni(root) : profilesFromListing(root);
    for (const auto& folder : folders) {
      if (!isDirectory(folder)) continue;
      const auto places = folder / "places.sqlite";
      if (!isRegularFile(places)) continue;
      std::error_code error;
      auto canonical = fs::weakly_canonical(places, error);
      if (error) canonical = places;
      if (!seen.insert(canonical).second) continue;
      databases.push_back(places);
    }
  }
  // Read every folder's date once, so the order is consistent while sorting.
  struct Keyed { fs::path path; int rank; double date; std::string name; };
  std::vector<Keyed> keyed;
  for (auto& path : databases) {
    const auto name = lowercasedASCII(path.parent_path().filename().string());
    keyed.push_back({path, firefoxProfileRank(name), modificationTime(path.parent_path()), name});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.date != b.date) return a.date > b.date;
    return a.name < b.name;
  });
  databases.clear();
  for (auto& entry : keyed) databases.push_back(std::move(entry.path));
  return databases;
}

std::vector<BrowserSource> BrowserHistoryLocations::installedBrowsers() const {
  std::vector<BrowserSource> installed;
  for (auto browser : kConcreteBrowsers) {
    if (browser == BrowserSource::firefox) {
      if (!firefoxProfileDatabases().empty()) installed.push_back(browser);
      continue;
    }
    const auto file = historyFile(browser);
    if (file && isRegularFile(*file)) installed.push_back(browser);
  }
  return installed;
}

}  // namespace kelvra::web_history
