#include "export_automation/service/desktop_user_notification_center.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QTest>
#include <gtest/gtest.h>
#include <unicode/gregocal.h>

#include "platform/notifications/fake/fake_desktop_notifier.h"
#include "platform/notifications/linux/freedesktop_notifier.h"
#include "platform/testing/dbus_mock_process.h"

namespace kelvra {
namespace {

using namespace std::chrono;
using namespace ExportAutomationKit;
using platform::FakeDesktopNotifier;

const icu::Calendar& utc() {
  static const auto* calendar = [] {
    UErrorCode status = U_ZERO_ERROR;
    return new icu::GregorianCalendar(icu::TimeZone::createTimeZone("UTC"), status);
  }();
  return *calendar;
}

AutomationNotificationRequest notificationRequest(const std::string& identifier,
                                                  std::optional<double> delay = std::nullopt) {
  return {identifier, {"Export waiting", "Open kelvra to finish it", std::nullopt, "pending", "pending", {{"k", "v"}}},
          delay};
}

struct Recorder {
  std::vector<std::pair<std::string, nlohmann::json>> opened;
  std::vector<std::pair<std::string, unsigned>> closed;
  std::vector<std::string> failed;
  DesktopUserNotificationCenter::Callbacks callbacks() {
    return {[this](const std::string& id, const nlohmann::json& info) { opened.emplace_back(id, info); },
            [this](const std::string& id, unsigned reason) { closed.emplace_back(id, reason); },
            [this](const std::string& id, const std::string&) { failed.push_back(id); }};
  }
};

// The server keeps no schedule: delays, replacement and withdrawal are this
// object's, and only its own notifications' answers come back.
TEST(DesktopUserNotificationCenterTest, DelaysRemovalsAndAnswers) {
  FakeDesktopNotifier notifier;
  Recorder recorder;
  DesktopUserNotificationCenter center(notifier, QStringLiteral("Open"), recorder.callbacks());

  center.add(notificationRequest("a", 0.05));
  center.add(notificationRequest("a", 0.05));  // replaces the one waiting
  center.add(notificationRequest("b", 0.05));
  EXPECT_EQ(center.pendingCount(), 2u);
  center.removePendingRequests({"b"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return center.shownCount() == 1; }, 2000));
  QTest::qWait(100);
  ASSERT_EQ(notifier.shown.size(), 1u);
  const auto& shown = notifier.shown[0].notification;
  EXPECT_EQ(shown.summary, QStringLiteral("Export waiting"));
  EXPECT_EQ(shown.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
  EXPECT_EQ(shown.hints.value(QStringLiteral("category")).toString(), QStringLiteral("pending"));
  EXPECT_TRUE(shown.hints.value(QStringLiteral("suppress-sound")).toBool());

  // A delivered notification stays when the same request comes again.
  center.add(notificationRequest("a"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return center.shownCount() == 2; }, 2000));

  Q_EMIT notifier.actionInvoked(1, QStringLiteral("other"));
  Q_EMIT notifier.actionInvoked(99, QStringLiteral("default"));
  EXPECT_TRUE(recorder.opened.empty());
  Q_EMIT notifier.actionInvoked(2, QStringLiteral("default"));
  ASSERT_EQ(recorder.opened.size(), 1u);
  EXPECT_EQ(recorder.opened[0].first, "a");
  EXPECT_EQ(recorder.opened[0].second, nlohmann::json({{"k", "v"}}));

  Q_EMIT notifier.notificationClosed(2, 2);
  EXPECT_EQ(recorder.closed, (std::vector<std::pair<std::string, unsigned>>{{"a", 2}}));
  Q_EMIT notifier.actionInvoked(2, QStringLiteral("default"));
  EXPECT_EQ(recorder.opened.size(), 1u);

  center.removeDeliveredNotifications({"a"});
  EXPECT_EQ(notifier.closed, (std::vector<quint32>{1}));
  EXPECT_EQ(center.shownCount(), 0u);

  // Withdrawn while the server was still taking it: closed once it is there.
  center.add(notificationRequest("c"));
  center.removeDeliveredNotifications({"c"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.closed.size() == 2; }, 2000));
  EXPECT_EQ(notifier.closed.back(), 3u);
  EXPECT_EQ(center.shownCount(), 0u);

  notifier.failWith = QStringLiteral("refused");
  center.add(notificationRequest("d"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.failed.empty(); }, 2000));
  EXPECT_EQ(recorder.failed, (std::vector<std::string>{"d"}));

  notifier.available = false;
  EXPECT_THROW(center.add(notificationRequest("e")), DesktopNotificationUnavailable);
}

