#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvra::platform {

// Names the bridge is known by. The Chromium extension's ID follows from
// the public key in its manifest; the Firefox variant declares its own.
inline constexpr const char* kBrowserBridgeHostName = "com.vantrell.kelvra.browser_bridge";
inline constexpr const char* kBrowserBridgeChromiumExtensionId = "knjkbhhjgbfchjcjldboiheeecbijbpa";
inline constexpr const char* kBrowserBridgeFirefoxExtensionId = "browser-bridge@kelvra.vantrell.com";
inline constexpr const char* kBrowserHostExecutableName = "kelvra-browser-host";

enum class BrowserBridgeFamily { chromium, firefox };

// The host program of this installation, beside a binary in `binaryFolder`:
// ../lib/kelvra when installed, else ../cli in the build tree; nothing when
// neither holds it. Never a program found on the PATH.
std::optional<std::filesystem::path> findBrowserHostExecutable(const std::filesystem::path& binaryFolder);

// The extension folder a person loads into a browser of that family: beside
// the host, browser-bridge/chromium or browser-bridge/firefox.
std::filesystem::path browserBridgeExtensionFolder(const std::filesystem::path& hostExecutable,
                                                   BrowserBridgeFamily family);

// One browser the bridge can be set up for, in this user's folders.
struct BrowserBridgeBrowser {
  std::string name;  // "Chromium", the name the bridge reports it by
  BrowserBridgeFamily family = BrowserBridgeFamily::chromium;
  std::vector<std::string> executables;
  // The browser's own folders, each with the folder it reads host manifests
  // from; the first is where a manifest goes when none exists yet.
  std::vector<std::filesystem::path> profileFolders;
  std::vector<std::filesystem::path> manifestFolders;
};

// How far the bridge is set up for one browser (its connection is the
// running bridge's to say).
struct BrowserBridgeBrowserState {
  enum class Host { missing, outdated, installed };
  std::string browser;
  BrowserBridgeFamily family = BrowserBridgeFamily::chromium;
  // A folder of the browser exists, or its program is on the PATH.
  bool browserInstalled = false;
  // missing: no manifest of ours; outdated: ours, naming another host
  // program (kelvra moved); installed: naming this one.
  Host host = Host::missing;
  friend bool operator==(const BrowserBridgeBrowserState&, const BrowserBridgeBrowserState&) = default;
};

// Writes and removes the native messaging host manifests that let browsers
// start kelvra-browser-host for our extension, pinned to its ID. Only an
// explicit action of the person calls install() or remove(); both touch
// only our own manifest files.
class BrowserBridgeSetup {
 public:
  struct Locations {
    std::filesystem::path home;
    std::filesystem::path configHome;
    std::filesystem::path hostExecutable;
    // Whether a program of that name is on the PATH.
    std::function<bool(const std::string&)> hasExecutable;
  };
  static Locations liveLocations(const std::filesystem::path& hostExecutable);

  explicit BrowserBridgeSetup(Locations locations);

  // Chromium, Google Chrome, Brave, Microsoft Edge, Vivaldi, Firefox.
  std::vector<BrowserBridgeBrowser> browsers() const;
  std::vector<BrowserBridgeBrowserState> inspect() const;
  // Writes a manifest for every installed browser (into each of its
  // folders that exists, else its first) and returns the files written.
  // Nothing is written when the host program is missing. Throws FileError.
  std::vector<std::filesystem::path> install() const;
  // Removes every manifest of ours and returns the files removed; a file of
  // that name that names another host is left alone. Throws FileError.
  std::vector<std::filesystem::path> remove() const;

  static std::string manifestText(BrowserBridgeFamily family, const std::filesystem::path& hostExecutable);
  static std::string manifestFileName();

 private:
  Locations m_locations;
};

}  // namespace kelvra::platform
