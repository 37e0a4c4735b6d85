#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <functional>
#include <memory>

#include "app/app_services.h"
#include "app/browser_settings_store.h"
#include "app/community_invite.h"
#include "app/data_refresh_scheduler.h"
#include "app/global_filter_store.h"
#include "app/menu_bar_extra_model.h"
#include "app/navigation.h"
#include "app/onboarding_model.h"
#include "base/preference_types.h"
#include "base/preferences.h"
#include "ui/kit/icons/app_icon_provider.h"
#include "ui/screen/screen_context.h"
#include "ui/screen/screen_environment.h"

namespace kelvra {

// The application type: owns the window's filter and navigation, the demo
// switch, the service start and stop, and decides when screens reload.
// Main thread only. QML reaches it as the `KelvraApp` singleton.
class KelvraApp : public QObject {
  Q_OBJECT
  Q_PROPERTY(GlobalFilterStore* filters READ filters CONSTANT)
  Q_PROPERTY(NavigationCoordinator* navigation READ navigation CONSTANT)
  Q_PROPERTY(OnboardingModel* onboarding READ onboarding CONSTANT)
  // "onboarding", "main" or "demo": what the main window shows.
  Q_PROPERTY(QString rootContent READ rootContent NOTIFY rootContentChanged)
  Q_PROPERTY(bool isShowingDemo READ isShowingDemo NOTIFY rootContentChanged)
  Q_PROPERTY(bool appServicesStarted READ appServicesStarted NOTIFY appServicesStartedChanged)
  Q_PROPERTY(QVariantList visibleSections READ visibleSections NOTIFY sidebarChanged)
  Q_PROPERTY(QString resolvedDestination READ resolvedDestination NOTIFY resolvedDestinationChanged)
  Q_PROPERTY(QString visibilityMode READ visibilityMode WRITE setVisibilityMode NOTIFY visibilityModeChanged)
  Q_PROPERTY(QVariantList visibilityModes READ visibilityModes CONSTANT)
  Q_PROPERTY(QString appNameDisplayMode READ appNameDisplayMode NOTIFY appNameDisplayModeChanged)
  Q_PROPERTY(kelvra::MenuBarExtraModel* menuBar READ menuBar CONSTANT)
  Q_PROPERTY(kelvra::kit::AppIconProvider* iconProvider READ iconProvider CONSTANT)
  Q_PROPERTY(kelvra::BrowserSettingsStore* browserSettings READ browserSettings CONSTANT)
  // The community invitation card of the split views.
  Q_PROPERTY(kelvra::CommunityInvite* communityInvite READ communityInvite CONSTANT)
  // What the window hands every screen.
  Q_PROPERTY(kelvra::ScreenContext* screenContext READ screenContext CONSTANT)
  // Screens on the demo's sample data, for the onboarding's previews.
  Q_PROPERTY(kelvra::ScreenContext* previewContext READ previewContext CONSTANT)

 public:
  struct Hooks {
    // Whether the application window is active (has focus).
    std::function<bool()> isApplicationActive;
    // Whether the main window is on screen (shown, not minimised): the
    // periodic refresh runs while it is. The active test when unset.
    std::function<bool()> isMainWindowShown;
    // Applies a visibility mode (tray icon, taskbar entry).
    std::function<void(AppVisibilityMode)> applyVisibilityMode;
    // Called on a refresh-interval change while services run, before the
    // periodic refresh restarts (snapshot writer, archive scheduler, caches).
    std::function<void()> refreshIntervalChanged;
  };

  KelvraApp(std::shared_ptr<PreferencesStore> preferences, GlobalFilterStore* filters, ScreenEnvironment live,
            ScreenEnvironment demo, Hooks hooks, QObject* parent = nullptr);
  ~KelvraApp() override;

