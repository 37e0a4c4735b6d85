#include "platform/secure_input/linux/atspi_secure_input_source.h"

#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/testing/dbus_mock_process.h"

namespace kelvra::platform {
namespace {

using testing::DbusMockProcess;

TEST(AtspiSecureInputSource, FailsClosedWithoutAnAccessibilityBus) {
  AtspiSecureInputSource source(QDBusConnection(QStringLiteral("not-connected")));
  EXPECT_FALSE(source.isConnected());
  EXPECT_EQ(source.detection(), SecureInputDetection::unavailable);
  EXPECT_TRUE(source.isSecureInputActive());
}

TEST(AtspiSecureInputSource, FollowsTheRoleOfTheFocusedObject) {
  // The accessibility bus is the test's own session bus; one mock answers
  // GetAddress, another plays an application with two accessibles.
  const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  DbusMockProcess launcher(QStringLiteral("org.a11y.Bus"),
                           {QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus")});
  ASSERT_TRUE(launcher.isRunning()) << launcher.errorText().toStdString();
  ASSERT_TRUE(launcher.callMock(QStringLiteral("/org/a11y/bus"), QStringLiteral("AddMethod"),
                                {QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"), QString(),
                                 QStringLiteral("s"), QStringLiteral("ret = '%1'").arg(address)}));

  const QString app = QStringLiteral("org.example.App");
  const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
  const QString password = QStringLiteral("/org/a11y/atspi/accessible/password");
  const QString entry = QStringLiteral("/org/a11y/atspi/accessible/entry");
  DbusMockProcess application(app, {app, QStringLiteral("/"), QStringLiteral("org.example.App")});
  ASSERT_TRUE(application.isRunning()) << application.errorText().toStdString();
  for (const auto& [path, role] : {std::pair{password, 40u}, std::pair{entry, 61u}}) {
    ASSERT_TRUE(application.callMock(
        QStringLiteral("/"), QStringLiteral("AddObject"),
        {path, accessible, QVariantMap{},
         QVariant::fromValue(QList<QVariant>{})}))
        << application.errorText().toStdString();
    ASSERT_TRUE(application.callMock(path, QStringLiteral("AddMethod"),
                                     {accessible, QStringLiteral("GetRole"), QString(), QStringLiteral("u"),
                                      QStringLiteral("ret = dbus.UInt32(%1)").arg(role)}));
  }

  AtspiSecureInputSource source(QDBusConnection::sessionBus());
  ASSERT_TRUE(source.isConnected());
  EXPECT_EQ(source.detection(), SecureInputDetection::available);
  EXPECT_TRUE(source.isSecureInputActive()) << "nothing is known before the first focus change";
  QSignalSpy classified(&source, &AtspiSecureInputSource::focusClassified);

  auto focus = [&](const QString& path) {
    return application.emitSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"),
                                  QStringLiteral("StateChanged"), QStringLiteral("siiva{sv}"),
                                  {QStringLiteral("focused"), 1, 0, 0,
                                   QVariantMap{}});
  };
  ASSERT_TRUE(focus(entry)) << application.errorText().toStdString();
  ASSERT_TRUE(classified.wait(5000));
  EXPECT_FALSE(source.isSecureInputActive());

  ASSERT_TRUE(focus(password));
  ASSERT_TRUE(classified.wait(5000));
  EXPECT_TRUE(source.isSecureInputActive());

  ASSERT_TRUE(focus(entry));
  ASSERT_TRUE(classified.wait(5000));
  EXPECT_FALSE(source.isSecureInputActive());

  // An object that cannot answer: fail closed.
  ASSERT_TRUE(focus(QStringLiteral("/")));
  ASSERT_TRUE(classified.wait(5000));
  EXPECT_TRUE(source.isSecureInputActive());
}

}  // namespace
}  // namespace kelvra::platform

namespace kelvra::platform {
namespace {

// The real accessibility stack of the test's private session: the AT-SPI bus
// is started on demand, and a Qt application announces its focus changes.
TEST(AtspiSecureInputSource, FollowsARealApplicationsPasswordField) {
  AtspiSecureInputSource source(QDBusConnection::sessionBus());
  if (!source.isConnected()) GTEST_SKIP() << "no AT-SPI bus on this machine";
  QSignalSpy classified(&source, &AtspiSecureInputSource::focusClassified);

  QProcess app;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  app.setProcessEnvironment(environment);
  app.start(QStringLiteral(KELVRA_ATSPI_FOCUS_APP), {});
  ASSERT_TRUE(app.waitForStarted(5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return app.canReadLine(); }, 30000));
  ASSERT_EQ(app.readLine().trimmed(), "ready");

  auto send = [&](const char* field) {
    app.write(field);
    app.write("\n");
  };
  // The bridge may drop an event while the application is still starting
  // (more so on a loaded machine); move away and back until it is seen.
  auto focus = [&](const char* field, bool expectSecure) {
    const char* other = expectSecure ? "plain" : "password";
    for (int attempt = 0; attempt < 5; ++attempt) {
      send(field);
      if (QTest::qWaitFor(
              [&] { return !classified.isEmpty() && classified.last().at(0).toBool() == expectSecure; }, 3000)) {
        return true;
      }
      send(other);
      QTest::qWait(200);
    }
    return false;
  };
  // The plain field may already hold the focus from the window's activation,
  // so the first move goes to the password field.
  EXPECT_TRUE(focus("password", true));
  EXPECT_TRUE(source.isSecureInputActive());
  EXPECT_TRUE(focus("plain", false));
  EXPECT_FALSE(source.isSecureInputActive());
  EXPECT_TRUE(focus("password", true));
  EXPECT_TRUE(source.isSecureInputActive());

  app.closeWriteChannel();
  if (!app.waitForFinished(5000)) app.kill();
}

}  // namespace
}  // namespace kelvra::platform
