#include "export/service/export_services.h"

#include "base/paths.h"
#include "export/service/scheduled_export_performer.h"
#include "export/settings/export_settings.h"
#include "export/settings/keychain_credential_store.h"
#include "export/settings/qt_network_http_transport.h"

namespace kelvra {

ExportServices::ExportServices(Options options, QObject* parent) : QObject(parent), m_options(std::move(options)) {
  if (!m_options.preferences) m_options.preferences = standardPreferences();
  if (!m_options.clock) m_options.clock = &Clock::system();
  if (m_options.dataDirectory.empty()) m_options.dataDirectory = dataDirectory();
  if (!m_options.appDisplayName) m_options.appDisplayName = [](const std::string& name) { return name; };

  m_transport = m_options.transport ? m_options.transport : std::make_shared<QtNetworkHTTPTransport>();
  // Retries wait on the worker that sends, and the quit ends the wait.
  m_client = std::make_unique<URLSessionExternalAPIExportClient>(
      *m_transport, URLSessionExternalAPIExportClient::interruptibleSleep, m_lifetime.get_token());
  m_credentialStore = m_options.credentialStore
                          ? m_options.credentialStore
                          : std::make_shared<KeychainExternalAPIExportCredentialStore>(kExternalAPICredentialService);

  m_coordinator = std::make_shared<ExportCoordinator>(baseDependencies());

  m_scheduleStore = std::make_unique<ExportScheduleStore>(m_options.dataDirectory, *m_options.clock);
  // The runner appends "kelvra Exports" to the Downloads folder itself.
  m_runner = std::make_unique<ScheduledExportRunner>(
      *m_scheduleStore, *m_options.clock,
      [preferences = m_options.preferences] { return ExportSettings::load(*preferences); },
      defaultExportFolder().parent_path());
  m_performer = std::make_unique<ScheduledExportCoordinatorPerformer>(baseDependencies(), m_lifetime.get_token());
  m_runnerService = std::make_unique<ScheduledExportRunnerService>(*m_runner, *m_scheduleStore, *m_performer);

  m_autoExporter = std::make_unique<FormattedAutoExporter>(*m_options.preferences, baseDependencies());
}

ExportServices::~ExportServices() = default;

ExportCoordinator::Dependencies ExportServices::baseDependencies() const {
  ExportCoordinator::Dependencies dependencies;
  dependencies.dataService = m_options.dataService.get();
  dependencies.browsingService = m_options.browsingService.get();
  dependencies.appDisplayName = m_options.appDisplayName;
  dependencies.clock = m_options.clock;
  dependencies.loadSettings = [preferences = m_options.preferences] { return ExportSettings::load(*preferences); };
  dependencies.externalAPIClient = m_client.get();
  dependencies.externalAPICredentialStore = m_credentialStore.get();
  return dependencies;
}

std::shared_ptr<ExportCoordinator> ExportServices::makeCoordinator(
    ScreenTimeDataServing* dataService, web_history::BrowsingHistoryServing* browsingService) const {
  auto dependencies = baseDependencies();
  dependencies.dataService = dataService;
  dependencies.browsingService = browsingService;
  return std::make_shared<ExportCoordinator>(std::move(dependencies));
}

void ExportServices::start() { m_runnerService->start(); }

void ExportServices::cancelAll() {
  if (!m_lifetime.request_stop()) return;
  m_runnerService->stop();
  Q_EMIT cancelling();
}

bool ExportServices::waitForScheduledRun(QDeadlineTimer deadline) {
  const auto left = deadline.remainingTime();
  return m_runnerService->waitForWorker(left < 0 ? -1 : static_cast<int>(left));
}

std::function<bool()> ExportServices::shouldRunFormattedAutoExport() {
  return [exporter = m_autoExporter.get()] { return exporter->shouldRunFormattedAutoExport(); };
}

std::function<void(Clock::TimePoint)> ExportServices::formattedAutoExport() {
  return [exporter = m_autoExporter.get()](Clock::TimePoint generationTime) {
    exporter->formattedAutoExport(generationTime);
  };
}

}  // namespace kelvra
