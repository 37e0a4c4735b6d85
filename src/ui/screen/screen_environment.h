#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "blocking/blocking_rule_storing.h"
#include "blocking/enforcement/blocking_diagnostics.h"
#include "blocking/enforcement/blocking_helper_status_provider.h"
#include "blocking/enforcement/domain_block_enforcer.h"
#include "export/export_coordinator.h"
#include "input/input_tracking_controlling.h"
#include "platform/browser_bridge/browser_bridge.h"
#include "platform/front_window/window_identity.h"
#include "platform/input_capture/monitor_layout.h"
#include "store/screen_time_data_serving.h"
#include "telemetry/paddox_telemetry_serving.h"
#include "tracking/window_tracking_control.h"
#include "web_history/browser_settings.h"
#include "web_history/browsing_history_serving.h"

namespace kelvra {

enum class AppMode { live, demo };

class SerialQueue;

// What blocking can do on this machine; the blocking screen claims no more,
// and follows both through their change listeners (a shell extension may
// start reporting, a browser connect).
struct BlockingCapabilities {
  // How the front window is seen now: app blocks act on the windows it sees
  // (every window; XWayland windows alone when X11 is all there is on a
  // Wayland desktop; none while nothing reports). None: every window.
  std::shared_ptr<const WindowTrackingControlling> windowTracking;
  // Some browser's tabs can be read and redirected, so path blocks reach
  // them: a browser bridge is connected now (asks no browser), else this.
  bool browserTabsScriptable = false;
  std::shared_ptr<const BrowserURLControlling> browserTabs;
  // The applications with a window open now, as the tracker records them
  // (asks the window system: main thread); none where nothing tells.
  std::function<std::vector<platform::RunningWindowApp>()> runningApps;
  bool canScriptBrowserTabs() const { return browserTabs ? browserTabs->canScriptAnyBrowser() : browserTabsScriptable; }
};

// How an installation of the website-blocking helper ended: no error, or
// one plain sentence that says what to do and, apart, what the failing
// command printed (for a "Details" disclosure, never the message itself).
struct DomainBlockHelperInstallResult {
  QString error;
  QString details;
};
// Installs or upgrades the website-blocking helper, waiting for the
// administrator's approval off the main thread, then calls `done` on the
// main thread.
using DomainBlockHelperInstalling =
    std::function<void(std::function<void(DomainBlockHelperInstallResult result)> done)>;

// Fixed for the process; only the telemetry integration is consulted.
struct FeatureFlags {
  bool enableInspector = true;
  bool enableAdvancedInteractions = true;
  bool enableExperimentalCategoryMapping = false;
  bool enablePaddoxIntegration = false;
};

// What screens reach data through: the services behind their interfaces, all
// defined below the screen layer. The composition root builds a live and a
// demo environment once; copies share the same service objects. What only one
// screen works with, the same in live and demo, reaches it through the screen
// context's service set instead.
struct ScreenEnvironment {
  AppMode mode = AppMode::demo;
  std::shared_ptr<ScreenTimeDataServing> dataService;
  std::shared_ptr<web_history::BrowsingHistoryServing> browsingHistoryService;
  std::shared_ptr<BlockingRuleStoring> blockingRuleStore;
  // Synchronous: screens call it from a worker, never the main thread.
  std::shared_ptr<ExportCoordinating> exportCoordinator;
  // Reads files: call it off the main thread.
  std::shared_ptr<BlockingHelperStatusProviding> blockingHelperStatusProvider;
  // Blocking, live only (absent in the demo, self-tests and screenshots):
  // whole-site blocks reconciled with the hosts file through the helper,
  // one run at a time on blockStateQueue, behind the launch synchronisation;
  // the diagnostics (files and the helper: off the main thread); the helper's
  // installation, shared by onboarding and the blocking screen.
  std::shared_ptr<DomainBlockReconciling> domainBlockReconciler;
  std::shared_ptr<SerialQueue> blockStateQueue;
  std::shared_ptr<BlockingDiagnosticsRunning> blockingDiagnostics;
  DomainBlockHelperInstalling installDomainBlockHelper;
  BlockingCapabilities blockingCapabilities;
  // The coding tool's telemetry; blocks on files: call it from a worker.
  std::shared_ptr<PaddoxTelemetryServing> telemetry;
  FeatureFlags featureFlags;
  // The browser switches and web-history persistence; one store for the
  // process, shared by both environments.
  std::shared_ptr<web_history::BrowserSettingsStoring> browserSettings;
  // Live only (none in the demo): the input services as the settings switch
  // them, and the monitors recorded pointer positions are relative to (asks
  // the display server: call it off the main thread).
  std::shared_ptr<InputTrackingControlling> inputTracking;
  std::shared_ptr<const platform::MonitorLayout> monitorLayout;
  // Live only: how the front window is seen on this session and the GNOME
  // Shell extension's installation (self-tests and screenshots: a fixed
  // X11 state).
  std::shared_ptr<WindowTrackingControlling> windowTracking;
  // Live runs: the browsers connected through the browser bridge (shared by
  // both environments; none in self-tests and screenshots).
  std::shared_ptr<platform::BrowserBridge> browserBridge;
};

}  // namespace kelvra
