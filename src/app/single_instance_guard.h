#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace kelvra {

// Keeps one running application per user. The first instance listens on a
// local socket in $XDG_RUNTIME_DIR (owner-only); a later launch connects,
// sends "activate" and exits, and the running one raises its main window.
// This is the way back to the window in the "hidden" visibility mode.
class SingleInstanceGuard : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstanceGuard(QString socketName = defaultSocketName(), QObject* parent = nullptr);
  ~SingleInstanceGuard() override;

  // True when this process became the primary instance. False means another
  // instance runs and has been asked to activate.
  bool claim();

  static QString defaultSocketName();
  static QByteArray activateMessage() { return QByteArrayLiteral("activate\n"); }

 Q_SIGNALS:
  void activationRequested();

 private:
  void handleConnection();

  QString m_socketName;
  QLocalServer m_server;
};

}  // namespace kelvra
