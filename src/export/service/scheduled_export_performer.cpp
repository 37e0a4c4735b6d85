#include "export/service/scheduled_export_performer.h"

#include "base/data_access.h"

namespace kelvra {

std::vector<ExportDeliveryResult> ScheduledExportCoordinatorPerformer::runExport(const ScheduledExportJob& job) {
  return DataAccessContext::withScope(DataAccessScope::background("scheduled-export"), [&] {
    auto dependencies = m_coordinator;
    dependencies.outputDirectoryOverride = job.outputDirectoryOverride;
    const ExportCoordinator coordinator(std::move(dependencies));
    const CombinedExportRequest request{job.sections.sections,
                                        job.formats.empty() ? job.schedule.format : job.formats.front(),
                                        job.baseFilename, job.includeTimestamp};
    ExportProgressSink progress;
    progress.isCancelled = [stop = m_stop] { return stop.stop_requested(); };
    progress.cancellation = m_stop;
    return coordinator.runExport(request, job.formats, job.filters, job.settings, job.destination, &progress);
  });
}

}  // namespace kelvra
