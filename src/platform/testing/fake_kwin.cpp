#include "platform/testing/fake_kwin.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QJSEngine>
#include <QTimer>

namespace kelvra::platform::testing {

FakeKWin::FakeKWin(const QString& connectionName, bool runScripts, QString workspaceSetup)
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)),
      m_runScripts(runScripts),
      m_workspaceSetup(std::move(workspaceSetup)) {
  m_thread.start();
  moveToThread(&m_thread);
  m_bus.registerObject(QStringLiteral("/Scripting"), this, QDBusConnection::ExportAllSlots);
  m_bus.registerService(QStringLiteral("org.kde.KWin"));
}

FakeKWin::~FakeKWin() {
  m_bus.unregisterService(QStringLiteral("org.kde.KWin"));
  m_bus.unregisterObject(QStringLiteral("/Scripting"));
  // The engine belongs to the fake's thread: it goes there.
  QMetaObject::invokeMethod(this, [this] { m_engine.reset(); }, Qt::BlockingQueuedConnection);
  QDBusConnection::disconnectFromBus(m_bus.name());
  m_thread.quit();
  m_thread.wait();
}

QStringList FakeKWin::calls() const {
  std::lock_guard lock(m_mutex);
  return m_calls;
}

QString FakeKWin::lastScript() const {
  std::lock_guard lock(m_mutex);
  return m_script;
}

QString FakeKWin::evaluate(const QString& code) {
  QString result;
  QMetaObject::invokeMethod(this, [&] { result = evaluateHere(code); }, Qt::BlockingQueuedConnection);
  return result;
}

int FakeKWin::loadScript(const QString& filePath, const QString& pluginName) {
  QFile file(filePath);
  std::lock_guard lock(m_mutex);
  m_calls << QStringLiteral("loadScript ") + pluginName;
  if (!file.open(QIODevice::ReadOnly)) return -1;
  m_script = QString::fromUtf8(file.readAll());
  m_loaded = true;
  return 7;
}

bool FakeKWin::unloadScript(const QString& pluginName) {
  std::lock_guard lock(m_mutex);
  m_calls << QStringLiteral("unloadScript ") + pluginName;
  m_loaded = false;
  return true;
}

void FakeKWin::start() {
  {
    std::lock_guard lock(m_mutex);
    m_calls << QStringLiteral("start");
  }
  // KWin reads the file on a worker and runs it after start has answered.
  if (m_runScripts) QTimer::singleShot(150, this, [this] { run(); });
}

void FakeKWin::run() {
  QString script;
  {
    std::lock_guard lock(m_mutex);
    m_calls << (m_loaded ? QStringLiteral("ran") : QStringLiteral("unloaded before it ran"));
    if (!m_loaded) return;
    script = m_script;
  }
  evaluateHere(script);
}

QString FakeKWin::evaluateHere(const QString& code) {
  if (!m_engine) {
    m_engine = std::make_unique<QJSEngine>();
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    m_engine->globalObject().setProperty(QStringLiteral("kwin"), m_engine->newQObject(this));
    m_engine->evaluate(QStringLiteral("function callDBus() { kwin.callDBus(Array.prototype.slice.call(arguments)); }"));
    m_engine->evaluate(m_workspaceSetup);
  }
  const auto value = m_engine->evaluate(code);
  return value.isError() ? QStringLiteral("error: ") + value.toString() : value.toString();
}

void FakeKWin::callDBus(const QJSValue& arguments) {
  QJSValueList values;
  for (int i = 0; i < arguments.property(QStringLiteral("length")).toInt(); ++i) values << arguments.property(i);
  QJSValue callback;
  if (!values.isEmpty() && values.last().isCallable()) callback = values.takeLast();
  if (values.size() < 4) return;
  auto message = QDBusMessage::createMethodCall(values[0].toString(), values[1].toString(), values[2].toString(),
                                                values[3].toString());
  for (int i = 4; i < values.size(); ++i) message << values[i].toString();
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [callback](QDBusPendingCallWatcher* self) {
    self->deleteLater();
    if (self->isError() || callback.isUndefined()) return;
    QJSValueList reply;
    for (const auto& value : self->reply().arguments()) reply << QJSValue(value.toString());
    QJSValue(callback).call(reply);
  });
}

}  // namespace kelvra::platform::testing
