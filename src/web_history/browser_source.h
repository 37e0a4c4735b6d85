#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra::web_history {

// A browser whose history is read, or `all` in a request.
enum class BrowserSource { all, safari, chrome, firefox, arc, brave, edge };

// Declaration order, `all` first.
inline constexpr std::array<BrowserSource, 7> kAllBrowserSources = {
    BrowserSource::all,   BrowserSource::safari, BrowserSource::chrome, BrowserSource::firefox,
    BrowserSource::arc,   BrowserSource::brave,  BrowserSource::edge};

// The six concrete browsers in their fixed order.
inline constexpr std::array<BrowserSource, 6> kConcreteBrowsers = {
    BrowserSource::safari, BrowserSource::chrome, BrowserSource::firefox,
    BrowserSource::arc,    BrowserSource::brave,  BrowserSource::edge};

// "All", "Safari", "Chrome", ... — the name stored in the archive and used in keys.
std::string_view rawValue(BrowserSource browser);
// Exact, case-sensitive match of a raw value.
std::optional<BrowserSource> browserSourceFromRawValue(std::string_view text);
// The case name ("safari"), used by the per-browser switch keys.
std::string_view caseName(BrowserSource browser);
// The name shown to people; only `all` is translated, by the caller's catalogue.
std::string displayName(BrowserSource browser);
// The kit symbol a screen shows for the browser: neutral shapes, no logos.
std::string_view symbolName(BrowserSource browser);

}  // namespace kelvra::web_history
