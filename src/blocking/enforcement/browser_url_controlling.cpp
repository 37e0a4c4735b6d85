#include "blocking/enforcement/browser_url_controlling.h"

#include <array>
#include <cerrno>

namespace kelvra {
namespace {

using ScriptKind = BrowserPathBlockContext::ScriptKind;

struct BrowserEntry {
  std::string_view key;
  std::string_view appName;
};

// Desktop-file ids (without ".desktop") of the stable channels: the Debian
// and vendor packages, Flatpak and Snap. Beta, dev and canary channels use
// other ids and stay out, as they do by name.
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
};

constexpr std::array kByDisplayName{
    BrowserEntry{"Google Chrome", "Google Chrome"},
    BrowserEntry{"Chromium", "Chromium"},
    BrowserEntry{"Brave Browser", "Brave Browser"},
    BrowserEntry{"Brave Web Browser", "Brave Browser"},
    BrowserEntry{"Microsoft Edge", "Microsoft Edge"},
};

template <std::size_t N>
std::optional<std::string_view> lookup(const std::array<BrowserEntry, N>& table,
                                       std::string_view key) {
  for (const auto& entry : table) {
    if (entry.key == key) return entry.appName;
  }
  return std::nullopt;
}

}  // namespace

std::optional<BrowserPathBlockContext> BrowserPathBlockContext::from(
    std::string_view appIdentifier, std::string_view displayName, std::int32_t processIdentifier) {
  auto appName = lookup(kByAppIdentifier, appIdentifier);
  if (!appName) appName = lookup(kByDisplayName, displayName);
  if (!appName) return std::nullopt;
  BrowserPathBlockContext context;
  context.appName = std::string(*appName);
  context.bundleIdentifier = std::string(appIdentifier.empty() ? displayName : appIdentifier);
  context.processIdentifier = processIdentifier;
  context.scriptKind = ScriptKind::chromium;
  return context;
}

std::string_view rawValue(BrowserPathBlockContext::ScriptKind kind) {
  return kind == ScriptKind::safari ? "safari" : "chromium";
}

BrowserScriptingError BrowserScriptingError::notSupported(std::string_view appName) {
  return BrowserScriptingError(
      "BrowserPathBlockEnforcer", ENOTSUP,
      "Browser tab scripting is not supported on Linux: the address of a " + std::string(appName) +
          " tab cannot be read or changed.");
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
