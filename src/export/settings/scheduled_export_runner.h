#pragma once

// Carries out the stored export schedule: decides when it is due, prepares
// one run at a time and records its outcome. The export itself is done by
// the injected performer (the export coordinator in the application).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "export/settings/export_schedule.h"
#include "store/models.h"

namespace kelvra {

struct ScheduledExportJob {
  ExportSchedule schedule;
  ExportDeliveryDestination destination;
  std::optional<std::filesystem::path> outputDirectoryOverride;
  FilterSnapshot filters;
  ExportSettings settings;
  ExportSectionSelection sections;
  std::vector<ExportFormat> formats;
  std::string baseFilename;
  bool includeTimestamp = true;
};

class ScheduledExportPerforming {
 public:
  virtual ~ScheduledExportPerforming() = default;
  // Throws on failure; the error's text is recorded on the schedule.
  virtual std::vector<ExportDeliveryResult> runExport(const ScheduledExportJob& job) = 0;
};

// The text recorded for a failed run.
std::string userFacingDescription(const std::exception& error);

// Main thread only. The export of a prepared job may run elsewhere.
class ScheduledExportRunner {
 public:
  ScheduledExportRunner(ExportScheduleStore& store, const Clock& clock,
                        std::function<ExportSettings()> loadSettings,
                        std::filesystem::path downloadsFolder);

  bool isRunning() const { return m_isRunning; }
  std::optional<ExportDate> lastTickAt() const { return m_lastTickAt; }

  // One check: a copy of the schedule when it is due.
  std::optional<ExportSchedule> tick();
  // Nothing when a run is in progress; otherwise marks one and prepares it.
  std::optional<ScheduledExportJob> beginRun(const ExportSchedule& schedule);
  void finishRun(const std::vector<ExportDeliveryResult>& results);
  void finishRunWithError(const std::string& description);
  // beginRun, the export and finishRun on the calling thread.
  void run(const ExportSchedule& schedule, ScheduledExportPerforming& performer);

  std::optional<std::filesystem::path> outputDirectoryOverride(
      const ExportDeliveryDestination& destination) const;

 private:
  ExportScheduleStore& m_store;
  const Clock& m_clock;
  std::function<ExportSettings()> m_loadSettings;
  std::filesystem::path m_downloadsFolder;
  bool m_isRunning = false;
  std::optional<ExportDate> m_lastTickAt;
};

}  // namespace kelvra
