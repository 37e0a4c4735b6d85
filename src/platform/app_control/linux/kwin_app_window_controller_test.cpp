// Window requests through a stand-in of KWin on the test's private session
// bus that runs the scripts it is given as KWin does: later than start()
// answers, in a JavaScript engine, with callDBus calls from KWin's own bus
// connection.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QJSEngine>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "platform/app_control/linux/shell_app_window_controllers.h"
#include "platform/app_registry/app_registry.h"
#include "platform/front_window/linux/kwin_front_window_source.h"
#include "tests/support/temp_dir.h"

namespace kelvra::platform {
namespace {

// What KWin's callDBus does for a script: an asynchronous call from KWin's
// connection; a function as the last argument receives the reply.
class CallDBus : public QObject {
  Q_OBJECT
 public:
  CallDBus(QDBusConnection bus, QJSEngine& engine) : m_bus(std::move(bus)), m_engine(engine) {}
  Q_INVOKABLE void call(const QJSValue& arguments) {
    QJSValueList values;
    for (int i = 0; i < arguments.property(QStringLiteral("length")).toInt(); ++i)
      values << arguments.property(i);
    QJSValue callback;
    if (!values.isEmpty() && values.last().isCallable()) callback = values.takeLast();
    if (values.size() < 4) return;
    auto message = QDBusMessage::createMethodCall(values[0].toString(), values[1].toString(),
                                                  values[2].toString(), values[3].toString());
    for (int i = 4; i < values.size(); ++i) message << values[i].toString();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, callback](QDBusPendingCallWatcher* self) {
              self->deleteLater();
              if (self->isError() || callback.isUndefined()) return;
              QJSValueList reply;
              for (const auto& value : self->reply().arguments())
                reply << QJSValue(value.toString());
              QJSValue(callback).call(reply);
            });
  }

 private:
  QDBusConnection m_bus;
  QJSEngine& m_engine;
};

// KWin's scripting interface on a connection and thread of its own, with a
// workspace of three windows: two of one Flatpak-style pid (2) and another.
class FakeKWin : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
 public:
  // `runs` false: KWin accepts the script but never runs it.
  FakeKWin(const QString& connectionName, bool runs)
      : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)),
        m_runs(runs) {
    m_thread.start();
    moveToThread(&m_thread);
    m_bus.registerObject(QStringLiteral("/Scripting"), this, QDBusConnection::ExportAllSlots);
    m_bus.registerService(QStringLiteral("org.kde.KWin"));
  }
  ~FakeKWin() override {
    m_bus.unregisterService(QStringLiteral("org.kde.KWin"));
    m_bus.unregisterObject(QStringLiteral("/Scripting"));
    // The engine belongs to the fake's thread: it goes there.
    QMetaObject::invokeMethod(
        this, [this] { m_engine.reset(); }, Qt::BlockingQueuedConnection);
    QDBusConnection::disconnectFromBus(m_bus.name());
    m_thread.quit();
    m_thread.wait();
  }

  QStringList calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }
  // Per window: m = minimised, c = closed, - = neither.
  QString states() {
    QString result;
    QMetaObject::invokeMethod(
        this,
        [&] {
          result =
              evaluate(QStringLiteral("windows.map(function (w) { return w.closed ? 'c' : "
                                      "w.minimized ? 'm' : '-'; }).join('')"));
        },
        Qt::BlockingQueuedConnection);
    return result;
  }
  void minimizeByHand(int index) {
    QMetaObject::invokeMethod(
        this, [&] { evaluate(QStringLiteral("windows[%1].minimized = true").arg(index)); },
        Qt::BlockingQueuedConnection);
  }

 public Q_SLOTS:
  int loadScript(const QString& filePath, const QString& pluginName) {
    QFile file(filePath);
    std::lock_guard lock(m_mutex);
    m_calls << QStringLiteral("loadScript ") + pluginName;
    if (!file.open(QIODevice::ReadOnly)) return -1;
    m_script = QString::fromUtf8(file.readAll());
    m_loaded = true;
    return 7;
  }
  bool unloadScript(const QString& pluginName) {
    std::lock_guard lock(m_mutex);
    m_calls << QStringLiteral("unloadScript ") + pluginName;
    m_loaded = false;
    return true;
  }
  void start() {
    {
      std::lock_guard lock(m_mutex);
      m_calls << QStringLiteral("start");
    }
    // KWin reads the file on a worker and runs it afterwards.
    if (m_runs) QTimer::singleShot(150, this, [this] { run(); });
  }

 private:
  QString evaluate(const QString& code) {
    if (!m_engine) {
      m_engine = std::make_unique<QJSEngine>();
      m_callDBus = new CallDBus(m_bus, *m_engine);
      m_engine->globalObject().setProperty(QStringLiteral("host"),
                                           m_engine->newQObject(m_callDBus));
      m_engine->evaluate(QStringLiteral(R"(
        function callDBus() { host.call(Array.prototype.slice.call(arguments)); }
        function makeWindow(desktopFileName, resourceClass, pid, id) {
          return { desktopFileName: desktopFileName, resourceClass: resourceClass, resourceName: resourceClass,
                   pid: pid, internalId: id, normalWindow: true, minimized: false, closed: false,
                   closeWindow: function () { this.closed = true; } };
        }
        var windows = [makeWindow("org.example.Game", "game", 2, "{g}"), makeWindow("org.example.Chat", "chat", 2, "{c}"),
                       makeWindow("", "other", 77, "{o}")];
        var workspace = { windowList: function () { return windows; } };
      )"));
    }
    const auto value = m_engine->evaluate(code);
    return value.isError() ? QStringLiteral("error: ") + value.toString() : value.toString();
  }

  void run() {
    QString script;
    {
      std::lock_guard lock(m_mutex);
      // Unloaded before it ran: the request silently never happens.
      m_calls << (m_loaded ? QStringLiteral("ran") : QStringLiteral("unloaded before it ran"));
      if (!m_loaded) return;
      script = m_script;
    }
    evaluate(script);
  }

  QDBusConnection m_bus;
  bool m_runs;
  QThread m_thread;
  std::unique_ptr<QJSEngine> m_engine;
  CallDBus* m_callDBus = nullptr;
  mutable std::mutex m_mutex;
  QStringList m_calls;
  QString m_script;
  bool m_loaded = false;
};

