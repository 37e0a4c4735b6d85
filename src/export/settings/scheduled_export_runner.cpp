#include "export/settings/scheduled_export_runner.h"

namespace kelvra {

std::string userFacingDescription(const std::exception& error) {
  if (const auto* api = dynamic_cast<const ExternalAPIExportError*>(&error)) return api->description();
  return error.what();
}

ScheduledExportRunner::ScheduledExportRunner(ExportScheduleStore& store, const Clock& clock,
                                             std::function<ExportSettings()> loadSettings,
                                             std::filesystem::path downloadsFolder)
    : m_store(store),
      m_clock(clock),
      m_loadSettings(std::move(loadSettings)),
      m_downloadsFolder(std::move(downloadsFolder)) {}

std::optional<ExportSchedule> ScheduledExportRunner::tick() {
  const auto now = m_clock.now();
  m_lastTickAt = now;
  const auto& schedule = m_store.schedule();
  if (!schedule || !schedule->isEnabled) return std::nullopt;
  if (!schedule->isDue(now, schedule->lastRunAt)) return std::nullopt;
  return *schedule;
}

std::optional<std::filesystem::path> ScheduledExportRunner::outputDirectoryOverride(
    const ExportDeliveryDestination& destination) const {
  const auto* folder = std::get_if<ExportDeliveryDestination::LocalFolder>(&destination.value);
  if (!folder) return std::nullopt;
  if (folder->path && !folder->path->empty()) return std::filesystem::path(*folder->path);
  return m_downloadsFolder / "kelvra Exports";
}

std::optional<ScheduledExportJob> ScheduledExportRunner::beginRun(const ExportSchedule& schedule) {
  if (m_isRunning) return std::nullopt;
  m_isRunning = true;
  ScheduledExportJob job;
  job.schedule = schedule;
  job.destination = schedule.deliveryDestination.value_or(
      ExportDeliveryDestination::localFolder(schedule.outputPath));
  job.outputDirectoryOverride = outputDirectoryOverride(job.destination);
  const auto [start, end] = dateRange(schedule.relativeDateRange, m_clock.now());
  job.filters.startDate = start;
  job.filters.endDate = end;
  job.filters.granularity = TimeGranularity::day;
  job.settings = m_loadSettings();
  job.sections = schedule.sections;
  job.formats = {schedule.format};
  job.baseFilename =
      ExportSettings::sanitizedFilename(job.settings.exportFilenameTemplate, "kelvra-export");
  job.includeTimestamp = true;
  return job;
}

void ScheduledExportRunner::finishRun(const std::vector<ExportDeliveryResult>& results) {
  if (results.empty())
    m_store.recordRun(false, "This destination does not have exportable data yet.");
  else
    m_store.recordRun(true, std::nullopt);
  m_isRunning = false;
}

void ScheduledExportRunner::finishRunWithError(const std::string& description) {
  m_store.recordRun(false, description);
  m_isRunning = false;
}

void ScheduledExportRunner::run(const ExportSchedule& schedule, ScheduledExportPerforming& performer) {
  auto job = beginRun(schedule);
  if (!job) return;
  std::vector<ExportDeliveryResult> results;
  try {
    results = performer.runExport(*job);
  } catch (const std::exception& error) {
    finishRunWithError(userFacingDescription(error));
    return;
  }
  finishRun(results);
}

}  // namespace kelvra
