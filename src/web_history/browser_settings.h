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

// The writable side of the browser preferences, for the settings window:
// implemented by the shell's observable BrowserSettingsStore, whose writes
// also start or stop the archive. Main thread.
class BrowserSettingsStoring {
 public:
  virtual ~BrowserSettingsStoring() = default;
  // `all` reads true and ignores writes.
  virtual bool isEnabled(BrowserSource browser) const = 0;
  virtual void setEnabled(BrowserSource browser, bool enabled) = 0;
  virtual bool webHistoryPersistenceEnabled() const = 0;
  // Every write, also of an unchanged value, starts or stops the archive
  // scheduler; switching on archives the last 90 days in the background.
  virtual void setWebHistoryPersistenceEnabled(bool enabled) = 0;
};

inline constexpr const char* kWebHistoryPersistenceKey = "webHistoryPersistenceEnabled";
inline constexpr const char* kRefreshIntervalKey = "dataSourceRefreshInterval";

}  // namespace kelvra::web_history
