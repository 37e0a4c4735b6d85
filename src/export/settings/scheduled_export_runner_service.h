#pragma once

// The scheduled runner as a Qt service: checks every 60 seconds on the main
// thread and runs a due export on a worker thread of its own, recording the
// outcome back on the main thread. Started once by the shell; never stopped.
// Destroying it waits for a run in progress, so the performer it was given
// is never used after it is gone.

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include "export/settings/scheduled_export_runner.h"

namespace kelvra {

class ScheduledExportRunnerService : public QObject {
  Q_OBJECT

 public:
  static constexpr int kCheckIntervalMs = 60'000;

  ScheduledExportRunnerService(ScheduledExportRunner& runner, ExportScheduleStore& store,
                               ScheduledExportPerforming& performer, QObject* parent = nullptr);
  ~ScheduledExportRunnerService() override;

  // Arms the timer and checks once; a second call does nothing.
  void start();
  // Runs the stored schedule whether due or not; false when nothing
  // started (no schedule, or a run already going).
  bool runNow();
  void tick();
  bool isStarted() const { return m_timer != nullptr; }
  // A run (timer or runNow) is under way.
  bool isRunning() const { return m_runner.isRunning(); }

 Q_SIGNALS:
  // Around every run, whoever started it.
  void runStarted();
  void runFinished();

 private:
  bool launch(const ExportSchedule& schedule);

  ScheduledExportRunner& m_runner;
  ExportScheduleStore& m_store;
  ScheduledExportPerforming& m_performer;
  QTimer* m_timer = nullptr;
  QThreadPool m_pool;
};

}  // namespace kelvra
