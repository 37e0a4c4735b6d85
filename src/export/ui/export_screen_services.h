#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "base/clock.h"
#include "base/preferences.h"
#include "export/settings/external_api_credential_store.h"

namespace kelvra {

class ExportRunController;
class ExportScheduleStore;
class ExportServices;
class ScheduledExportRunnerService;

// What the export screen works with besides the environment's coordinator.
// Live and demo share one set (the user's export configuration is the same in
// both, only the data differs), so the composition root hands it over once,
// through the screen context's service set. Without live services
// (self-test, screenshots) the stores sit in a temporary folder, secrets in
// memory, and nothing runs.
struct ExportScreenServices {
  // Where ExportSettings live.
  std::shared_ptr<PreferencesStore> preferences;
  // The folder of export-filter-presets.json.
  std::filesystem::path presetsFolder;
  // The one schedule and its runner; main thread.
  std::shared_ptr<ExportScheduleStore> scheduleStore;
  std::shared_ptr<ScheduledExportRunnerService> scheduleRunner;
  // Secrets of the external API; may wait on an unlock prompt, so workers only.
  std::shared_ptr<ExternalAPIExportCredentialStoring> credentialStore;
  // Asks the snapshot writer for an early write (delay in seconds), which also
  // refreshes the live auto-export files; main thread; no-op without live services.
  std::function<void(double delaySeconds)> requestSnapshotWrite;
  // The export run, which outlives any one visit of the screen.
  std::shared_ptr<ExportRunController> run;
  // Clock::system() when null.
  const Clock* clock = nullptr;
};

// Over the live application's exports: its schedule store and runner, the
// Secret Service, the presets in the data folder and the snapshot writer.
// `exports` must outlive every copy.
ExportScreenServices makeLiveExportScreenServices(
    ExportServices& exports, std::shared_ptr<PreferencesStore> preferences,
    std::function<void(double delaySeconds)> requestSnapshotWrite, const Clock& clock);

// Self-tests and screenshots: the stores in a temporary folder (removed with
// the last copy), secrets in memory, a schedule runner whose runs do nothing
// and no snapshot writer.
ExportScreenServices makeOfflineExportScreenServices(std::shared_ptr<PreferencesStore> preferences,
                                                     const Clock& clock);

}  // namespace kelvra
