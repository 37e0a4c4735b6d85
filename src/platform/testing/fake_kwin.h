#pragma once

#include <QDBusConnection>
#include <QJSValue>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <memory>
#include <mutex>

class QJSEngine;

namespace kelvra::platform::testing {

// KWin's scripting interface (org.kde.KWin, /Scripting) as Kelvra uses it,
// on a bus connection and a thread of its own, so a caller that blocks on a
// call still finds it answering. Records every call and the text of the
// script it was last asked to load. With `runScripts`, start() runs the
// loaded script as KWin does: a little later, in a JavaScript engine set up
// with `workspaceSetup`, with a callDBus that calls from this connection and
// hands a function given last the reply; a script unloaded before it ran
// never runs ("unloaded before it ran" is recorded instead of "ran").
class FakeKWin : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
 public:
  explicit FakeKWin(const QString& connectionName, bool runScripts = false, QString workspaceSetup = {});
  ~FakeKWin() override;

  QDBusConnection& bus() { return m_bus; }
  QStringList calls() const;
  QString lastScript() const;
  // Evaluates `code` in the scripts' engine, on the fake's thread.
  QString evaluate(const QString& code);

  // What the scripts' callDBus calls (exposed to the engine).
  Q_INVOKABLE void callDBus(const QJSValue& arguments);

 public Q_SLOTS:
  int loadScript(const QString& filePath, const QString& pluginName);
  bool unloadScript(const QString& pluginName);
  void start();

 private:
  QString evaluateHere(const QString& code);
  void run();

  QDBusConnection m_bus;
  bool m_runScripts;
  QString m_workspaceSetup;
  QThread m_thread;
  std::unique_ptr<QJSEngine> m_engine;
  mutable std::mutex m_mutex;
  QStringList m_calls;
  QString m_script;
  bool m_loaded = false;
};

}  // namespace kelvra::platform::testing
