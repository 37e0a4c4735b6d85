#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace kelvra {

// Keeps one running application per user. The first instance listens on an
// owner-only local socket; a later launch connects, sends "activate" and
// exits, and the running one raises its main window. This is the way back to
// the window in the "hidden" visibility mode.
//
// The socket lives in $XDG_RUNTIME_DIR when that is a private folder of this
// user. Without one (sudo, cron, containers, a bare ssh login) it lives in a
// private 0700 folder of its own under the cache folder. When neither can be
// had, claim() says once that a second instance cannot be detected and lets
// this one run.
class SingleInstanceGuard : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstanceGuard(QString socketName = defaultSocketName(), QObject* parent = nullptr);
  ~SingleInstanceGuard() override;

  // True when this process became the primary instance, or when no socket
  // could be had. False means another instance runs and has been asked to
  // activate.
  bool claim();
  bool isListening() const { return m_server.isListening(); }

  // The socket path for this user; empty when no private folder can be had.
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
