#pragma once

#include <QDBusConnection>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kelvra::platform::testing {

// One python3-dbusmock server on the private session bus of a test (run the
// test with the DBUS flag). Stopped and reaped on destruction.
class DbusMockProcess {
 public:
  // Starts `python3 -m dbusmock --session <arguments>` and waits until
  // `busName` has an owner. Check isRunning().
  DbusMockProcess(const QString& busName, const QStringList& arguments);
  ~DbusMockProcess();
  DbusMockProcess(const DbusMockProcess&) = delete;
  DbusMockProcess& operator=(const DbusMockProcess&) = delete;

  bool isRunning() const { return m_running; }
  QString errorText() const { return m_error; }

  // Calls a method of the mock's control interface (org.freedesktop.DBus.Mock)
  // on `path`; answers false and fills errorText() on failure.
  bool callMock(const QString& path, const QString& method, const QVariantList& arguments);
  // The same, answering the reply's arguments (empty on failure).
  QVariantList callMockForReply(const QString& path, const QString& method,
                                const QVariantList& arguments);
  // Emits `interface.signal` from `path` with the given D-Bus signature.
  bool emitSignal(const QString& path, const QString& interface, const QString& signal, const QString& signature,
                  const QVariantList& arguments);
  // The same from any object path, which need not exist in the mock.
  bool emitSignalFrom(const QString& mockPath, const QString& signalPath, const QString& interface,
                      const QString& signal, const QString& signature,
                      const QVariantList& arguments);
  // The arguments of each logged call of `method` on the mock object at
  // `path`, oldest first. Container arguments other than string and byte
  // arrays come as QDBusArgument (use qdbus_cast).
  QList<QVariantList> methodCalls(const QString& path, const QString& method);

 private:
  QString m_busName;
  QProcess m_process;
  bool m_running = false;
  QString m_error;
};

}  // namespace kelvra::platform::testing