const FakeAppRegistry& sandboxedApps() {
  static const FakeAppRegistry apps(
      {{"org.example.Game", "Game", "", {}, "", ""}, {"org.example.Chat", "Chat", "", {}, "", ""}});
  return apps;
}

TEST(KWinAppWindowController, ActsOnTheBlockedAppAloneOnceKWinHasRunTheScript) {
  kelvra::testing::TempDir dir;
  FakeKWin kwin(QStringLiteral("fake-kwin-windows"), true);
  KWinAppWindowController windows(QDBusConnection::sessionBus(), dir / "kelvra", sandboxedApps());

  // Game and Chat report the same sandbox pid: only Game's window goes.
  ASSERT_TRUE(windows.minimizeWindows({"org.example.Game", 2}));
  EXPECT_EQ(kwin.states(), QStringLiteral("m--"));
  // The script ran before it was unloaded, and its file is gone.
  EXPECT_EQ(kwin.calls(), (QStringList{QStringLiteral("unloadScript kelvra-window-action"),
                                       QStringLiteral("loadScript kelvra-window-action"),
                                       QStringLiteral("start"), QStringLiteral("ran"),
                                       QStringLiteral("unloadScript kelvra-window-action")}));
  EXPECT_FALSE(std::filesystem::exists(dir / "kelvra" / "kwin-window-action.js"));

  // Restoring brings back what kelvra minimised, not what the user did.
  kwin.minimizeByHand(1);
  ASSERT_TRUE(windows.restoreWindows({"org.example.Game", 2}));
  EXPECT_EQ(kwin.states(), QStringLiteral("-m-"));
  EXPECT_FALSE(windows.restoreWindows({"org.example.Game", 2}));  // nothing of ours left

  // A window the pid does not own is not the application's, whatever its name.
  EXPECT_FALSE(windows.closeWindows({"org.example.Game", 77}));
  ASSERT_TRUE(windows.closeWindows({"org.example.Chat", std::nullopt}));
  EXPECT_EQ(kwin.states(), QStringLiteral("-c-"));
}

TEST(KWinAppWindowController, SaysNoWhenTheScriptNeverReports) {
  kelvra::testing::TempDir dir;
  FakeKWin kwin(QStringLiteral("fake-kwin-silent"), false);
  KWinAppWindowController windows(QDBusConnection::sessionBus(), dir / "kelvra", sandboxedApps(),
                                  std::chrono::milliseconds(300));
  EXPECT_FALSE(windows.minimizeWindows({"org.example.Game", 2}));
  EXPECT_EQ(kwin.calls().last(), QStringLiteral("unloadScript kelvra-window-action"));
  EXPECT_EQ(kwin.states(), QStringLiteral("---"));
  EXPECT_FALSE(windows.restoreWindows({"org.example.Game", 2}));

  // Nobody but KWin may report on a request.
  auto intruder = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                QStringLiteral("intruder-windows"));
  auto call = QDBusMessage::createMethodCall(
      windows.receiverName(), QString::fromLatin1(kwin::kActionReceiverPath),
      QString::fromLatin1(kwin::kActionReceiverInterface), QStringLiteral("Finished"));
  call << QStringLiteral("r") << QStringLiteral(R"({"changed":[],"count":1})");
  const auto refused = intruder.call(call, QDBus::Block, 5000);
  EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
  QDBusConnection::disconnectFromBus(intruder.name());
}

}  // namespace
}  // namespace kelvra::platform

#include "kwin_app_window_controller_test.moc"
