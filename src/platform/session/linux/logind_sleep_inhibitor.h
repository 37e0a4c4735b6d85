#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include "platform/session/sleep_inhibitor.h"

namespace kelvra::platform {

// logind's delay inhibitor for sleep: Inhibit("sleep", who, why, "delay")
// hands out a file descriptor, and logind holds a suspend back (at most its
// InhibitDelayMaxSec) until every such descriptor is closed. Each hold asks
// for one of its own without waiting for the answer; a hold dropped before
// the answer closes the descriptor as it arrives. Lives on the main thread;
// its holds may be dropped on any thread.
class LogindSleepInhibitor final : public QObject, public SleepInhibiting {
  Q_OBJECT
 public:
  LogindSleepInhibitor(QDBusConnection systemBus, QString who, QString why, QObject* parent = nullptr);
  ~LogindSleepInhibitor() override;

  std::unique_ptr<SleepDelay> delaySleep() override;

 private:
  QDBusConnection m_bus;
  QString m_who;
  QString m_why;
  bool m_reportedFailure = false;
};

}  // namespace kelvra::platform
