#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/preferences.h"
#include "platform/browser_bridge/browser_bridge.h"
#include "platform/desktop/fake/fake_clipboard.h"
#include "platform/desktop/fake/fake_file_revealer.h"
#include "platform/desktop/fake/fake_url_opener.h"
#include "tests/support/event_waits.h"
#include "tracking/window_tracking_control.h"
#include "ui/screen/screen_context.h"
#include "web_history/browser_settings.h"

namespace kelvra::settings::testing {

using kelvra::testing::waitUntil;

// The browser store as the settings see it: switches in the preferences,
// persistence writes recorded in place of the archive's start and stop.
class FakeBrowserStore final : public web_history::BrowserSettingsStoring {
 public:
  explicit FakeBrowserStore(std::shared_ptr<PreferencesStore> preferences)
      : m_preferences(std::move(preferences)) {}

  std::vector<std::string> effects;

  bool isEnabled(web_history::BrowserSource browser) const override {
    return web_history::BrowserSettings(m_preferences).isEnabled(browser);
  }
  void setEnabled(web_history::BrowserSource browser, bool enabled) override {
    if (browser == web_history::BrowserSource::all) return;
    m_preferences->setBool("browser." + std::string(web_history::caseName(browser)) + ".enabled",
                           enabled);
  }
  bool webHistoryPersistenceEnabled() const override {
    return web_history::BrowserSettings(m_preferences).persistenceEnabled();
  }
  void setWebHistoryPersistenceEnabled(bool enabled) override {
    m_preferences->setBool(web_history::kWebHistoryPersistenceKey, enabled);
    effects.push_back(enabled ? "start" : "stop");
    if (enabled) effects.push_back("archive 90");
  }

 private:
  std::shared_ptr<PreferencesStore> m_preferences;
};

// A screen context over in-memory preferences and the desktop fakes, in the
// live environment unless told otherwise.
struct TestWorld {
  std::shared_ptr<InMemoryPreferencesStore> preferences =
      std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<platform::FakeClipboard> clipboard = std::make_shared<platform::FakeClipboard>();
  std::shared_ptr<platform::FakeUrlOpener> urlOpener = std::make_shared<platform::FakeUrlOpener>();
  std::shared_ptr<platform::FakeFileRevealer> revealer =
      std::make_shared<platform::FakeFileRevealer>();
  std::shared_ptr<FakeBrowserStore> browserStore = std::make_shared<FakeBrowserStore>(preferences);
  std::shared_ptr<platform::BrowserBridge> bridge;
  // Live runs know how windows are tracked; the demo does not.
  std::shared_ptr<FakeWindowTrackingControl> windowTracking =
      std::make_shared<FakeWindowTrackingControl>(
          WindowTrackingState{platform::FrontWindowBackend::gnomeShell, true, false});
  AppMode mode = AppMode::live;
  bool paddox = false;
  std::unique_ptr<ScreenContext> context;

  TestWorld() {
    ScreenContext::Dependencies dependencies;
    dependencies.currentEnvironment = [this] {
      ScreenEnvironment environment;
      environment.mode = mode;
      environment.featureFlags.enablePaddoxIntegration = paddox;
      environment.browserSettings = browserStore;
      environment.browserBridge = bridge;
      if (mode == AppMode::live) environment.windowTracking = windowTracking;
      return environment;
    };
    dependencies.preferences = preferences;
    dependencies.clipboard = clipboard;
    dependencies.urlOpener = urlOpener;
    dependencies.fileRevealer = revealer;
    context = std::make_unique<ScreenContext>(std::move(dependencies));
  }
};

}  // namespace kelvra::settings::testing
