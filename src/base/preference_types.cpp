#include "base/preference_types.h"

#include <array>

#include "base/json_coding.h"
#include "base/preferences.h"

namespace kelvra {
namespace {

template <typename Enum, size_t N>
using Table = RawValueTable<Enum, N>;

template <typename Enum, size_t N>
std::string_view lookup(const Table<Enum, N>& table, Enum value) {
  const auto text = rawValueOf(table, value);
  return text.empty() ? table[0].second : text;
}

template <typename Enum, size_t N>
std::optional<Enum> parse(const Table<Enum, N>& table, std::string_view raw) {
  return valueOfRaw(table, raw);
}

constexpr Table<AppNameDisplayMode, 2> kDisplayRaw{{{AppNameDisplayMode::shortName, "short"},
                                                    {AppNameDisplayMode::full, "full"}}};
constexpr Table<AppNameDisplayMode, 2> kDisplayTitle{{{AppNameDisplayMode::shortName, "Short Name"},
                                                      {AppNameDisplayMode::full, "Application ID"}}};

constexpr Table<AppVisibilityMode, 4> kVisibilityRaw{{{AppVisibilityMode::dockAndMenuBar, "dockAndMenuBar"},
                                                      {AppVisibilityMode::menuBarOnly, "menuBarOnly"},
                                                      {AppVisibilityMode::dockOnly, "dockOnly"},
                                                      {AppVisibilityMode::hidden, "hidden"}}};
// On Linux the "dock" is the window's taskbar entry and the "menu bar" the tray icon.
constexpr Table<AppVisibilityMode, 4> kVisibilityTitle{{{AppVisibilityMode::dockAndMenuBar, "Taskbar + Tray Icon"},
                                                        {AppVisibilityMode::menuBarOnly, "Tray Icon Only"},
                                                        {AppVisibilityMode::dockOnly, "Taskbar Only"},
                                                        {AppVisibilityMode::hidden, "Hidden"}}};
constexpr Table<AppVisibilityMode, 4> kVisibilityDescription{
    {{AppVisibilityMode::dockAndMenuBar, "Taskbar entry, Alt+Tab, and tray icon"},
     {AppVisibilityMode::menuBarOnly, "Tray icon only — hidden from the taskbar and Alt+Tab"},
     {AppVisibilityMode::dockOnly, "Taskbar entry and Alt+Tab — no tray icon"},
     {AppVisibilityMode::hidden, "Invisible — launch kelvra again to bring the window back"}}};

constexpr Table<MenuBarStyle, 3> kMenuBarStyleRaw{{{MenuBarStyle::clockAndTime, "clockAndTime"},
                                                   {MenuBarStyle::clockOnly, "clockOnly"},
                                                   {MenuBarStyle::timeOnly, "timeOnly"}}};
constexpr Table<MenuBarStyle, 3> kMenuBarStyleTitle{{{MenuBarStyle::clockAndTime, "Clock + Time"},
                                                     {MenuBarStyle::clockOnly, "Clock Only"},
                                                     {MenuBarStyle::timeOnly, "Time Only"}}};

constexpr Table<DataSourceRefreshInterval, 5> kIntervalRaw{{{DataSourceRefreshInterval::thirtySeconds, "30s"},
                                                            {DataSourceRefreshInterval::oneMinute, "1m"},
                                                            {DataSourceRefreshInterval::fiveMinutes, "5m"},
                                                            {DataSourceRefreshInterval::fifteenMinutes, "15m"},
                                                            {DataSourceRefreshInterval::thirtyMinutes, "30m"}}};
constexpr Table<DataSourceRefreshInterval, 5> kIntervalTitle{
    {{DataSourceRefreshInterval::thirtySeconds, "30 sec"},
     {DataSourceRefreshInterval::oneMinute, "1 min"},
     {DataSourceRefreshInterval::fiveMinutes, "5 min"},
     {DataSourceRefreshInterval::fifteenMinutes, "15 min"},
     {DataSourceRefreshInterval::thirtyMinutes, "30 min"}}};

std::vector<std::string> nonEmptyPieces(const std::string& name) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t dot = name.find('.', start);
    const size_t end = dot == std::string::npos ? name.size() : dot;
    if (end > start) pieces.push_back(name.substr(start, end - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return pieces;
}

bool keepsNameUnchanged(const std::string& name) {
  return name == "Other" || name == "Unknown" || name.find('.') == std::string::npos;
}

}  // namespace

std::string_view rawValue(AppNameDisplayMode mode) { return lookup(kDisplayRaw, mode); }
std::string_view title(AppNameDisplayMode mode) { return lookup(kDisplayTitle, mode); }

AppNameDisplayMode appNameDisplayModeFromStored(const std::optional<std::string>& stored) {
  return stored && *stored == "full" ? AppNameDisplayMode::full : AppNameDisplayMode::shortName;
}

AppNameDisplayMode currentAppNameDisplayMode(const PreferencesStore& preferences) {
  return appNameDisplayModeFromStored(preferences.stringValue("appNameDisplayMode"));
}

bool isWebsiteName(std::string_view name) {
  // Generic top-level domains seen in browsing; any two letters is a country's.
  static constexpr std::string_view kGenericTopLevel[] = {
      "com",  "net",  "org",    "edu",  "gov",   "mil",  "int",    "info", "biz",  "io",    "dev",
      "app",  "ai",   "co",     "me",   "tv",    "xyz",  "site",   "online", "tech", "cloud", "blog",
      "news", "page", "shop",   "store", "wiki", "art",  "design", "social", "email", "live", "pro",
      "name", "mobi", "museum", "travel", "jobs", "aero", "coop"};
  std::vector<std::string_view> labels;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = name.find('.', start);
    labels.push_back(name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (labels.size() < 2) return false;
  bool allDigits = true;
  for (std::string_view label : labels) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      const bool digit = c >= '0' && c <= '9';
      if (!digit && !(c >= 'a' && c <= 'z') && c != '-') return false;
      allDigits = allDigits && digit;
    }
  }
  if (allDigits) return labels.size() == 4;
  const std::string_view top = labels.back();
  if (top.size() == 2 && top[0] >= 'a' && top[1] >= 'a') return true;
  for (std::string_view generic : kGenericTopLevel) {
    if (top == generic) return true;
  }
  return false;
}

std::string fallbackShortName(const std::string& name) {
  if (isWebsiteName(name)) return name;
  const auto pieces = nonEmptyPieces(name);
  if (!pieces.empty() && pieces.back() != name) return pieces.back();
  return name;
}

std::string appDisplayName(AppNameDisplayMode mode, const std::string& name,
                           const std::function<bool(const std::string&)>& isApplicationId,
                           const std::function<std::optional<std::string>(const std::string&)>& cachedName) {
  if (mode == AppNameDisplayMode::full || name == "Other" || name == "Unknown") return name;
  const bool isId = isApplicationId ? isApplicationId(name) : name.find('.') != std::string::npos;
  if (!isId) return name;
  if (cachedName) {
    if (auto cached = cachedName(name)) return *cached;
  }
  return fallbackShortName(name);
}

std::string_view rawValue(AppVisibilityMode mode) { return lookup(kVisibilityRaw, mode); }
std::string_view title(AppVisibilityMode mode) { return lookup(kVisibilityTitle, mode); }
std::string_view description(AppVisibilityMode mode) { return lookup(kVisibilityDescription, mode); }
std::optional<AppVisibilityMode> appVisibilityModeFromRawValue(std::string_view raw) {
  return parse(kVisibilityRaw, raw);
}

AppVisibilityMode currentAppVisibilityMode(const PreferencesStore& preferences) {
  const auto stored = preferences.stringValue("appVisibilityMode");
  if (!stored) return AppVisibilityMode::dockAndMenuBar;
  return appVisibilityModeFromRawValue(*stored).value_or(AppVisibilityMode::dockAndMenuBar);
}

const std::vector<AppVisibilityMode>& allAppVisibilityModes() {
  static const std::vector<AppVisibilityMode> all = {AppVisibilityMode::dockAndMenuBar,
                                                     AppVisibilityMode::menuBarOnly, AppVisibilityMode::dockOnly,
                                                     AppVisibilityMode::hidden};
  return all;
}

bool showsMenuBarExtra(AppVisibilityMode mode) {
  return mode == AppVisibilityMode::dockAndMenuBar || mode == AppVisibilityMode::menuBarOnly;
}

bool showsDockIcon(AppVisibilityMode mode) {
  return mode == AppVisibilityMode::dockAndMenuBar || mode == AppVisibilityMode::dockOnly;
}

std::string_view rawValue(MenuBarStyle style) { return lookup(kMenuBarStyleRaw, style); }
std::string_view title(MenuBarStyle style) { return lookup(kMenuBarStyleTitle, style); }
std::optional<MenuBarStyle> menuBarStyleFromRawValue(std::string_view raw) { return parse(kMenuBarStyleRaw, raw); }

MenuBarStyle menuBarStyleFromStored(const std::optional<std::string>& stored) {
  if (!stored) return MenuBarStyle::clockAndTime;
  return menuBarStyleFromRawValue(*stored).value_or(MenuBarStyle::clockAndTime);
}

const std::vector<MenuBarStyle>& allMenuBarStyles() {
  static const std::vector<MenuBarStyle> all = {MenuBarStyle::clockAndTime, MenuBarStyle::clockOnly,
                                                MenuBarStyle::timeOnly};
  return all;
}

bool showsClock(MenuBarStyle style) { return style != MenuBarStyle::timeOnly; }
bool showsTime(MenuBarStyle style) { return style != MenuBarStyle::clockOnly; }

std::string_view rawValue(DataSourceRefreshInterval interval) { return lookup(kIntervalRaw, interval); }
std::string_view title(DataSourceRefreshInterval interval) { return lookup(kIntervalTitle, interval); }
std::optional<DataSourceRefreshInterval> dataSourceRefreshIntervalFromRawValue(std::string_view raw) {
  return parse(kIntervalRaw, raw);
}

DataSourceRefreshInterval currentDataSourceRefreshInterval(const PreferencesStore& preferences) {
  const auto stored = preferences.stringValue("dataSourceRefreshInterval");
  if (!stored) return DataSourceRefreshInterval::fiveMinutes;
  return dataSourceRefreshIntervalFromRawValue(*stored).value_or(DataSourceRefreshInterval::fiveMinutes);
}

const std::vector<DataSourceRefreshInterval>& allDataSourceRefreshIntervals() {
  static const std::vector<DataSourceRefreshInterval> all = {
      DataSourceRefreshInterval::thirtySeconds, DataSourceRefreshInterval::oneMinute,
      DataSourceRefreshInterval::fiveMinutes, DataSourceRefreshInterval::fifteenMinutes,
      DataSourceRefreshInterval::thirtyMinutes};
  return all;
}

std::chrono::seconds seconds(DataSourceRefreshInterval interval) {
  switch (interval) {
    case DataSourceRefreshInterval::thirtySeconds: return std::chrono::seconds(30);
    case DataSourceRefreshInterval::oneMinute: return std::chrono::seconds(60);
    case DataSourceRefreshInterval::fiveMinutes: return std::chrono::seconds(300);
    case DataSourceRefreshInterval::fifteenMinutes: return std::chrono::seconds(900);
    case DataSourceRefreshInterval::thirtyMinutes: return std::chrono::seconds(1800);
  }
  return std::chrono::seconds(300);
}

std::chrono::milliseconds timerLeeway(DataSourceRefreshInterval interval) {
  switch (interval) {
    case DataSourceRefreshInterval::thirtySeconds: return std::chrono::milliseconds(5000);
    case DataSourceRefreshInterval::oneMinute: return std::chrono::milliseconds(9000);
    case DataSourceRefreshInterval::fiveMinutes: return std::chrono::milliseconds(45000);
    case DataSourceRefreshInterval::fifteenMinutes: return std::chrono::milliseconds(60000);
    case DataSourceRefreshInterval::thirtyMinutes: return std::chrono::milliseconds(60000);
  }
  return std::chrono::milliseconds(45000);
}

ExportAppNameCache::ExportAppNameCache(Resolver resolve) : m_resolve(std::move(resolve)) {}

std::string ExportAppNameCache::resolveDisplayName(const std::string& identifier) const {
  if (m_resolve) {
    if (auto name = m_resolve(identifier); name && !name->empty()) return *name;
  }
  return fallbackShortName(identifier);
}

std::string ExportAppNameCache::displayName(const std::string& identifier) {
  {
    std::lock_guard lock(m_mutex);
    if (auto it = m_cache.find(identifier); it != m_cache.end()) return it->second;
  }
  std::string resolved = resolveDisplayName(identifier);
  std::lock_guard lock(m_mutex);
  m_cache[identifier] = resolved;
  return resolved;
}

std::string exportAppDisplayName(ExportAppNameCache& cache, const std::string& name) {
  if (keepsNameUnchanged(name)) return name;
  return cache.displayName(name);
}

}  // namespace kelvra
