#pragma once

// The scheduled runner as a Qt service: checks every 60 seconds on the main
// thread and runs a due export on a worker thread of its own, recording the
// outcome back on the main thread. Started once by the shell and stopped
// only when the application quits. Destroying it waits for a run in
// progress, so the performer it was given is never used after it is gone.

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <stop_token>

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

  // Quitting: no check or run starts any more, and a run that fails from
  // now on (it was cancelled) is not recorded, so it is due again at the
  // next launch. The performer is stopped by its owner. Main thread.
  void stop();
  // Waits up to `msecs` for a run in progress; true when none is left.
  bool waitForWorker(int msecs) { return m_pool.waitForDone(msecs); }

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
  std::stop_source m_stop;
  QThreadPool m_pool;
};

}  // namespace kelvra
