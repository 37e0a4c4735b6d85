#include "platform/browser_bridge/browser_bridge_setup.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "base/atomic_file.h"
#include "base/file_error.h"
#include "base/paths.h"

namespace kelvra::platform {
namespace fs = std::filesystem;
namespace {

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty() || folder.front() != '/') continue;
    if (::access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

bool present(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// What a manifest file of our name holds: nothing when it is absent,
// unreadable or not ours.
std::optional<std::string> ourManifestHostPath(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  const auto manifest = nlohmann::json::parse(in, nullptr, false);
  if (!manifest.is_object() || manifest.value("name", std::string()) != kBrowserBridgeHostName) return std::nullopt;
  return manifest.value("path", std::string());
}

}  // namespace

std::optional<fs::path> findBrowserHostExecutable(const fs::path& binaryFolder) {
  for (const fs::path& folder : {binaryFolder / ".." / "lib" / "kelvra", binaryFolder / ".." / "cli"}) {
    const fs::path candidate = folder / kBrowserHostExecutableName;
    if (::access(candidate.c_str(), X_OK) == 0) {
      std::error_code error;
      const auto canonical = fs::canonical(candidate, error);
      return error ? candidate.lexically_normal() : canonical;
    }
  }
  return std::nullopt;
}

fs::path browserBridgeExtensionFolder(const fs::path& hostExecutable, BrowserBridgeFamily family) {
  return hostExecutable.parent_path() / "browser-bridge" /
         (family == BrowserBridgeFamily::firefox ? "firefox" : "chromium");
}

BrowserBridgeSetup::Locations BrowserBridgeSetup::liveLocations(const fs::path& hostExecutable) {
  return {homeDirectory(), xdgConfigHome(), hostExecutable, onPath};
}

BrowserBridgeSetup::BrowserBridgeSetup(Locations locations) : m_locations(std::move(locations)) {
  if (!m_locations.hasExecutable) m_locations.hasExecutable = [](const std::string&) { return false; };
}

std::vector<BrowserBridgeBrowser> BrowserBridgeSetup::browsers() const {
  const auto& config = m_locations.configHome;
  const auto chromium = [&](std::string name, std::vector<std::string> executables, const fs::path& folder) {
    return BrowserBridgeBrowser{std::move(name), BrowserBridgeFamily::chromium, std::move(executables),
                                {config / folder}, {config / folder / "NativeMessagingHosts"}};
  };
  return {
      chromium("Chromium", {"chromium", "chromium-browser"}, "chromium"),
      chromium("Google Chrome", {"google-chrome", "google-chrome-stable"}, "google-chrome"),
      chromium("Brave Browser", {"brave-browser", "brave"}, fs::path("BraveSoftware") / "Brave-Browser"),
      chromium("Microsoft Edge", {"microsoft-edge", "microsoft-edge-stable"}, "microsoft-edge"),
      chromium("Vivaldi", {"vivaldi", "vivaldi-stable"}, "vivaldi"),
      // Firefox reads ~/.mozilla, and in its newer layout the config folder.
      BrowserBridgeBrowser{"Firefox",
                           BrowserBridgeFamily::firefox,
                           {"firefox", "firefox-esr"},
                           {m_locations.home / ".mozilla", config / "mozilla"},
                           {m_locations.home / ".mozilla" / "native-messaging-hosts",
                            config / "mozilla" / "native-messaging-hosts"}},
  };
}

std::string BrowserBridgeSetup::manifestFileName() { return std::string(kBrowserBridgeHostName) + ".json"; }

std::string BrowserBridgeSetup::manifestText(BrowserBridgeFamily family, const fs::path& hostExecutable) {
  nlohmann::ordered_json manifest;
  manifest["name"] = kBrowserBridgeHostName;
  manifest["description"] = "kelvra browser bridge";
  manifest["path"] = hostExecutable.string();
  manifest["type"] = "stdio";
  if (family == BrowserBridgeFamily::firefox) {
    manifest["allowed_extensions"] = {kBrowserBridgeFirefoxExtensionId};
  } else {
    manifest["allowed_origins"] = {std::string("chrome-extension://") + kBrowserBridgeChromiumExtensionId + "/"};
  }
  return manifest.dump(2) + "\n";
}

std::vector<BrowserBridgeBrowserState> BrowserBridgeSetup::inspect() const {
  std::vector<BrowserBridgeBrowserState> states;
  for (const auto& browser : browsers()) {
    BrowserBridgeBrowserState state;
    state.browser = browser.name;
    state.family = browser.family;
    for (const auto& folder : browser.profileFolders) state.browserInstalled = state.browserInstalled || present(folder);
    for (const auto& program : browser.executables) {
      state.browserInstalled = state.browserInstalled || m_locations.hasExecutable(program);
    }
    for (const auto& folder : browser.manifestFolders) {
      const auto host = ourManifestHostPath(folder / manifestFileName());
      if (!host) continue;
      if (fs::path(*host) == m_locations.hostExecutable) {
        state.host = BrowserBridgeBrowserState::Host::installed;
      } else if (state.host == BrowserBridgeBrowserState::Host::missing) {
        state.host = BrowserBridgeBrowserState::Host::outdated;
      }
    }
    states.push_back(std::move(state));
  }
  return states;
}

std::vector<fs::path> BrowserBridgeSetup::install() const {
  std::vector<fs::path> written;
  if (::access(m_locations.hostExecutable.c_str(), X_OK) != 0) return written;
  const auto states = inspect();
  const auto all = browsers();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!states[i].browserInstalled) continue;
    const auto& browser = all[i];
    std::vector<fs::path> folders;
    for (std::size_t f = 0; f < browser.profileFolders.size(); ++f) {
      if (present(browser.profileFolders[f])) folders.push_back(browser.manifestFolders[f]);
    }
    if (folders.empty()) folders.push_back(browser.manifestFolders.front());
    const std::string text = manifestText(browser.family, m_locations.hostExecutable);
    for (const auto& folder : folders) {
      std::error_code error;
      fs::create_directories(folder, error);
      if (error) throw FileError("create folder", folder, error.value());
      // Browsers read it as the user; nothing in it is secret.
      writeFileAtomically(folder / manifestFileName(), text, 0644);
      written.push_back(folder / manifestFileName());
    }
  }
  return written;
}

std::vector<fs::path> BrowserBridgeSetup::remove() const {
  std::vector<fs::path> removed;
  for (const auto& browser : browsers()) {
    for (const auto& folder : browser.manifestFolders) {
      const fs::path file = folder / manifestFileName();
      if (!ourManifestHostPath(file)) continue;
      if (::unlink(file.c_str()) != 0 && errno != ENOENT) throw FileError("remove", file, errno);
      removed.push_back(file);
    }
  }
  return removed;
}

}  // namespace kelvra::platform
