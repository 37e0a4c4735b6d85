#pragma once

// What a scheduled run does: a fresh coordinator over the live services,
// with the folder the runner resolved for the schedule, runs the export.
// A stop of `stop` (the application quits) ends it at its next check: a
// transfer aborts, a wait ends, a folder export leaves no file.

#include <stop_token>

#include "export/export_coordinator.h"
#include "export/settings/scheduled_export_runner.h"

namespace kelvra {

class ScheduledExportCoordinatorPerformer final : public ScheduledExportPerforming {
 public:
  ScheduledExportCoordinatorPerformer(ExportCoordinator::Dependencies coordinator, std::stop_token stop)
      : m_coordinator(std::move(coordinator)), m_stop(std::move(stop)) {}

  // Runs on a worker thread inside the background scope "scheduled-export".
  // Throws what the run throws (ExportCancelledError once stopped); an
  // empty result is the runner's failure.
  std::vector<ExportDeliveryResult> runExport(const ScheduledExportJob& job) override;

 private:
  ExportCoordinator::Dependencies m_coordinator;
  std::stop_token m_stop;
};

}  // namespace kelvra
