#include "web_history/browser_settings.h"

#include <string>

namespace kelvra::web_history {

BrowserSettings::BrowserSettings(std::shared_ptr<PreferencesStore> preferences)
    : m_preferences(std::move(preferences)) {}

PreferencesStore& BrowserSettings::preferences() const {
  return m_preferences ? *m_preferences : *standardPreferences();
}

bool BrowserSettings::isEnabled(BrowserSource browser) const {
  if (browser == BrowserSource::all) return true;
  const std::string key = "browser." + std::string(caseName(browser)) + ".enabled";
  return preferences().boolValue(key).value_or(true);
}

std::vector<BrowserSource> BrowserSettings::filterEnabled(const std::vector<BrowserSource>& browsers) const {
  std::vector<BrowserSource> enabled;
  for (const BrowserSource browser : browsers) {
    if (browser != BrowserSource::all && isEnabled(browser)) enabled.push_back(browser);
  }
  if (enabled.size() >= 2) enabled.insert(enabled.begin(), BrowserSource::all);
  return enabled;
}

bool BrowserSettings::persistenceEnabled() const {
  return preferences().boolValue(kWebHistoryPersistenceKey).value_or(false);
}

int BrowserSettings::refreshIntervalSeconds() const {
  const auto raw = preferences().stringValue(kRefreshIntervalKey).value_or("");
  if (raw == "30s") return 30;
  if (raw == "1m") return 60;
  if (raw == "15m") return 900;
  if (raw == "30m") return 1800;
  return 300;
}

int BrowserSettings::refreshTimerLeewayMs() const {
  switch (refreshIntervalSeconds()) {
    case 30: return 5000;
    case 60: return 9000;
    case 300: return 45000;
    default: return 60000;
  }
}

}  // namespace kelvra::web_history
