#pragma once

// The export side of the live application in one object: the export
// coordinator, HTTP delivery over Qt Network with its secret in the Secret
// Service, the export schedule with its runner, and the formatted
// auto-export that the snapshot writer runs. The shell builds one, hands
// the coordinator to the environments and the two auto-export functions to
// the snapshot writer, and calls start() with the application services.

#include <QDeadlineTimer>
#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>

#include "base/clock.h"
#include "base/preferences.h"
#include "export/export_coordinator.h"
#include "export/formatted_auto_exporter.h"
#include "export/settings/export_schedule.h"
#include "export/settings/external_api_client.h"
#include "export/settings/external_api_credential_store.h"
#include "export/settings/scheduled_export_runner.h"
#include "export/settings/scheduled_export_runner_service.h"

namespace kelvra {

class ScheduledExportCoordinatorPerformer;

class ExportServices final : public QObject {
  Q_OBJECT

 public:
  struct Options {
    // The live services; required and kept alive by this object.
    std::shared_ptr<ScreenTimeDataServing> dataService;
    std::shared_ptr<web_history::BrowsingHistoryServing> browsingService;
    // Display name of a recorded app identifier; the identifier itself when empty.
    AppDisplayNameLookup appDisplayName;
    // standardPreferences() when null.
    std::shared_ptr<PreferencesStore> preferences;
    // Where export-schedule.json lives; dataDirectory() when empty.
    std::filesystem::path dataDirectory;
    // Clock::system() when null.
    const Clock* clock = nullptr;
    // Tests replace the network and the secret store; null means Qt Network
    // and the Secret Service.
    std::shared_ptr<ExternalAPIHTTPTransporting> transport;
    std::shared_ptr<ExternalAPIExportCredentialStoring> credentialStore;
  };

  explicit ExportServices(Options options, QObject* parent = nullptr);
  ~ExportServices() override;

  // Arms the scheduled export check (every 60 s, and once now). Main
  // thread; a second call does nothing. Only cancelAll() stops it.
  void start();

  // Quitting, in two steps, so a quit never waits on a delivery.
  // cancelAll() (main thread, returns at once; a second call does nothing)
  // ends every delivery and export of these services: transfers abort,
  // waits between attempts end, exports stop at their next check and leave
  // no file, no scheduled run starts any more and a cancelled one is not
  // recorded (it is due again at the next launch). It emits cancelling()
  // for the holders of other runs over these services (the export screen's
  // run). waitForScheduledRun() then waits, at most until `deadline`, for
  // the scheduled runner's worker; true when it has ended. Runs on the
  // global pool (the screen's export, the snapshot writer's auto-export)
  // are the owner's to wait for before destroying this object.
  void cancelAll();
  bool waitForScheduledRun(QDeadlineTimer deadline);
  bool isCancelled() const { return m_lifetime.stop_requested(); }

  // The live environment's coordinator (ExportCoordinating). Its operations
  // are synchronous: run them on a worker, never on the main thread.
  std::shared_ptr<ExportCoordinator> coordinator() const { return m_coordinator; }
  // A coordinator over other services (the demo environment's) with the same
  // HTTP client and secret store. The services must outlive it.
  std::shared_ptr<ExportCoordinator> makeCoordinator(ScreenTimeDataServing* dataService,
                                                     web_history::BrowsingHistoryServing* browsingService) const;

  ExportScheduleStore& scheduleStore() { return *m_scheduleStore; }
  ScheduledExportRunner& scheduledRunner() { return *m_runner; }
  // runNow() for the automation pane's "Run Now"; runFinished() after each run.
  ScheduledExportRunnerService& scheduledRunnerService() { return *m_runnerService; }
  ExternalAPIExportCredentialStoring& credentialStore() { return *m_credentialStore; }
  FormattedAutoExporter& formattedAutoExporter() { return *m_autoExporter; }

  // For ScreenTimeAutoSaveWriter::Dependencies: the gate (main thread) and
  // the export (a worker thread, never throws).
  std::function<bool()> shouldRunFormattedAutoExport();
  std::function<void(Clock::TimePoint generationTime)> formattedAutoExport();

 Q_SIGNALS:
  void cancelling();

 private:
  ExportCoordinator::Dependencies baseDependencies() const;

  Options m_options;
  // Stopped by cancelAll(); every delivery and scheduled run watches it.
  std::stop_source m_lifetime;
  std::shared_ptr<ExternalAPIHTTPTransporting> m_transport;
  std::unique_ptr<URLSessionExternalAPIExportClient> m_client;
  std::shared_ptr<ExternalAPIExportCredentialStoring> m_credentialStore;
  std::shared_ptr<ExportCoordinator> m_coordinator;
  std::unique_ptr<ExportScheduleStore> m_scheduleStore;
  std::unique_ptr<ScheduledExportRunner> m_runner;
  std::unique_ptr<ScheduledExportCoordinatorPerformer> m_performer;
  std::unique_ptr<ScheduledExportRunnerService> m_runnerService;
  std::unique_ptr<FormattedAutoExporter> m_autoExporter;
};

}  // namespace kelvra
