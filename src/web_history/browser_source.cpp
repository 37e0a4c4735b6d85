#include "web_history/browser_source.h"

namespace kelvra::web_history {

std::string_view rawValue(BrowserSource browser) {
  switch (browser) {
    case BrowserSource::all: return "All";
    case BrowserSource::safari: return "Safari";
    case BrowserSource::chrome: return "Chrome";
    case BrowserSource::firefox: return "Firefox";
    case BrowserSource::arc: return "Arc";
    case BrowserSource::brave: return "Brave";
    case BrowserSource::edge: return "Edge";
    case BrowserSource::chromium: return "Chromium";
    case BrowserSource::vivaldi: return "Vivaldi";
  }
  return "All";
}

std::optional<BrowserSource> browserSourceFromRawValue(std::string_view text) {
  for (auto browser : kAllBrowserSources) {
    if (rawValue(browser) == text) return browser;
  }
  return std::nullopt;
}

std::string_view caseName(BrowserSource browser) {
  switch (browser) {
    case BrowserSource::all: return "all";
    case BrowserSource::safari: return "safari";
    case BrowserSource::chrome: return "chrome";
    case BrowserSource::firefox: return "firefox";
    case BrowserSource::arc: return "arc";
    case BrowserSource::brave: return "brave";
    case BrowserSource::edge: return "edge";
    case BrowserSource::chromium: return "chromium";
    case BrowserSource::vivaldi: return "vivaldi";
  }
  return "all";
}

std::string displayName(BrowserSource browser) { return std::string(rawValue(browser)); }

std::string_view symbolName(BrowserSource browser) {
  switch (browser) {
    case BrowserSource::all: return "globe";
    case BrowserSource::safari: return "safari";
    case BrowserSource::chrome: return "globe.americas";
    case BrowserSource::firefox: return "flame";
    case BrowserSource::arc: return "circle.hexagongrid";
    case BrowserSource::brave: return "shield.lefthalf.filled";
    case BrowserSource::edge: return "e.circle";
    case BrowserSource::chromium: return "circle.inset.filled";
    case BrowserSource::vivaldi: return "v.circle";
  }
  return "globe";
}

}  // namespace kelvra::web_history
