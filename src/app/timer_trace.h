#pragma once

#include <QObject>
#include <memory>

class QCoreApplication;

namespace kelvra {

// Writes one log line for every timer that fires on the main thread:
// "[TimerTrace] QTimer(kelvra.website-access-poll) interval=15000ms". On only
// when KELVRA_TIMER_TRACE is set: the idle benchmark reads it to see what
// wakes the application at rest. Timers on other threads are not seen.
class TimerTrace final : public QObject {
  Q_OBJECT

 public:
  // A trace filtering `app`'s events when the variable is set, else none.
  static std::unique_ptr<TimerTrace> installIfRequested(QCoreApplication& app);

  // "QTimer(name) interval=1000ms"; other receivers give "interval=?".
  static QString describe(QObject* receiver);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kelvra
