#include "platform/front_window/linux/kwin_front_window_source.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include "platform/app_registry/app_registry.h"
#include "platform/testing/fake_kwin.h"
#include "tests/support/event_waits.h"
#include "tests/support/temp_dir.h"

namespace kelvra::platform {
namespace {

using kelvra::testing::waitUntil;

using platform::testing::FakeKWin;

// What the loaded script does on an activation: calls the receiver it names.
QDBusMessage reportWindow(FakeKWin& kwin, const QStringList& arguments) {
  const auto match = QRegularExpression(QStringLiteral("var receiver = \"([^\"]*)\"")).match(kwin.lastScript());
  auto call = QDBusMessage::createMethodCall(match.captured(1), QString::fromLatin1(kwin::kReceiverPath),
                                             QString::fromLatin1(kwin::kReceiverInterface),
                                             QStringLiteral("WindowActivated"));
  for (const auto& argument : arguments) call << argument;
  return kwin.bus().call(call, QDBus::BlockWithGui, 5000);
}

const QStringList kLoadSequence = {QStringLiteral("unloadScript kelvra-front-window"),
                                   QStringLiteral("loadScript kelvra-front-window"), QStringLiteral("start")};

TEST(KWinFrontWindowSource, LoadsItsScriptAndFollowsKWinsReports) {
  kelvra::testing::TempDir dir;
  FakeAppRegistry apps({{"org.kde.dolphin", "Dolphin", "", {}, "", "dolphin"},
                        {"firefox-esr", "Firefox ESR", "", {}, "Firefox-esr", ""}});
  auto kwin = std::make_unique<FakeKWin>(QStringLiteral("fake-kwin"));
  std::filesystem::path scriptFile;
  {
    KWinFrontWindowSource source(apps, QDBusConnection::sessionBus(), dir / "kelvra");
    ASSERT_TRUE(source.isAvailable());
    std::vector<FrontApplicationId> seen;
    source.setActivationListener([&](const FrontApplicationId& id) { seen.push_back(id); });
    ASSERT_TRUE(waitUntil([&] { return source.isScriptLoaded(); }));
    // The start call follows the load without waiting for its answer.
    (void)waitUntil([&] { return kwin->calls().size() >= kLoadSequence.size(); });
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
      const auto reply = reportWindow(*kwin, c.report);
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
    auto restarted = std::make_unique<FakeKWin>(QStringLiteral("fake-kwin-2"));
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

