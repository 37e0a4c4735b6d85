#pragma once

// A private world for the export screen's tests: the window's filter, the
// services of the environment (data, coordinator, stores, keyring, run),
// preferences whose writes can fail, a manual clock and the desktop fakes.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "export/settings/export_schedule.h"
#include "export/settings/external_api_client.h"
#include "export/settings/external_api_credential_store.h"
#include "export/settings/qt_network_http_transport.h"
#include "export/settings/scheduled_export_runner.h"
#include "export/settings/scheduled_export_runner_service.h"
#include "export/ui/export_run_controller.h"
#include "export/ui/exports_view_model.h"
#include "platform/app_registry/app_registry.h"
#include "platform/desktop/fake/fake_clipboard.h"
#include "platform/desktop/fake/fake_file_revealer.h"
#include "platform/desktop/fake/fake_folder_chooser.h"
#include "platform/desktop/fake/fake_url_opener.h"
#include "store/empty_screen_time_data_service.h"
#include "tests/support/event_waits.h"
#include "tests/support/failing_preferences_store.h"
#include "tests/support/gate.h"
#include "tests/support/temp_dir.h"
#include "ui/screen/fake/fake_screen_filter.h"
#include "ui/screen/screen_context.h"

namespace kelvra::testing {

// Apps and categories to offer; records the snapshots of the app queries.
class FakeAvailableDataService final : public EmptyScreenTimeDataService {
 public:
  std::vector<AppUsageSummary> fetchTopApps(const FilterSnapshot& filters, int limit) override {
    std::lock_guard lock(m_mutex);
    appQueries.push_back({filters, limit});
    if (!error.empty()) throw std::runtime_error(error);
    return apps;
  }
  std::vector<CategoryUsageSummary> fetchTopCategories(const FilterSnapshot&, int) override {
    std::lock_guard lock(m_mutex);
    if (!error.empty()) throw std::runtime_error(error);
    return categories;
  }
  std::vector<std::pair<FilterSnapshot, int>> queries() {
    std::lock_guard lock(m_mutex);
    return appQueries;
  }

  std::vector<AppUsageSummary> apps;
  std::vector<CategoryUsageSummary> categories;
  std::string error;

 private:
  std::mutex m_mutex;
  std::vector<std::pair<FilterSnapshot, int>> appQueries;
};

// Records what reaches the coordinator; builds previews through the real
// coordinator over the fake data, runs answer the configured results.
class FakeExportCoordinator final : public ExportCoordinating {
 public:
  struct Run {
    CombinedExportRequest request;
    std::vector<ExportFormat> formats;
    FilterSnapshot filters;
    std::optional<ExportDeliveryDestination> destination;
  };

  FakeExportCoordinator(ScreenTimeDataServing* data, ExternalAPIExportSending* client,
                        ExternalAPIExportCredentialStoring* credentials) {
    ExportCoordinator::Dependencies dependencies;
    dependencies.dataService = data;
    dependencies.appDisplayName = [](const std::string& name) { return name; };
    dependencies.externalAPIClient = client;
    dependencies.externalAPICredentialStore = credentials;
    m_real = std::make_shared<ExportCoordinator>(std::move(dependencies));
  }

  std::filesystem::path outputDirectory(
      const std::optional<ExportDeliveryDestination>& destination) const override {
    return m_real->outputDirectory(destination);
  }
  ExportReport buildSectionReport(ExportSection section, const FilterSnapshot& filters,
                                  const ExportSettings& settings) const override {
    return m_real->buildSectionReport(section, filters, settings);
  }
  std::pair<KelvraExportRecord, std::string> buildCombinedExport(
      const CombinedExportRequest& request, const FilterSnapshot& filters,
      const ExportSettings& settings, const ExportProgressSink* progress) const override {
    ++builds;
    if (buildGate) buildGate->wait();
    if (!buildError.empty()) throw std::runtime_error(buildError);
    return m_real->buildCombinedExport(request, filters, settings, progress);
  }
  std::vector<ExportDeliveryResult> runExport(
      const CombinedExportRequest& request, const std::vector<ExportFormat>& formats,
      const FilterSnapshot& filters, const ExportSettings&,
      const std::optional<ExportDeliveryDestination>& destination,
      const ExportProgressSink* progress) const override {
    {
      std::lock_guard lock(m_mutex);
      m_runs.push_back({request, formats, filters, destination});
    }
    const int total = static_cast<int>(request.sections.size());
    for (int i = 0; i < total; ++i) {
      if (progress->isCancelled()) throw ExportCancelledError();
      progress->update(i, total);
      if (runGate && i == 0) runGate->wait();
    }
    if (progress->isCancelled()) throw ExportCancelledError();
    if (!runError.empty()) throw std::runtime_error(runError);
    return results;
  }
  ExternalAPIExportResponse testAPIConnection(
      const ExternalAPIExportDestination& destination) const override {
    return m_real->testAPIConnection(destination);
  }
  std::filesystem::path exportDestination(ExportFormat format, NavigationDestination destination,
                                          const FilterSnapshot& filters) const override {
    return m_real->exportDestination(format, destination, filters);
  }