  GlobalFilterStore* filters() const { return m_filters; }
  NavigationCoordinator* navigation() { return &m_navigation; }
  OnboardingModel* onboarding() { return m_onboarding.get(); }
  CommunityInvite* communityInvite() { return m_invite.get(); }
  AppServices& services() { return m_services; }
  DataRefreshScheduler& refreshScheduler() { return m_refresh; }
  const ScreenEnvironment& environment() const { return m_isShowingDemo ? m_demo : m_live; }
  const ScreenEnvironment& liveEnvironment() const { return m_live; }
  const ScreenEnvironment& demoEnvironment() const { return m_demo; }
  MenuBarExtraModel* menuBar() const { return m_menuBar; }
  void setMenuBar(MenuBarExtraModel* model) { m_menuBar = model; }
  kit::AppIconProvider* iconProvider() const { return m_iconProvider; }
  // The browser switches and web-history persistence (the environments
  // carry the same store for the screens).
  BrowserSettingsStore* browserSettings() const { return m_browserSettings; }
  void setBrowserSettings(BrowserSettingsStore* store) { m_browserSettings = store; }
  // The provider shows app names in the stored display mode from now on.
  void setIconProvider(kit::AppIconProvider* provider);
  ScreenContext* screenContext() const { return m_screenContext; }
  // The context hears of every live/demo switch.
  void setScreenContext(ScreenContext* context);
  ScreenContext* previewContext() const { return m_previewContext; }
  void setPreviewContext(ScreenContext* context) { m_previewContext = context; }
  // Screenshot runs show a destination whatever the sidebar lists.
  void pinDestination(NavigationDestination destination);

  QString rootContent() const;
  bool isShowingDemo() const { return m_isShowingDemo; }
  bool appServicesStarted() const { return m_services.isStarted(); }
  bool hasCompletedOnboarding() const;

  std::vector<NavigationDestination> visibleDestinations() const;
  QVariantList visibleSections() const;
  NavigationDestination resolved() const;
  QString resolvedDestination() const;

  QString visibilityMode() const;
  void setVisibilityMode(const QString& raw);
  QVariantList visibilityModes() const;
  QString appNameDisplayMode() const;

  // The window's content came on screen: runs the services task once.
  Q_INVOKABLE void rootContentShown();
  Q_INVOKABLE void startDemo();
  Q_INVOKABLE void exitDemo();
  // Time Range menu: set granularity and move to its current period.
  Q_INVOKABLE void selectGranularity(const QString& granularity);
  Q_INVOKABLE void selectDestination(const QString& raw);
  Q_INVOKABLE QString destinationTitle(const QString& raw) const;
  // Whether a destination's screen fills the window edge to edge.
  Q_INVOKABLE bool fillsWindow(const QString& raw) const;
  Q_INVOKABLE void destinationAppeared(const QString& raw);
  Q_INVOKABLE void destinationDisappeared(const QString& raw);

  // Application events.
  void sessionRecorded();
  void applicationBecameActive();
  // The main window came back on screen (shown again, no longer minimised).
  void mainWindowShown();
  void dayChanged();
  // Stops the services; the one shutdown path.
  void terminate();

  void startAppServicesIfNeeded();
  void stopAppServices();
  void startPeriodicDataRefresh();

 Q_SIGNALS:
  void rootContentChanged();
  void appServicesStartedChanged();
  void sidebarChanged();
  void resolvedDestinationChanged();
  void visibilityModeChanged();
  void appNameDisplayModeChanged();
  void environmentChanged();

 private:
  void runServicesTask();
  void preferenceChanged(const std::string& key);
  void onGranularityChanged();
  void onSelectionChanged();

  std::shared_ptr<PreferencesStore> m_preferences;
  GlobalFilterStore* m_filters;
  ScreenEnvironment m_live;
  ScreenEnvironment m_demo;
  Hooks m_hooks;
  NavigationCoordinator m_navigation;
  std::unique_ptr<OnboardingModel> m_onboarding;
  std::unique_ptr<CommunityInvite> m_invite;
  AppServices m_services;
  DataRefreshScheduler m_refresh;
  bool m_isShowingDemo = false;
  bool m_contentShown = false;
  std::optional<NavigationDestination> m_lastSelection;
  std::optional<NavigationDestination> m_pendingNavigation;
  double m_navigationStartedAt = 0;
  PreferencesStore::ObserverId m_observer = 0;
  QString m_lastVisibilityMode;
  QString m_lastRefreshInterval;
  QString m_lastDisplayMode;
  MenuBarExtraModel* m_menuBar = nullptr;
  kit::AppIconProvider* m_iconProvider = nullptr;
  BrowserSettingsStore* m_browserSettings = nullptr;
  ScreenContext* m_screenContext = nullptr;
  ScreenContext* m_previewContext = nullptr;
  std::optional<NavigationDestination> m_pinnedDestination;
};

}  // namespace kelvra
