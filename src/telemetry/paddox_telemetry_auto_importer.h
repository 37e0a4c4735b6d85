#pragma once

#include <QString>

#include <functional>

#include "base/qt/executors.h"

namespace kelvra {

// The holder of a background import timer on its own serial queue. Nothing
// starts that timer: the telemetry screen runs the only periodic import, so
// the application only ever stops this object (on termination, and when
// telemetry is switched off). The composition root owns the one instance.
class PaddoxTelemetryAutoImporter {
 public:
  static inline const QString kQueueLabel = QStringLiteral("kelvra.paddox-telemetry-auto-importer");

  PaddoxTelemetryAutoImporter();
  ~PaddoxTelemetryAutoImporter() = default;
  PaddoxTelemetryAutoImporter(const PaddoxTelemetryAutoImporter&) = delete;
  PaddoxTelemetryAutoImporter& operator=(const PaddoxTelemetryAutoImporter&) = delete;

  // Returns at once; on the queue, cancels and clears the timer when one is
  // set and clears the importing flag. Any number of calls is fine.
  void stop();

  // Waits for the queue's pending work; for shutdown and tests.
  bool waitForIdle(int timeoutMs = -1) { return m_queue.waitForIdle(timeoutMs); }
  const QString& queueLabel() const { return m_queue.label(); }

  struct State {
    bool hasTimer = false;
    bool isImporting = false;
    bool didEnsurePluginConfig = false;
  };
  // The fields as the queue sees them (waits for earlier work).
  State stateForTesting();
  void setImportingForTesting(bool importing);

 private:
  // Touched only on m_queue.
  std::function<void()> m_cancelTimer;  // the running timer's cancellation; empty while idle
  bool m_isImporting = false;
  bool m_didEnsurePluginConfig = false;

  // Last, so it is destroyed first: its destructor waits for queued jobs,
  // which therefore never outlive the fields they touch.
  SerialQueue m_queue;
};

}  // namespace kelvra
