#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra::web_history {

// A browser whose history is read, or `all` in a request. Safari and Arc
// have no Linux build; they stay for the archive's and the readers' sake
// (their rows and files can still be read where a file is pointed at).
enum class BrowserSource { all, safari, chrome, firefox, arc, brave, edge, chromium, vivaldi };

// The concrete browsers in their fixed order: the ones this system has,
// then Safari and Arc.
inline constexpr std::array<BrowserSource, 8> kConcreteBrowsers = {
    BrowserSource::firefox, BrowserSource::chromium, BrowserSource::chrome, BrowserSource::brave,
    BrowserSource::edge,    BrowserSource::vivaldi,  BrowserSource::safari, BrowserSource::arc};

// `all`, then the concrete browsers.
inline constexpr std::array<BrowserSource, 9> kAllBrowserSources = {
    BrowserSource::all,  BrowserSource::firefox, BrowserSource::chromium,
    BrowserSource::chrome, BrowserSource::brave, BrowserSource::edge,
    BrowserSource::vivaldi, BrowserSource::safari, BrowserSource::arc};

// The browsers Linux has, as the settings window lists them.
inline constexpr std::array<BrowserSource, 6> kLinuxBrowsers = {
    BrowserSource::firefox, BrowserSource::chromium, BrowserSource::chrome,
    BrowserSource::brave,   BrowserSource::edge,     BrowserSource::vivaldi};

// "All", "Firefox", "Chromium", ... — the name stored in the archive and used in keys.
std::string_view rawValue(BrowserSource browser);
// Exact, case-sensitive match of a raw value.
std::optional<BrowserSource> browserSourceFromRawValue(std::string_view text);
// The case name ("chromium"), used by the per-browser switch keys.
std::string_view caseName(BrowserSource browser);
// The name shown to people; only `all` is translated, by the caller's catalogue.
std::string displayName(BrowserSource browser);
// The kit symbol a screen shows for the browser: neutral shapes, no logos.
std::string_view symbolName(BrowserSource browser);

}  // namespace kelvra::web_history
