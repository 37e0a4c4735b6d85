#pragma once

#include <QObject>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "base/preferences.h"
#include "web_history/browser_settings.h"

namespace kelvra {

// The observable browser preferences: one switch per browser
// ("browser.<name>.enabled", true when absent) and web-history persistence
// ("webHistoryPersistenceEnabled", false when absent). The preferences are
// the only copy of the values: whoever writes a key, the matching NOTIFY
// follows once per actual change, on the main thread. Creating the store
// writes the browser keys that are absent as true. One instance for the
// process, built by main and handed to screens through the ScreenEnvironment.
class BrowserSettingsStore : public QObject, public web_history::BrowserSettingsStoring {
  Q_OBJECT
  Q_PROPERTY(
      bool safariEnabled READ safariEnabled WRITE setSafariEnabled NOTIFY safariEnabledChanged)
  Q_PROPERTY(
      bool chromeEnabled READ chromeEnabled WRITE setChromeEnabled NOTIFY chromeEnabledChanged)
  Q_PROPERTY(
      bool firefoxEnabled READ firefoxEnabled WRITE setFirefoxEnabled NOTIFY firefoxEnabledChanged)
  Q_PROPERTY(bool arcEnabled READ arcEnabled WRITE setArcEnabled NOTIFY arcEnabledChanged)
  Q_PROPERTY(bool braveEnabled READ braveEnabled WRITE setBraveEnabled NOTIFY braveEnabledChanged)
  Q_PROPERTY(bool edgeEnabled READ edgeEnabled WRITE setEdgeEnabled NOTIFY edgeEnabledChanged)
  Q_PROPERTY(bool chromiumEnabled READ chromiumEnabled WRITE setChromiumEnabled NOTIFY
                 chromiumEnabledChanged)
  Q_PROPERTY(
      bool vivaldiEnabled READ vivaldiEnabled WRITE setVivaldiEnabled NOTIFY vivaldiEnabledChanged)
  Q_PROPERTY(bool webHistoryPersistenceEnabled READ webHistoryPersistenceEnabled WRITE
                 setWebHistoryPersistenceEnabled NOTIFY webHistoryPersistenceEnabledChanged)

 public:
  // What a persistence write sets off; tests record them.
  struct Effects {
    std::function<void()> startArchiveScheduler;
    std::function<void()> stopArchiveScheduler;
    // Archives the visits of the last `days` days; returns at once (the
    // live one runs on a background job).
    std::function<void(int days)> archiveRecentVisits;
  };
  // The shared archive scheduler and the live browsing-history service.
  static Effects liveEffects();

  BrowserSettingsStore(std::shared_ptr<PreferencesStore> preferences, Effects effects,
                       QObject* parent = nullptr);
  ~BrowserSettingsStore() override;

  bool isEnabled(web_history::BrowserSource browser) const override;
  void setEnabled(web_history::BrowserSource browser, bool enabled) override;
  bool webHistoryPersistenceEnabled() const override;
  void setWebHistoryPersistenceEnabled(bool enabled) override;
  // The sources of `sources` switched on, in order, `all` dropped; `all`
  // first again when two or more remain.
  std::vector<web_history::BrowserSource> filterEnabled(
      const std::vector<web_history::BrowserSource>& sources) const;

  bool safariEnabled() const { return isEnabled(web_history::BrowserSource::safari); }
  bool chromeEnabled() const { return isEnabled(web_history::BrowserSource::chrome); }
  bool firefoxEnabled() const { return isEnabled(web_history::BrowserSource::firefox); }
  bool arcEnabled() const { return isEnabled(web_history::BrowserSource::arc); }
  bool braveEnabled() const { return isEnabled(web_history::BrowserSource::brave); }
  bool edgeEnabled() const { return isEnabled(web_history::BrowserSource::edge); }
  bool chromiumEnabled() const { return isEnabled(web_history::BrowserSource::chromium); }
  bool vivaldiEnabled() const { return isEnabled(web_history::BrowserSource::vivaldi); }
  void setSafariEnabled(bool on) { setEnabled(web_history::BrowserSource::safari, on); }
  void setChromeEnabled(bool on) { setEnabled(web_history::BrowserSource::chrome, on); }
  void setFirefoxEnabled(bool on) { setEnabled(web_history::BrowserSource::firefox, on); }
  void setArcEnabled(bool on) { setEnabled(web_history::BrowserSource::arc, on); }
  void setBraveEnabled(bool on) { setEnabled(web_history::BrowserSource::brave, on); }
  void setEdgeEnabled(bool on) { setEnabled(web_history::BrowserSource::edge, on); }
  void setChromiumEnabled(bool on) { setEnabled(web_history::BrowserSource::chromium, on); }
  void setVivaldiEnabled(bool on) { setEnabled(web_history::BrowserSource::vivaldi, on); }

 Q_SIGNALS:
  void safariEnabledChanged();
  void chromeEnabledChanged();
  void firefoxEnabledChanged();
  void arcEnabledChanged();
  void braveEnabledChanged();
  void edgeEnabledChanged();
  void chromiumEnabledChanged();
  void vivaldiEnabledChanged();
  void webHistoryPersistenceEnabledChanged();

 private:
  void keyChanged(const std::string& key);

  std::shared_ptr<PreferencesStore> m_preferences;
  Effects m_effects;
  // The values last announced, to notify only on a change.
  std::array<bool, web_history::kConcreteBrowsers.size()> m_browsers{};
  bool m_persistence = false;
  PreferencesStore::ObserverId m_observer = 0;
};

}  // namespace kelvra
