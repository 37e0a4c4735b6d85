#include "platform/session/linux/logind_session_event_source.h"

#include <QDBusMessage>
#include <QTest>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "base/log.h"
#include "platform/testing/dbus_mock_process.h"

namespace kelvra::platform {
namespace {

using testing::DbusMockProcess;

const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");

class LogindSessionEventSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogSinkForTesting([this](LogLevel, const std::string& line) {
      std::lock_guard lock(m_mutex);
      lines.push_back(line);
    });
  }
  void TearDown() override { setLogSinkForTesting({}); }

  bool waitForEvents(size_t count) {
    return QTest::qWaitFor([&] { return events.size() >= count; }, 5000);
  }

  std::vector<SessionStateChange> events;
  std::vector<std::string> lines;
  std::mutex m_mutex;
};

TEST_F(LogindSessionEventSourceTest, SleepLockAndUserSwitchFromLogind) {
  DbusMockProcess logind(QStringLiteral("org.freedesktop.login1"), {QStringLiteral("-t"), QStringLiteral("logind")});
  ASSERT_TRUE(logind.isRunning()) << logind.errorText().toStdString();
  ASSERT_TRUE(logind.callMock(kManagerPath, QStringLiteral("AddSession"),
                              {QStringLiteral("c1"), QStringLiteral("seat0"), 1000u, QStringLiteral("tester"), true}))
      << logind.errorText().toStdString();

  auto bus = QDBusConnection::sessionBus();
  LogindSessionEventSource source(bus, bus, QStringLiteral("c1"));
  EXPECT_EQ(source.sessionPath(), QStringLiteral("/org/freedesktop/login1/session/c1"));
  EXPECT_TRUE(source.isWatchingLogind());
  EXPECT_TRUE(source.isWatchingSession());
  source.setListener([this](SessionStateChange change) { events.push_back(change); });

  const QString sessionPath = source.sessionPath();
  auto setProperty = [&](const char* name, bool value) {
    return logind.callMock(sessionPath, QStringLiteral("UpdateProperties"),
                           {kSession, QVariantMap{{QString::fromLatin1(name), value}}});
  };
  EXPECT_EQ(source.currentPauseReasons(), PauseReasons{});
  ASSERT_TRUE(setProperty("LockedHint", true));
  ASSERT_TRUE(setProperty("Active", false));
  EXPECT_EQ(source.currentPauseReasons(),
            (PauseReasons{PauseReason::locked, PauseReason::inactive}));
  ASSERT_TRUE(setProperty("LockedHint", false));
  ASSERT_TRUE(setProperty("Active", true));
  ASSERT_TRUE(waitForEvents(6));  // the changes above, reported as they came
  events.clear();

  using R = PauseReason;
  ASSERT_TRUE(logind.emitSignal(kManagerPath, kManager, QStringLiteral("PrepareForSleep"),
                                QStringLiteral("b"), {true}));
  ASSERT_TRUE(logind.emitSignal(kManagerPath, kManager, QStringLiteral("PrepareForSleep"),
                                QStringLiteral("b"), {false}));
  ASSERT_TRUE(logind.emitSignal(sessionPath, kSession, QStringLiteral("Lock"), QString(), {}));
  ASSERT_TRUE(logind.emitSignal(sessionPath, kSession, QStringLiteral("Unlock"), QString(), {}));
  ASSERT_TRUE(setProperty("Active", false));
  ASSERT_TRUE(setProperty("Active", true));
  ASSERT_TRUE(setProperty("LockedHint", true));
  ASSERT_TRUE(setProperty("IdleHint", true));  // not a reason to pause
  ASSERT_TRUE(setProperty("LockedHint", false));
  const std::vector<SessionStateChange> expected = {
      {R::asleep, true},         {R::asleep, false},       {R::lockRequested, true},
      {R::lockRequested, false}, {R::locked, false},       {R::inactive, true},
      {R::inactive, false},      {R::locked, true},        {R::lockRequested, false},
      {R::locked, false},        {R::lockRequested, false}};
  ASSERT_TRUE(waitForEvents(expected.size()));
  QTest::qWait(100);
  EXPECT_EQ(events, expected);
  std::lock_guard lock(m_mutex);
  int logged = 0;
  for (const auto& line : lines) {
    if (line.find("[SessionEvents] asleep holds (logind PrepareForSleep from :") == 0) ++logged;
  }
  EXPECT_EQ(logged, 1);
}

TEST_F(LogindSessionEventSourceTest, IgnoresLookAlikeSignalsFromOtherSenders) {
  DbusMockProcess logind(QStringLiteral("org.freedesktop.login1"), {QStringLiteral("-t"), QStringLiteral("logind")});
  ASSERT_TRUE(logind.isRunning()) << logind.errorText().toStdString();
  DbusMockProcess saver(QStringLiteral("org.freedesktop.ScreenSaver"),
                        {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                         QStringLiteral("org.freedesktop.ScreenSaver")});
  ASSERT_TRUE(saver.isRunning()) << saver.errorText().toStdString();

  auto bus = QDBusConnection::sessionBus();
  LogindSessionEventSource source(bus, bus, QStringLiteral("absent"));
  EXPECT_TRUE(source.isWatchingScreenSaver());
  source.setListener([this](SessionStateChange change) { events.push_back(change); });

  auto impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
  ASSERT_TRUE(impostor.isConnected());
  auto fake = QDBusMessage::createSignal(kManagerPath, kManager, QStringLiteral("PrepareForSleep"));
  fake << true;
  ASSERT_TRUE(impostor.send(fake));
  auto fakeSaver = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                              QStringLiteral("org.freedesktop.ScreenSaver"),
                                              QStringLiteral("ActiveChanged"));
  fakeSaver << true;
  ASSERT_TRUE(impostor.send(fakeSaver));
  QTest::qWait(300);

  ASSERT_TRUE(saver.emitSignal(QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
                               QStringLiteral("ActiveChanged"), QStringLiteral("b"), {true}));
  ASSERT_TRUE(waitForEvents(1));
  QTest::qWait(200);
  EXPECT_EQ(events, (std::vector<SessionStateChange>{{PauseReason::screenSaver, true}}));
  // The screen saver's own answer at start.
  ASSERT_TRUE(
      saver.callMock(QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("AddMethod"),
                     {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetActive"),
                      QString(), QStringLiteral("b"), QStringLiteral("ret = True")}));
  EXPECT_EQ(source.currentPauseReasons(), PauseReasons{PauseReason::screenSaver});
  QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
}

}  // namespace
}  // namespace kelvra::platform
