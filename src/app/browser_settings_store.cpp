#include "app/browser_settings_store.h"

#include <QPointer>
#include <QThread>
#include <exception>

#include "base/data_access.h"
#include "base/log.h"
#include "base/qt/executors.h"
#include "web_history/web_history_archive_scheduler.h"
#include "web_history/web_history_services.h"

namespace kelvra {

using web_history::BrowserSource;
using web_history::kConcreteBrowsers;

namespace {

std::string browserKey(BrowserSource browser) {
  return "browser." + std::string(web_history::caseName(browser)) + ".enabled";
}

size_t indexOf(BrowserSource browser) {
  for (size_t i = 0; i < kConcreteBrowsers.size(); ++i) {
    if (kConcreteBrowsers[i] == browser) return i;
  }
  return 0;
}

}  // namespace

BrowserSettingsStore::Effects BrowserSettingsStore::liveEffects() {
  Effects effects;
  effects.startArchiveScheduler = [] { web_history::WebHistoryArchiveScheduler::shared().start(); };
  effects.stopArchiveScheduler = [] { web_history::WebHistoryArchiveScheduler::shared().stop(); };
  effects.archiveRecentVisits = [](int days) {
    DataAccessContext::withScope(DataAccessScope::background("web-history-persistence"), [days] {
      BackgroundExecutor().submit([days] {
        try {
          web_history::makeLiveBrowsingHistoryService().archiveRecentSnapshot(days);
        } catch (const std::exception& error) {
          logLine("WebHistoryArchive", std::string("recent snapshot failed: ") + error.what(),
                  LogLevel::Warning);
        }
      });
    });
  };
  return effects;
}

BrowserSettingsStore::BrowserSettingsStore(std::shared_ptr<PreferencesStore> preferences,
                                           Effects effects, QObject* parent)
    : QObject(parent), m_preferences(std::move(preferences)), m_effects(std::move(effects)) {
  for (BrowserSource browser : kConcreteBrowsers) {
    if (!m_preferences->contains(browserKey(browser)))
      m_preferences->setBool(browserKey(browser), true);
    m_browsers[indexOf(browser)] = isEnabled(browser);
  }
  m_persistence = webHistoryPersistenceEnabled();
  QPointer<BrowserSettingsStore> self(this);
  QThread* owner = thread();
  m_observer = m_preferences->addObserver([self, owner](const std::string& key) {
    auto notify = [self, key] {
      if (self) self->keyChanged(key);
    };
    if (QThread::currentThread() == owner) {
      notify();
    } else {
      postToMainThread(notify);
    }
  });
}

BrowserSettingsStore::~BrowserSettingsStore() {
  m_preferences->removeObserver(m_observer);
}

bool BrowserSettingsStore::isEnabled(BrowserSource browser) const {
  if (browser == BrowserSource::all) return true;
  return m_preferences->boolValue(browserKey(browser)).value_or(true);
}

void BrowserSettingsStore::setEnabled(BrowserSource browser, bool enabled) {
  if (browser == BrowserSource::all) return;
  m_preferences->setBool(browserKey(browser), enabled);
}

bool BrowserSettingsStore::webHistoryPersistenceEnabled() const {
  return m_preferences->boolValue(web_history::kWebHistoryPersistenceKey).value_or(false);
}

void BrowserSettingsStore::setWebHistoryPersistenceEnabled(bool enabled) {
  m_preferences->setBool(web_history::kWebHistoryPersistenceKey, enabled);
  // Read back: the stored value decides, as it does for the scheduler itself.
  if (webHistoryPersistenceEnabled()) {
    if (m_effects.startArchiveScheduler) m_effects.startArchiveScheduler();
  } else if (m_effects.stopArchiveScheduler) {
    m_effects.stopArchiveScheduler();
  }
  if (enabled && m_effects.archiveRecentVisits) m_effects.archiveRecentVisits(90);
}

std::vector<BrowserSource> BrowserSettingsStore::filterEnabled(
    const std::vector<BrowserSource>& sources) const {
  std::vector<BrowserSource> enabled;
  for (BrowserSource source : sources) {
    if (source != BrowserSource::all && isEnabled(source)) enabled.push_back(source);
  }
  if (enabled.size() >= 2) enabled.insert(enabled.begin(), BrowserSource::all);
  return enabled;
}

void BrowserSettingsStore::keyChanged(const std::string& key) {
  if (key == web_history::kWebHistoryPersistenceKey) {
    const bool now = webHistoryPersistenceEnabled();
    if (now == m_persistence) return;
    m_persistence = now;
    Q_EMIT webHistoryPersistenceEnabledChanged();
    return;
  }
  using Signal = void (BrowserSettingsStore::*)();
  auto signalOf = [](BrowserSource browser) -> Signal {
    switch (browser) {
      case BrowserSource::safari: return &BrowserSettingsStore::safariEnabledChanged;
      case BrowserSource::chrome: return &BrowserSettingsStore::chromeEnabledChanged;
      case BrowserSource::firefox: return &BrowserSettingsStore::firefoxEnabledChanged;
      case BrowserSource::arc: return &BrowserSettingsStore::arcEnabledChanged;
      case BrowserSource::brave: return &BrowserSettingsStore::braveEnabledChanged;
      case BrowserSource::edge: return &BrowserSettingsStore::edgeEnabledChanged;
      case BrowserSource::chromium: return &BrowserSettingsStore::chromiumEnabledChanged;
      case BrowserSource::vivaldi: return &BrowserSettingsStore::vivaldiEnabledChanged;
      case BrowserSource::all: break;
    }
    return nullptr;
  };
  for (BrowserSource browser : kConcreteBrowsers) {
    if (key != browserKey(browser)) continue;
    const size_t index = indexOf(browser);
    const bool now = isEnabled(browser);
    if (now == m_browsers[index]) return;
    m_browsers[index] = now;
    if (const Signal signal = signalOf(browser)) Q_EMIT(this->*signal)();
    return;
  }
}

}  // namespace kelvra
