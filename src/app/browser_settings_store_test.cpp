#include "app/browser_settings_store.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <string>
#include <vector>

namespace kelvra {
namespace {

using web_history::BrowserSource;

struct Recorder {
  std::vector<std::string> calls;
  BrowserSettingsStore::Effects effects() {
    return {[this] { calls.push_back("start"); }, [this] { calls.push_back("stop"); },
            [this](int days) { calls.push_back("archive " + std::to_string(days)); }};
  }
};

TEST(BrowserSettingsStoreTest, CreationWritesAbsentBrowserKeysOnly) {
  auto preferences = std::make_shared<InMemoryPreferencesStore>();
  preferences->setBool("browser.chrome.enabled", false);
  Recorder recorder;
  BrowserSettingsStore store(preferences, recorder.effects());
  for (const char* key : {"browser.safari.enabled", "browser.firefox.enabled", "browser.arc.enabled",
                          "browser.brave.enabled", "browser.edge.enabled", "browser.chromium.enabled",
                          "browser.vivaldi.enabled"}) {
    EXPECT_EQ(preferences->boolValue(key), true) << key;
  }
  EXPECT_EQ(preferences->boolValue("browser.chrome.enabled"), false);
  EXPECT_FALSE(preferences->contains("webHistoryPersistenceEnabled"));
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(store.isEnabled(BrowserSource::all));
  EXPECT_EQ(
      store.filterEnabled(
          {BrowserSource::all, BrowserSource::safari, BrowserSource::chrome, BrowserSource::arc}),
      (std::vector<BrowserSource>{BrowserSource::all, BrowserSource::safari, BrowserSource::arc}));
  store.setArcEnabled(false);
  EXPECT_EQ(store.filterEnabled({BrowserSource::all, BrowserSource::safari, BrowserSource::arc}),
            (std::vector<BrowserSource>{BrowserSource::safari}));
}

TEST(BrowserSettingsStoreTest, WritesNotifyOnlyOnChangeWhoeverWrites) {
  auto preferences = std::make_shared<InMemoryPreferencesStore>();
  Recorder recorder;
  BrowserSettingsStore store(preferences, recorder.effects());
  QSignalSpy firefox(&store, &BrowserSettingsStore::firefoxEnabledChanged);
  QSignalSpy chromium(&store, &BrowserSettingsStore::chromiumEnabledChanged);

  store.setFirefoxEnabled(false);
  store.setFirefoxEnabled(false);
  EXPECT_EQ(preferences->boolValue("browser.firefox.enabled"), false);
  EXPECT_EQ(firefox.count(), 1);
  preferences->setBool("browser.firefox.enabled", true);  // another writer
  EXPECT_EQ(firefox.count(), 2);
  EXPECT_TRUE(store.firefoxEnabled());
  EXPECT_EQ(chromium.count(), 0);
  store.setChromiumEnabled(false);
  EXPECT_EQ(chromium.count(), 1);
  EXPECT_EQ(firefox.count(), 2);
  store.setEnabled(BrowserSource::all, false);  // ignored
  EXPECT_TRUE(store.isEnabled(BrowserSource::all));
}

TEST(BrowserSettingsStoreTest, PersistenceWritesStartOrStopTheArchive) {
  auto preferences = std::make_shared<InMemoryPreferencesStore>();
  Recorder recorder;
  BrowserSettingsStore store(preferences, recorder.effects());
  QSignalSpy changed(&store, &BrowserSettingsStore::webHistoryPersistenceEnabledChanged);

  store.setWebHistoryPersistenceEnabled(true);
  EXPECT_EQ(preferences->boolValue("webHistoryPersistenceEnabled"), true);
  // Writing the same value again repeats the effects, without a notification.
  store.setWebHistoryPersistenceEnabled(true);
  store.setWebHistoryPersistenceEnabled(false);
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"start", "archive 90", "start", "archive 90", "stop"}));
  EXPECT_EQ(changed.count(), 2);
  EXPECT_FALSE(store.webHistoryPersistenceEnabled());
}

}  // namespace
}  // namespace kelvra
