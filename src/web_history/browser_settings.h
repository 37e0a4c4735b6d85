#pragma once

#include <memory>
#include <vector>

#include "base/preferences.h"
#include "web_history/browser_source.h"

namespace kelvra::web_history {

// Reads the preferences the web-history capture depends on, anew at every
// call, from an injected store (the process-wide one by default).
class BrowserSettings {
 public:
  BrowserSettings() = default;
  explicit BrowserSettings(std::shared_ptr<PreferencesStore> preferences);

  // "browser.<case name>.enabled"; true when absent, and for `all`.
  bool isEnabled(BrowserSource browser) const;
  // The browsers of `browsers` (never `all`) whose switch is on, in their
  // order, with `all` in front when two or more remain.
  std::vector<BrowserSource> filterEnabled(const std::vector<BrowserSource>& browsers) const;
  // "webHistoryPersistenceEnabled"; false when absent or not a Boolean.
  bool persistenceEnabled() const;
  // "dataSourceRefreshInterval": 30, 60, 300, 900 or 1800 s; 300 otherwise.
  int refreshIntervalSeconds() const;
  // The timer leeway of the current refresh interval, in milliseconds.
  int refreshTimerLeewayMs() const;

  PreferencesStore& preferences() const;

 private:
  std::shared_ptr<PreferencesStore> m_preferences;
};

inline constexpr const char* kWebHistoryPersistenceKey = "webHistoryPersistenceEnabled";
inline constexpr const char* kRefreshIntervalKey = "dataSourceRefreshInterval";

}  // namespace kelvra::web_history
