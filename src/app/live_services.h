#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "base/change_listeners.h"
#include "platform/front_window/window_identity.h"
#include "store/open_session.h"

namespace kelvra {

class KelvraApp;
class PreferencesStore;
class ScreenTimeDataServing;
class SerialQueue;
class TrackingServices;
class WindowTrackingControlling;
class WebsiteAccessEventSource;
class AppBlockingEventDispatcher;
class InputTrackingServices;
class InputTrackingControlling;
class AppBlockEnforcer;
class AppBlockActivationWatcher;
class AppBlockNoticeWindowController;
class AppBlockNoticeWindowPresenter;
class AppBlockControlling;
class AppBlockPolicyCache;
class AppBlockReleaseScheduler;
struct AppBlockNoticeColors;
class BrowserPathBlockActivationWatcher;
class BrowserURLControlling;
class ExportServices;

namespace platform {
class InputCaptureSource;
class FrontWindowSource;
class PowerProfileSource;
class BrowserBridge;
}

namespace platform {
class AppRegistry;
}

namespace kit {
class Theme;
}

// The process-wide background services of the live application: tracking,
// the blocking event sources and the web-history archive. Built once by
// main; fills the application's start and stop table in its order.
class LiveServices : public QObject {
  Q_OBJECT

 public:
  // `registry`: the installed applications the whole process shares (names,
  // icons, categories, the front window's identity); its own when null.
  // `holdsInstanceLock`: this process holds the data folder's instance lock.
  LiveServices(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<ScreenTimeDataServing> liveData,
               std::shared_ptr<const platform::AppRegistry> registry = nullptr, bool holdsInstanceLock = false,
               QObject* parent = nullptr);
  ~LiveServices() override;

  // The installed applications (desktop entries), shared with the views.
  std::shared_ptr<const platform::AppRegistry> appRegistry() const;
  // Exports: the live coordinator, schedules, HTTP delivery, auto-export.
  ExportServices& exportServices() { return *m_exports; }
  // The input services as the settings section switches them.
  std::shared_ptr<InputTrackingControlling> inputTrackingControl() const { return m_inputControl; }
  // How the front window is seen (settings window, onboarding).
  std::shared_ptr<WindowTrackingControlling> windowTrackingControl() const;
  // The session the tracker has open now, for the data service the screens
  // and the tray read (any thread; none while paused or stopped).
  OpenSessionSource openSessionSource() const;

  // The blocking screen's share: the queue the launch synchronisation and
  // domain-block reconciliation run on (its reconciles queue behind them).
  std::shared_ptr<SerialQueue> blockStateQueue() const { return m_blockStateQueue; }
  // Website path blocks: the browser bridge (browsers connected to this
  // application) and the tab controller over it.
  std::shared_ptr<platform::BrowserBridge> browserBridge() const { return m_browserBridge; }
  std::shared_ptr<BrowserURLControlling> browserTabs() const { return m_browserTabs; }
  // The applications with a window open now, as the tracker records them
  // (main thread).
  std::vector<platform::RunningWindowApp> runningApplications() const;

  // Adds every start and stop step to the application's table.
  void registerWith(KelvraApp& app);
  // The app-block notice wears the theme's colours from now on.
  void followTheme(kit::Theme& theme);
  // The notice's colours in `theme`.
  static AppBlockNoticeColors noticeColors(const kit::Theme& theme);
  // The refresh interval changed while services run.
  void refreshIntervalChanged();
  // An early snapshot write (which refreshes the live auto-export files)
  // after `delaySeconds`; main thread.
  void requestSnapshotWrite(double delaySeconds);
  // How long the destructor waits, in all, for background work that uses
  // these services (the scheduled export's worker, the global pool).
  static constexpr std::chrono::milliseconds kWorkerStopBound{2000};
  // How long after the start the browser-history prefetch waits (10 s, so
  // launch stays responsive); tests shorten it.
  void setPrefetchDelay(std::chrono::milliseconds delay) { m_prefetchDelay = delay; }
  // Where the prefetch learns whether the machine saves power (tests fake it).
  void setPowerProfileSource(std::shared_ptr<const platform::PowerProfileSource> source) {
    m_power = std::move(source);
  }
  // The launch prefetch itself, on a worker thread: skipped (and said so)
  // while the power profile is power-saver.
  static void prefetchUnlessPowerSaving(const platform::PowerProfileSource& power,
                                        const std::function<void()>& prefetch);

 private:
  class BlockingDispatchAdapter;
  class FrontApplications;

  std::shared_ptr<PreferencesStore> m_preferences;
  std::shared_ptr<ScreenTimeDataServing> m_liveData;
  std::shared_ptr<const platform::AppRegistry> m_registry;
  std::chrono::milliseconds m_prefetchDelay{10'000};
  std::shared_ptr<SerialQueue> m_blockingQueue;
  // Block-state synchronisation, then domain-block reconciliation, in order.
  std::shared_ptr<SerialQueue> m_blockStateQueue;
  std::shared_ptr<const platform::PowerProfileSource> m_power;
  // Built before tracking: the snapshot writer runs its auto-export.
  std::unique_ptr<ExportServices> m_exports;
  std::unique_ptr<AppBlockingEventDispatcher> m_dispatcher;
  std::unique_ptr<BlockingDispatchAdapter> m_dispatchAdapter;
  std::unique_ptr<TrackingServices> m_tracking;
  std::unique_ptr<WebsiteAccessEventSource> m_websiteSource;
  // App blocks: their own front-window connection, controller and notice.
  std::unique_ptr<platform::FrontWindowSource> m_blockFrontWindow;
  std::unique_ptr<FrontApplications> m_frontApplications;
  std::unique_ptr<AppBlockControlling> m_appController;
  std::unique_ptr<AppBlockNoticeWindowController> m_noticeController;
  std::unique_ptr<AppBlockNoticeWindowPresenter> m_noticePresenter;
  std::unique_ptr<AppBlockEnforcer> m_appBlockEnforcer;
  std::unique_ptr<AppBlockPolicyCache> m_appBlockPolicy;
  // A connection to blocking-rules.db, opened on the blocking queue.
  std::shared_ptr<std::shared_ptr<const void>> m_blockRulesHeldOpen;
  std::unique_ptr<AppBlockActivationWatcher> m_appBlockWatcher;
  // Brings hidden apps back when their blocks go, and at Quit.
  std::unique_ptr<AppBlockReleaseScheduler> m_appBlockRelease;
  // Website path blocks: enforced in the tabs of browsers connected through
  // the browser bridge.
  std::shared_ptr<platform::BrowserBridge> m_browserBridge;
  std::shared_ptr<BrowserURLControlling> m_browserTabs;
  std::unique_ptr<BrowserPathBlockActivationWatcher> m_pathBlockWatcher;
  ChangeListeners::Id m_pathBlockWatcherListener = 0;
  // Destroyed before the capture source and the tracker they read.
  std::unique_ptr<platform::InputCaptureSource> m_inputCapture;
  std::unique_ptr<InputTrackingServices> m_input;
  std::shared_ptr<InputTrackingControlling> m_inputControl;
};

}  // namespace kelvra
