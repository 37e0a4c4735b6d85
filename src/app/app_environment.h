#pragma once

#include <memory>

#include "blocking/blocking_rule_storing.h"
#include "blocking/enforcement/blocking_helper_status_provider.h"
#include "export/export_coordinator.h"
#include "input/input_tracking_controlling.h"
#include "platform/input_capture/monitor_layout.h"
#include "store/screen_time_data_serving.h"
#include "telemetry/paddox_telemetry_serving.h"
#include "web_history/browser_settings.h"
#include "web_history/browsing_history_serving.h"

namespace kelvra {

enum class AppMode { live, demo };

// Fixed for the process; only the telemetry integration is consulted.
struct FeatureFlags {
  bool enableInspector = true;
  bool enableAdvancedInteractions = true;
  bool enableExperimentalCategoryMapping = false;
  bool enablePaddoxIntegration = false;
};

// What screens reach data through: the services behind their interfaces.
// main builds the live and the demo environment once; copies share the same
// service objects. Services of later subsystems join as they land.
struct AppEnvironment {
  AppMode mode = AppMode::demo;
  std::shared_ptr<ScreenTimeDataServing> dataService;
  std::shared_ptr<web_history::BrowsingHistoryServing> browsingHistoryService;
  std::shared_ptr<BlockingRuleStoring> blockingRuleStore;
  // Synchronous: screens call it from a worker, never the main thread.
  std::shared_ptr<ExportCoordinating> exportCoordinator;
  // Reads files: call it off the main thread.
  std::shared_ptr<BlockingHelperStatusProviding> blockingHelperStatusProvider;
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
};

}  // namespace kelvra
