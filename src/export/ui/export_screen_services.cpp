#include "export/ui/export_screen_services.h"

#include <QTemporaryDir>
#include <stdexcept>

#include "base/paths.h"
#include "export/service/export_services.h"
#include "export/settings/export_schedule.h"
#include "export/settings/scheduled_export_runner.h"
#include "export/settings/scheduled_export_runner_service.h"
#include "export/ui/export_run_controller.h"

namespace kelvra {
namespace {

// A shared_ptr that does not own: the object lives elsewhere, longer.
template <typename T>
std::shared_ptr<T> borrowed(T& object) {
  return std::shared_ptr<T>(std::shared_ptr<void>(), &object);
}

class IdleScheduledExportPerformer final : public ScheduledExportPerforming {
 public:
  std::vector<ExportDeliveryResult> runExport(const ScheduledExportJob&) override {
    throw std::runtime_error("Scheduled exports do not run in self-tests and screenshots.");
  }
};

struct OfflineSchedule {
  OfflineSchedule(std::shared_ptr<PreferencesStore> preferences, const Clock& clock)
      : store(folderPath(), clock),
        runner(
            store, clock, [preferences] { return ExportSettings::load(*preferences); },
            folderPath()),
        service(runner, store, performer) {}

  std::filesystem::path folderPath() const { return folder.path().toStdString(); }

  QTemporaryDir folder;
  ExportScheduleStore store;
  ScheduledExportRunner runner;
  IdleScheduledExportPerformer performer;
  ScheduledExportRunnerService service;
};

}  // namespace

ExportScreenServices makeLiveExportScreenServices(
    ExportServices& exports, std::shared_ptr<PreferencesStore> preferences,
    std::function<void(double delaySeconds)> requestSnapshotWrite, const Clock& clock) {
  ExportScreenServices services;
  services.preferences = std::move(preferences);
  services.presetsFolder = dataDirectory();
  services.scheduleStore = borrowed(exports.scheduleStore());
  services.scheduleRunner = borrowed(exports.scheduledRunnerService());
  services.credentialStore = borrowed(exports.credentialStore());
  services.requestSnapshotWrite = std::move(requestSnapshotWrite);
  services.run = std::make_shared<ExportRunController>();
  // A quit cancels the screen's export with the services' own runs.
  QObject::connect(&exports, &ExportServices::cancelling, services.run.get(), &ExportRunController::cancel);
  services.clock = &clock;
  return services;
}

ExportScreenServices makeOfflineExportScreenServices(std::shared_ptr<PreferencesStore> preferences,
                                                     const Clock& clock) {
  auto offline = std::make_shared<OfflineSchedule>(preferences, clock);
  ExportScreenServices services;
  services.preferences = std::move(preferences);
  services.presetsFolder = offline->folderPath();
  services.scheduleStore = std::shared_ptr<ExportScheduleStore>(offline, &offline->store);
  services.scheduleRunner =
      std::shared_ptr<ScheduledExportRunnerService>(offline, &offline->service);
  services.credentialStore = std::make_shared<InMemoryExternalAPIExportCredentialStore>();
  services.requestSnapshotWrite = [](double) {};
  services.run = std::make_shared<ExportRunController>();
  services.clock = &clock;
  return services;
}

}  // namespace kelvra
