#pragma once

#include <QtGlobal>

#include <atomic>

namespace kelvra {

// Routes Qt's messages into the project's log lines and counts warnings, so
// the self-test can fail on any QML warning. One guard at a time.
class QmlMessageGuard {
 public:
  QmlMessageGuard();
  ~QmlMessageGuard();
  QmlMessageGuard(const QmlMessageGuard&) = delete;
  QmlMessageGuard& operator=(const QmlMessageGuard&) = delete;

  int warningCount() const;

 private:
  QtMessageHandler m_previous;
};

}  // namespace kelvra