  std::vector<Run> runs() const {
    std::lock_guard lock(m_mutex);
    return m_runs;
  }

  mutable std::atomic<int> builds{0};
  std::shared_ptr<Gate> buildGate;
  std::shared_ptr<Gate> runGate;
  std::string buildError;
  std::string runError;
  std::vector<ExportDeliveryResult> results;

 private:
  std::shared_ptr<ExportCoordinator> m_real;
  mutable std::mutex m_mutex;
  mutable std::vector<Run> m_runs;
};

class CountingScheduledPerformer final : public ScheduledExportPerforming {
 public:
  std::atomic<int> runs{0};
  std::vector<ExportDeliveryResult> runExport(const ScheduledExportJob&) override {
    ++runs;
    return {ExportDeliveryResult{}};
  }
};

// Everything one export screen works with.
struct ExportScreenWorld {
  ExportScreenWorld()
      : clock(std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} + std::chrono::hours{15} +
              std::chrono::minutes{30}),
        filter(std::chrono::sys_days{std::chrono::year{2026} / 3 / 2}, clock.now()),
        data(std::make_shared<FakeAvailableDataService>()),
        credentials(std::make_shared<InMemoryExternalAPIExportCredentialStore>()),
        client(transport, [](std::chrono::duration<double>, std::stop_token) {}),
        coordinator(
            std::make_shared<FakeExportCoordinator>(data.get(), &client, credentials.get())),
        preferences(std::make_shared<FailingPreferencesStore>()),
        scheduleStore(std::make_shared<ExportScheduleStore>(folder.path() / "data", clock)),
        runner(
            *scheduleStore, clock, [] { return ExportSettings{}; }, folder.path() / "downloads"),
        runnerService(
            std::make_shared<ScheduledExportRunnerService>(runner, *scheduleStore, performer)),
        run(std::make_shared<ExportRunController>()),
        registry(std::make_shared<platform::FakeAppRegistry>()),
        iconProvider(registry, [](const QString&, int) { return QImage(); }) {
    filter.setAtCurrentPeriod(true);  // the range runs up to now
    ScreenContext::Dependencies dependencies;
    dependencies.currentEnvironment = [this] { return environment(); };
    dependencies.filter = &filter;
    dependencies.preferences = preferences;
    dependencies.iconProvider = &iconProvider;
    dependencies.appRegistry = registry;
    dependencies.clipboard = clipboard;
    dependencies.urlOpener = std::make_shared<platform::FakeUrlOpener>();
    dependencies.fileRevealer = revealer;
    dependencies.folderChooser = folderChooser;
    dependencies.screenServices.add(std::make_shared<ExportScreenServices>(screenServices()));
    context = std::make_unique<ScreenContext>(std::move(dependencies));
  }

  ScreenEnvironment environment() {
    ScreenEnvironment environment;
    environment.mode = AppMode::live;
    environment.dataService = data;
    environment.exportCoordinator = coordinator;
    return environment;
  }

  ExportScreenServices screenServices() {
    ExportScreenServices services;
    services.preferences = preferences;
    services.presetsFolder = folder.path() / "data";
    services.scheduleStore = scheduleStore;
    services.scheduleRunner = runnerService;
    services.credentialStore = credentials;
    services.requestSnapshotWrite = [this](double delay) { snapshotWrites.push_back(delay); };
    services.run = run;
    services.clock = &clock;
    return services;
  }

  // A view model of a fresh visit, its loads done.
  std::unique_ptr<ExportsViewModel> open() {
    auto viewModel = std::make_unique<ExportsViewModel>();
    viewModel->setContext(context.get());
    waitUntil([&] { return context->pendingWork() == 0; });
    return viewModel;
  }

  ExportSettings settings() { return ExportSettings::load(*preferences); }
  bool settingsStored() { return preferences->contains(ExportSettings::kPreferencesKey); }

  TempDir folder;
  ManualClock clock;
  FakeScreenFilter filter;
  std::shared_ptr<FakeAvailableDataService> data;
  std::shared_ptr<InMemoryExternalAPIExportCredentialStore> credentials;
  QtNetworkHTTPTransport transport;
  URLSessionExternalAPIExportClient client;
  std::shared_ptr<FakeExportCoordinator> coordinator;
  std::shared_ptr<FailingPreferencesStore> preferences;
  std::shared_ptr<ExportScheduleStore> scheduleStore;
  CountingScheduledPerformer performer;
  ScheduledExportRunner runner;
  std::shared_ptr<ScheduledExportRunnerService> runnerService;
  std::shared_ptr<ExportRunController> run;
  std::shared_ptr<platform::FakeAppRegistry> registry;
  kit::AppIconProvider iconProvider;
  std::shared_ptr<platform::FakeClipboard> clipboard = std::make_shared<platform::FakeClipboard>();
  std::shared_ptr<platform::FakeFileRevealer> revealer =
      std::make_shared<platform::FakeFileRevealer>();
  std::shared_ptr<platform::FakeFolderChooser> folderChooser =
      std::make_shared<platform::FakeFolderChooser>();
  std::vector<double> snapshotWrites;
  std::unique_ptr<ScreenContext> context;
};

}  // namespace kelvra::testing
