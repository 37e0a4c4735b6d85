#pragma once

// The scheduled runner as a Qt service: checks every 60 seconds on the main
// thread and runs a due export on the thread pool, recording the outcome
// back on the main thread. Started once by the shell; never stopped.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "export/settings/scheduled_export_runner.h"

namespace kelvra {

class ScheduledExportRunnerService : public QObject {
  Q_OBJECT

 public:
  static constexpr int kCheckIntervalMs = 60'000;

  ScheduledExportRunnerService(ScheduledExportRunner& runner, ExportScheduleStore& store,
                               ScheduledExportPerforming& performer, QObject* parent = nullptr);

  // Arms the timer and checks once; a second call does nothing.
  void start();
  // Runs the stored schedule whether due or not.
  void runNow();
  void tick();
  bool isStarted() const { return m_timer != nullptr; }

 Q_SIGNALS:
  void runFinished();

 private:
  void launch(const ExportSchedule& schedule);

  ScheduledExportRunner& m_runner;
  ExportScheduleStore& m_store;
  ScheduledExportPerforming& m_performer;
  QTimer* m_timer = nullptr;
};

}  // namespace kelvra
