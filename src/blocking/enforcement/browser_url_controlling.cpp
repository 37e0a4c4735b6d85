#include "blocking/enforcement/browser_url_controlling.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace kelvra {
namespace {

using ScriptKind = BrowserPathBlockContext::ScriptKind;

struct BrowserEntry {
  std::string_view key;
  std::string_view appName;
  ScriptKind kind = ScriptKind::chromium;
};

// Desktop-file ids (without ".desktop") of the stable channels: the Debian
// and vendor packages, Flatpak and Snap. Beta, dev and canary channels use
// other ids and stay out, as they do by name. Tabs are reached through the
// browser bridge's extension, which the Chromium family and Firefox run.
constexpr std::array kByAppIdentifier{
    BrowserEntry{"google-chrome", "Google Chrome"},
    BrowserEntry{"com.google.Chrome", "Google Chrome"},
    BrowserEntry{"chromium", "Chromium"},
    BrowserEntry{"chromium-browser", "Chromium"},
    BrowserEntry{"org.chromium.Chromium", "Chromium"},
    BrowserEntry{"chromium_chromium", "Chromium"},
    BrowserEntry{"brave-browser", "Brave Browser"},
    BrowserEntry{"com.brave.Browser", "Brave Browser"},
    BrowserEntry{"brave_brave", "Brave Browser"},
    BrowserEntry{"microsoft-edge", "Microsoft Edge"},
    BrowserEntry{"com.microsoft.Edge", "Microsoft Edge"},
    BrowserEntry{"vivaldi-stable", "Vivaldi"},
    BrowserEntry{"com.vivaldi.Vivaldi", "Vivaldi"},
    BrowserEntry{"firefox", "Firefox", ScriptKind::firefox},
    BrowserEntry{"firefox-esr", "Firefox", ScriptKind::firefox},
    BrowserEntry{"org.mozilla.firefox", "Firefox", ScriptKind::firefox},
    BrowserEntry{"firefox_firefox", "Firefox", ScriptKind::firefox},
};

constexpr std::array kByDisplayName{
    BrowserEntry{"Google Chrome", "Google Chrome"},
    BrowserEntry{"Chromium", "Chromium"},
    BrowserEntry{"Brave Browser", "Brave Browser"},
    BrowserEntry{"Brave Web Browser", "Brave Browser"},
    BrowserEntry{"Microsoft Edge", "Microsoft Edge"},
    BrowserEntry{"Vivaldi", "Vivaldi"},
    BrowserEntry{"Firefox", "Firefox", ScriptKind::firefox},
    BrowserEntry{"Firefox ESR", "Firefox", ScriptKind::firefox},
    BrowserEntry{"Firefox Web Browser", "Firefox", ScriptKind::firefox},
};

template <std::size_t N>
const BrowserEntry* lookup(const std::array<BrowserEntry, N>& table, std::string_view key) {
  for (const auto& entry : table) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

}  // namespace

std::optional<BrowserPathBlockContext> BrowserPathBlockContext::from(
    std::string_view appIdentifier, std::string_view displayName, std::int32_t processIdentifier) {
  const BrowserEntry* entry = lookup(kByAppIdentifier, appIdentifier);
  if (!entry) entry = lookup(kByDisplayName, displayName);
  if (!entry) return std::nullopt;
  BrowserPathBlockContext context;
  context.appName = std::string(entry->appName);
  context.bundleIdentifier = std::string(appIdentifier.empty() ? displayName : appIdentifier);
  context.processIdentifier = processIdentifier;
  context.scriptKind = entry->kind;
  return context;
}

std::string_view rawValue(BrowserPathBlockContext::ScriptKind kind) {
  switch (kind) {
    case ScriptKind::safari:
      return "safari";
    case ScriptKind::chromium:
      return "chromium";
    case ScriptKind::firefox:
      return "firefox";
  }
  return "chromium";
}

BrowserScriptingError BrowserScriptingError::notConnected(std::string_view appName) {
  return BrowserScriptingError("BrowserPathBlockEnforcer", ENOTCONN,
                               "The browser bridge is not connected to " + std::string(appName) + ".");
}

bool BrowserURLControlling::canScriptAnyBrowser() const {
  const auto support = tabScriptingSupport();
  return std::any_of(support.begin(), support.end(), [](const auto& each) { return each.supported; });
}

std::vector<ConnectedBrowser> BrowserURLControlling::connectedBrowsers() const {
  std::vector<ConnectedBrowser> connected;
  for (const auto& each : tabScriptingSupport()) {
    if (each.supported) connected.push_back({each.browser, each.privateWindows});
  }
  return connected;
}

std::optional<BrowserPathBlockContext> FakeBrowserURLController::frontmostBrowserContext() {
  calls.emplace_back("context");
  return context;
}

std::optional<std::string> FakeBrowserURLController::currentURL(const std::string& appName,
                                                                ScriptKind) {
  calls.push_back("read:" + appName);
  if (readFailure) throw BrowserScriptingError("BrowserPathBlockEnforcer", 1, *readFailure);
  return url;
}

void FakeBrowserURLController::setURL(const std::string& newURL, const std::string& appName,
                                      ScriptKind) {
  calls.push_back("set:" + appName + ":" + newURL);
  if (setFailure) throw BrowserScriptingError("BrowserPathBlockEnforcer", 1, *setFailure);
  url = newURL;
}

}  // namespace kelvra
