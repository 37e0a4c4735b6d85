#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvra {

class PreferencesStore;

enum class AppNameDisplayMode { shortName, full };

std::string_view rawValue(AppNameDisplayMode mode);  // "short", "full"
std::string_view title(AppNameDisplayMode mode);
// "full" exactly gives full; anything else (absent, "FULL") gives short.
AppNameDisplayMode appNameDisplayModeFromStored(const std::optional<std::string>& stored);
AppNameDisplayMode currentAppNameDisplayMode(const PreferencesStore& preferences);

// Whether a recorded name is a website's host rather than an application
// identifier: lowercase host labels ending in a top-level domain
// ("github.com", "en.wikipedia.org", "bbc.co.uk"), or an IPv4 address.
// Reverse-DNS identifiers end in the application's name instead
// ("org.gnome.Terminal", "org.kde.konsole").
bool isWebsiteName(std::string_view name);

// The last non-empty "."-separated piece of a bundle-style identifier, or the
// name itself when there is none, it is the whole name, or the name is a
// website's host (a site reads as its domain, never as "com").
std::string fallbackShortName(const std::string& name);

// The name shown on screen. Only application identifiers are shortened:
// `isApplicationId` asks the app registry (desktop-file IDs such as
// "firefox-esr" carry no "."; without it a "." decides). `cachedName` reads
// the icon provider's name cache and never starts a lookup.
std::string appDisplayName(AppNameDisplayMode mode, const std::string& name,
                           const std::function<bool(const std::string&)>& isApplicationId,
                           const std::function<std::optional<std::string>(const std::string&)>& cachedName);

enum class AppVisibilityMode { dockAndMenuBar, menuBarOnly, dockOnly, hidden };

std::string_view rawValue(AppVisibilityMode mode);
// Linux words: "Taskbar + Tray Icon", "Tray Icon Only", "Taskbar Only", "Hidden".
std::string_view title(AppVisibilityMode mode);
// One line on what the mode shows, for the visibility choices.
std::string_view description(AppVisibilityMode mode);
std::optional<AppVisibilityMode> appVisibilityModeFromRawValue(std::string_view raw);
AppVisibilityMode currentAppVisibilityMode(const PreferencesStore& preferences);
const std::vector<AppVisibilityMode>& allAppVisibilityModes();
// Linux: "menu bar" is the tray icon, "dock" the window's taskbar entry.
bool showsMenuBarExtra(AppVisibilityMode mode);
bool showsDockIcon(AppVisibilityMode mode);

// What the tray label shows: the clock symbol, today's total, or both.
enum class MenuBarStyle { clockAndTime, clockOnly, timeOnly };

std::string_view rawValue(MenuBarStyle style);
std::string_view title(MenuBarStyle style);  // "Clock + Time", "Clock Only", "Time Only"
std::optional<MenuBarStyle> menuBarStyleFromRawValue(std::string_view raw);
// Any stored text that names no style reads as clockAndTime.
MenuBarStyle menuBarStyleFromStored(const std::optional<std::string>& stored);
const std::vector<MenuBarStyle>& allMenuBarStyles();
bool showsClock(MenuBarStyle style);
bool showsTime(MenuBarStyle style);

enum class DataSourceRefreshInterval { thirtySeconds, oneMinute, fiveMinutes, fifteenMinutes, thirtyMinutes };

std::string_view rawValue(DataSourceRefreshInterval interval);
std::string_view title(DataSourceRefreshInterval interval);
std::optional<DataSourceRefreshInterval> dataSourceRefreshIntervalFromRawValue(std::string_view raw);
DataSourceRefreshInterval currentDataSourceRefreshInterval(const PreferencesStore& preferences);
const std::vector<DataSourceRefreshInterval>& allDataSourceRefreshIntervals();
std::chrono::seconds seconds(DataSourceRefreshInterval interval);
std::chrono::milliseconds timerLeeway(DataSourceRefreshInterval interval);

// Display names that exports write, whatever the on-screen mode: resolved once
// per identifier through `resolve` and cached for the process. Thread-safe;
// the resolution runs outside the lock.
class ExportAppNameCache {
 public:
  using Resolver = std::function<std::optional<std::string>(const std::string& identifier)>;
  explicit ExportAppNameCache(Resolver resolve);

  std::string displayName(const std::string& identifier);
  // The name found on the system, else the identifier's last piece; uncached.
  std::string resolveDisplayName(const std::string& identifier) const;

 private:
  Resolver m_resolve;
  std::mutex m_mutex;
  std::unordered_map<std::string, std::string> m_cache;
};

// "Other", "Unknown" and names without "." are returned unchanged; others go
// through the cache.
std::string exportAppDisplayName(ExportAppNameCache& cache, const std::string& name);

}  // namespace kelvra
