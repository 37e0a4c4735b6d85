#pragma once

#include <QString>
#include <QtGlobal>
#include <string>

namespace kelvra {

// Routes Qt's messages into the project's log lines and counts the warnings
// that come from QML or JavaScript files (a QML source URL in the message or
// in its origin), so the self-test and screenshots fail on a broken interface
// but not on Qt's warnings about the environment (no runtime folder, no
// session bus), which are logged all the same. One guard at a time.
class QmlMessageGuard {
 public:
  QmlMessageGuard();
  ~QmlMessageGuard();
  QmlMessageGuard(const QmlMessageGuard&) = delete;
  QmlMessageGuard& operator=(const QmlMessageGuard&) = delete;

  int warningCount() const;
  // Empty while no QML warning came; otherwise why the interface fails,
  // naming the first warning: "2 QML warning(s), the first: qrc:/...".
  std::string failureReason() const;

  // Whether a message of this type and origin counts as a QML warning.
  static bool isQmlWarning(QtMsgType type, const char* file, const QString& message);

 private:
  QtMessageHandler m_previous;
};

}  // namespace kelvra
