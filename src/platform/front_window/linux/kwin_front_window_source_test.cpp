#include "platform/front_window/linux/kwin_front_window_source.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <mutex>
#include <unistd.h>

#include "platform/app_registry/app_registry.h"
#include "tests/support/event_waits.h"
#include "tests/support/temp_dir.h"

namespace kelvra::platform {
namespace {

using kelvra::testing::waitUntil;

// KWin's scripting interface as far as the source uses it, on a bus
// connection of its own and a thread of its own (the source's blocking
// unload at destruction must find it answering). Records every call and the
// text of each script it was asked to load.
class FakeKWinScripting : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
 public:
  explicit FakeKWinScripting(const QString& connectionName)
      : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
    m_thread.start();
    moveToThread(&m_thread);
    m_bus.registerObject(QStringLiteral("/Scripting"), this, QDBusConnection::ExportAllSlots);
    m_bus.registerService(QStringLiteral("org.kde.KWin"));
  }
  ~FakeKWinScripting() override {
    m_bus.unregisterService(QStringLiteral("org.kde.KWin"));
    m_bus.unregisterObject(QStringLiteral("/Scripting"));
    QDBusConnection::disconnectFromBus(m_bus.name());
    m_thread.quit();
    m_thread.wait();
  }

  QDBusConnection& bus() { return m_bus; }
  QStringList calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }
  QString lastScript() const {
    std::lock_guard lock(m_mutex);
    return m_script;
  }

  // What the loaded script does on an activation: calls the receiver it names.
  QDBusMessage reportWindow(const QStringList& arguments) {
    const auto match = QRegularExpression(QStringLiteral("var receiver = \"([^\"]*)\"")).match(lastScript());
    auto call = QDBusMessage::createMethodCall(match.captured(1), QString::fromLatin1(kwin::kReceiverPath),
                                               QString::fromLatin1(kwin::kReceiverInterface),
                                               QStringLiteral("WindowActivated"));
    for (const auto& argument : arguments) call << argument;
    return m_bus.call(call, QDBus::BlockWithGui, 5000);
  }

 public Q_SLOTS:
  int loadScript(const QString& filePath, const QString& pluginName) {
    QFile file(filePath);
    std::lock_guard lock(m_mutex);
    m_calls << QStringLiteral("loadScript ") + pluginName;
    if (!file.open(QIODevice::ReadOnly)) return -1;
    m_script = QString::fromUtf8(file.readAll());
    return 7;
  }
  bool unloadScript(const QString& pluginName) {
    std::lock_guard lock(m_mutex);
    m_calls << QStringLiteral("unloadScript ") + pluginName;
    return true;
  }
  void start() {
    std::lock_guard lock(m_mutex);
    m_calls << QStringLiteral("start");
  }

 private:
  QDBusConnection m_bus;
  QThread m_thread;
  mutable std::mutex m_mutex;
  QStringList m_calls;
  QString m_script;
};

const QStringList kLoadSequence = {QStringLiteral("unloadScript kelvra-front-window"),
                                   QStringLiteral("loadScript kelvra-front-window"), QStringLiteral("start")};

TEST(KWinFrontWindowSource, LoadsItsScriptAndFollowsKWinsReports) {
  kelvra::testing::TempDir dir;
  FakeAppRegistry apps({{"org.kde.dolphin", "Dolphin", "", {}, "", "dolphin"},
                        {"firefox-esr", "Firefox ESR", "", {}, "Firefox-esr", ""}});
  auto kwin = std::make_unique<FakeKWinScripting>(QStringLiteral("fake-kwin"));
  std::filesystem::path scriptFile;
  {
    KWinFrontWindowSource source(apps, QDBusConnection::sessionBus(), dir / "kelvra");
    ASSERT_TRUE(source.isAvailable());
    std::vector<FrontApplicationId> seen;
    source.setActivationListener([&](const FrontApplicationId& id) { seen.push_back(id); });
    ASSERT_TRUE(waitUntil([&] { return source.isScriptLoaded(); }));
    EXPECT_EQ(kwin->calls(), kLoadSequence);  // a script left by a crashed run goes first
    scriptFile = source.scriptFile();
    struct stat info {};
    ASSERT_EQ(::stat(scriptFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_TRUE(kwin->lastScript().contains(QStringLiteral("var receiver = \"") +
                                            QDBusConnection::sessionBus().baseService() + QStringLiteral("\"")));
    EXPECT_TRUE(kwin->lastScript().contains(QStringLiteral("workspace.clientActivated.connect(report)")));

    struct Case {
      QStringList report;  // resourceClass, resourceName, desktopFileName, caption, pid
      FrontApplicationId app;
      std::optional<std::int32_t> pid;
    };
    const Case cases[] = {
        {{QStringLiteral("dolphin"), QStringLiteral("dolphin"), QStringLiteral("org.kde.dolphin"),
          QStringLiteral("Home — Dolphin"), QStringLiteral("4242")},
         "org.kde.dolphin", 4242},
        // An XWayland window: no desktop file, the class names the entry; a
        // pid sent as a double still reads.
        {{QStringLiteral("Firefox-esr"), QStringLiteral("Navigator"), QString(), QStringLiteral("Page"),
          QStringLiteral("77.0")},
         "firefox-esr", 77},
        {{QStringLiteral("xterm"), QStringLiteral("xterm"), QString(), QStringLiteral("~"), QStringLiteral("-3")},
         "xterm", std::nullopt},
        {{QString(), QString(), QString(), QString(), QString()}, std::nullopt, std::nullopt},  // no window
    };
    for (const auto& c : cases) {
      const auto count = seen.size();
      const auto reply = kwin->reportWindow(c.report);
      ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
      ASSERT_TRUE(waitUntil([&] { return seen.size() > count; }));
      EXPECT_EQ(seen.back(), c.app) << c.report.join(u'|').toStdString();
      EXPECT_EQ(source.frontWindowDetails().processId, c.pid);
      EXPECT_EQ(source.frontWindowDetails().title, c.report[3].toStdString());
    }

    // Anyone else on the bus is refused and changes nothing.
    auto intruder = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("intruder"));
    auto call = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                               QString::fromLatin1(kwin::kReceiverPath),
                                               QString::fromLatin1(kwin::kReceiverInterface),
                                               QStringLiteral("WindowActivated"));
    call << QStringLiteral("evil") << QStringLiteral("evil") << QString() << QStringLiteral("x")
         << QStringLiteral("1");
    const auto refused = intruder.call(call, QDBus::BlockWithGui, 5000);
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    kelvra::testing::pumpFor(50);
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(source.frontmostApplication(), std::nullopt);
    QDBusConnection::disconnectFromBus(intruder.name());

    // KWin restarts: the new instance gets the script again.
    kwin.reset();
    auto restarted = std::make_unique<FakeKWinScripting>(QStringLiteral("fake-kwin-2"));
    ASSERT_TRUE(waitUntil([&] { return restarted->calls().size() >= 3; }));
    EXPECT_EQ(restarted->calls(), kLoadSequence);
    kwin = std::move(restarted);
  }
  // Leaving unloads the script and removes its file.
  EXPECT_EQ(kwin->calls().last(), QStringLiteral("unloadScript kelvra-front-window"));
  EXPECT_FALSE(std::filesystem::exists(scriptFile));
}

}  // namespace
}  // namespace kelvra::platform

#include "kwin_front_window_source_test.moc"
