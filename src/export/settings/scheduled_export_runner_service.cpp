#include "export/settings/scheduled_export_runner_service.h"


namespace kelvra {

ScheduledExportRunnerService::ScheduledExportRunnerService(ScheduledExportRunner& runner,
                                                           ExportScheduleStore& store,
                                                           ScheduledExportPerforming& performer,
                                                           QObject* parent)
    : QObject(parent), m_runner(runner), m_store(store), m_performer(performer) {
  // One run at a time is the runner's rule; one thread is all it needs.
  m_pool.setMaxThreadCount(1);
}

ScheduledExportRunnerService::~ScheduledExportRunnerService() { m_pool.waitForDone(); }

void ScheduledExportRunnerService::start() {
  if (m_timer || m_stop.stop_requested()) return;
  m_timer = new QTimer(this);
  m_timer->setObjectName(QStringLiteral("kelvra.scheduled-export-check"));
  m_timer->setInterval(kCheckIntervalMs);
  // A coarse timer lets the system batch wake-ups; a few seconds late is fine.
  m_timer->setTimerType(Qt::VeryCoarseTimer);
  connect(m_timer, &QTimer::timeout, this, &ScheduledExportRunnerService::tick);
  m_timer->start();
  tick();
}

void ScheduledExportRunnerService::tick() {
  if (m_stop.stop_requested()) return;
  if (auto due = m_runner.tick()) launch(*due);
}

void ScheduledExportRunnerService::stop() {
  m_stop.request_stop();
  if (m_timer) m_timer->stop();
}

bool ScheduledExportRunnerService::runNow() {
  if (const auto& schedule = m_store.schedule()) return launch(*schedule);
  return false;
}

bool ScheduledExportRunnerService::launch(const ExportSchedule& schedule) {
  if (m_stop.stop_requested()) return false;
  auto job = m_runner.beginRun(schedule);
  if (!job) return false;
  Q_EMIT runStarted();
  QPointer<ScheduledExportRunnerService> self(this);
  ScheduledExportPerforming* performer = &m_performer;
  m_pool.start([self, performer, stopping = m_stop.get_token(), job = std::move(*job)] {
    std::vector<ExportDeliveryResult> results;
    std::optional<std::string> error;
    try {
      results = performer->runExport(job);
    } catch (const std::exception& e) {
      // A run ended by the quit is no failure of the schedule.
      if (stopping.stop_requested()) return;
      error = userFacingDescription(e);
    }
    if (!self) return;
    QMetaObject::invokeMethod(
        self.data(),
        [self, results = std::move(results), error = std::move(error)] {
          if (!self) return;
          if (error)
            self->m_runner.finishRunWithError(*error);
          else
            self->m_runner.finishRun(results);
          Q_EMIT self->runFinished();
        },
        Qt::QueuedConnection);
  });
  return true;
}

}  // namespace kelvra