// The whole road on a private bus: the scheduler's notification reaches the
// notification server with its action, the click comes back and routes to
// the pending export, and cancelling withdraws it.
TEST(DesktopUserNotificationCenterTest, PendingExportRoundTripThroughTheNotificationServer) {
  const QString path = QStringLiteral("/org/freedesktop/Notifications");
  platform::testing::DbusMockProcess server(QStringLiteral("org.freedesktop.Notifications"),
                                            {QStringLiteral("--template"), QStringLiteral("notification_daemon")});
  ASSERT_TRUE(server.isRunning()) << server.errorText().toStdString();

  platform::FreedesktopNotifier notifier(QDBusConnection::sessionBus(), QStringLiteral("kelvra"));
  Recorder recorder;
  auto center = std::make_shared<DesktopUserNotificationCenter>(notifier, QStringLiteral("Open"), recorder.callbacks());
  const AutomationPendingExportNotificationConfiguration configuration(
      {"kelvra.pending."}, "pending-export", "type", "requestID", "source", "reason", "pending-exports");
  const AutomationDate now = sys_days{2024y / 5 / 5} + 12h;
  AutomationUserNotificationPendingExportScheduler scheduler(
      center, configuration, 3600, [now] { return now; },
      AutomationPendingExportNotificationContentConfiguration{"Export waiting", "Data <unavailable> & kept", std::nullopt});
  const AutomationPendingExportRequest request(*AutomationUUID::parse("ABCDEF00-0000-4000-8000-0000000000AA"), {},
                                               AutomationPendingExportSource::shortcut,
                                               AutomationPendingExportReason::noData, std::nullopt, now, {},
                                               std::nullopt, utc());

  scheduler.schedule(request);
  ASSERT_TRUE(QTest::qWaitFor([&] { return center->shownCount() == 1; }, 5000));
  const auto calls = server.methodCalls(path, QStringLiteral("Notify"));
  ASSERT_EQ(calls.size(), 1);
  const auto& notify = calls[0];
  EXPECT_EQ(notify.value(0).toString(), QStringLiteral("kelvra"));
  EXPECT_EQ(notify.value(3).toString(), QStringLiteral("Export waiting"));
  // Servers may read the body as markup; it is shown as the text it is.
  EXPECT_EQ(notify.value(4).toString(), QStringLiteral("Data &lt;unavailable&gt; &amp; kept"));
  EXPECT_EQ(notify.value(5).toStringList(), (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));

  ASSERT_TRUE(server.emitSignal(path, QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"),
                                QStringLiteral("us"), {quint32(1), QStringLiteral("default")}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.opened.empty(); }, 5000));
  const AutomationPendingExportNotificationTapRouter router{configuration, [](const std::string&) { return false; }};
  const auto route = router.route(recorder.opened[0].first, recorder.opened[0].second);
  ASSERT_TRUE(route);
  EXPECT_EQ(route->payload, AutomationPendingExportNotificationPayload::fromRequest(request));

  scheduler.cancel(request.id());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return server.methodCalls(path, QStringLiteral("CloseNotification")).size() == 1; }, 5000));
  EXPECT_EQ(center->shownCount(), 0u);
}

// The body is escaped only for a server that reads it as markup; one that
// shows plain text gets the text as it is.
TEST(DesktopUserNotificationCenterTest, TheBodyIsEscapedOnlyForAServerThatReadsMarkup) {
  struct Case {
    const char* capabilities;
    QString body;
  };
  for (const Case& c : {Case{"body actions", QStringLiteral("Data <unavailable> & kept")},
                        Case{"body body-markup actions", QStringLiteral("Data &lt;unavailable&gt; &amp; kept")}}) {
    const QString path = QStringLiteral("/org/freedesktop/Notifications");
    platform::testing::DbusMockProcess server(
        QStringLiteral("org.freedesktop.Notifications"),
        {QStringLiteral("--template"), QStringLiteral("notification_daemon"), QStringLiteral("--parameters"),
         QStringLiteral(R"({"capabilities": "%1"})").arg(QLatin1String(c.capabilities))});
    ASSERT_TRUE(server.isRunning()) << server.errorText().toStdString();
    platform::FreedesktopNotifier notifier(QDBusConnection::sessionBus(), QStringLiteral("kelvra"));
    int answered = 0;
    for (int i = 1; i <= 2; ++i) {  // the second one goes out on the kept answer
      notifier.notify({QStringLiteral("Export waiting"), QStringLiteral("Data <unavailable> & kept"), {}, {}, -1},
                      [&](quint32 id, const QString&) { answered += id != 0 ? 1 : 0; });
      ASSERT_TRUE(QTest::qWaitFor([&] { return answered == i; }, 5000)) << c.capabilities;
    }
    const auto calls = server.methodCalls(path, QStringLiteral("Notify"));
    ASSERT_EQ(calls.size(), 2) << c.capabilities;
    for (const auto& call : calls) EXPECT_EQ(call.value(4).toString(), c.body) << c.capabilities;
    EXPECT_EQ(server.methodCalls(path, QStringLiteral("GetCapabilities")).size(), 1) << c.capabilities;
  }
}

}  // namespace
}  // namespace kelvra
