#pragma once

// What a scheduled run does: a fresh coordinator over the live services,
// with the folder the runner resolved for the schedule, runs the export.

#include "export/export_coordinator.h"
#include "export/settings/scheduled_export_runner.h"

namespace kelvra {

class ScheduledExportCoordinatorPerformer final : public ScheduledExportPerforming {
 public:
  explicit ScheduledExportCoordinatorPerformer(ExportCoordinator::Dependencies coordinator)
      : m_coordinator(std::move(coordinator)) {}

  // Runs on a worker thread inside the background scope "scheduled-export".
  // Throws what the run throws; an empty result is the runner's failure.
  std::vector<ExportDeliveryResult> runExport(const ScheduledExportJob& job) override;

 private:
  ExportCoordinator::Dependencies m_coordinator;
};

}  // namespace kelvra
