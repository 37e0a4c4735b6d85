#include "platform/secure_input/linux/atspi_secure_input_source.h"

#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/testing/dbus_mock_process.h"
#include "platform/testing/stalled_service_bus.h"

namespace kelvra::platform {
namespace {

using testing::DbusMockProcess;

// Starts the source and waits for its first answer from the desktop.
bool startAndWait(AtspiSecureInputSource& source) {
  source.start();
  return QTest::qWaitFor([&] { return source.detection() != SecureInputDetection::notChecked; }, 10000);
}

// The accessibility bus of these tests is the test's own session bus: one
// mock plays the bus launcher (GetAddress and the desktop's accessibility
// switch, org.a11y.Status), another an application with a plain entry and a
// password field.
class AtspiMockSession : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    launcher = std::make_unique<DbusMockProcess>(
        QStringLiteral("org.a11y.Bus"),
        QStringList{QStringLiteral("org.a11y.Bus"), kLauncherPath, QStringLiteral("org.a11y.Bus")});
    ASSERT_TRUE(launcher->isRunning()) << launcher->errorText().toStdString();
    ASSERT_TRUE(launcher->callMock(kLauncherPath, QStringLiteral("AddMethod"),
                                   {QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"), QString(),
                                    QStringLiteral("s"), QStringLiteral("ret = '%1'").arg(address)}));

    application = std::make_unique<DbusMockProcess>(kApp, QStringList{kApp, QStringLiteral("/"), kApp});
    ASSERT_TRUE(application->isRunning()) << application->errorText().toStdString();
    for (const auto& [path, role] : {std::pair{kPassword, 40u}, std::pair{kEntry, 61u}}) {
      ASSERT_TRUE(application->callMock(QStringLiteral("/"), QStringLiteral("AddObject"),
                                        {path, kAccessible, QVariantMap{}, QVariant::fromValue(QList<QVariant>{})}))
          << application->errorText().toStdString();
      ASSERT_TRUE(application->callMock(path, QStringLiteral("AddMethod"),
                                        {kAccessible, QStringLiteral("GetRole"), QString(), QStringLiteral("u"),
                                         QStringLiteral("ret = dbus.UInt32(%1)").arg(role)}));
    }
    applicationProcess = static_cast<std::int32_t>(
        QDBusConnection::sessionBus().interface()->servicePid(kApp).value());
    ASSERT_GT(applicationProcess, 0);
  }

  // The desktop's switch, as the launcher publishes it; nothing for a
  // launcher that has no status.
  void addStatus(bool isEnabled, bool screenReaderEnabled) {
    ASSERT_TRUE(launcher->callMock(kLauncherPath, QStringLiteral("AddProperties"),
                                   {QStringLiteral("org.a11y.Status"),
                                    QVariantMap{{QStringLiteral("IsEnabled"), isEnabled},
                                                {QStringLiteral("ScreenReaderEnabled"), screenReaderEnabled}}}))
        << launcher->errorText().toStdString();
  }
  bool switchAccessibility(bool on) {
    return launcher->callMock(kLauncherPath, QStringLiteral("UpdateProperties"),
                              {QStringLiteral("org.a11y.Status"), QVariantMap{{QStringLiteral("IsEnabled"), on}}});
  }
  bool focus(const QString& path) {
    return application->emitSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"),
                                   QStringLiteral("StateChanged"), QStringLiteral("siiva{sv}"),
                                   {QStringLiteral("focused"), 1, 0, 0, QVariantMap{}});
  }

  static inline const QString kLauncherPath = QStringLiteral("/org/a11y/bus");
  static inline const QString kApp = QStringLiteral("org.example.App");
  static inline const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
  static inline const QString kPassword = QStringLiteral("/org/a11y/atspi/accessible/password");
  static inline const QString kEntry = QStringLiteral("/org/a11y/atspi/accessible/entry");

  std::unique_ptr<DbusMockProcess> launcher;
  std::unique_ptr<DbusMockProcess> application;
  std::int32_t applicationProcess = 0;
};

TEST_F(AtspiMockSession, SaysWhyPasswordFieldsCannotBeToldApartBeforeAnyFocusIsReported) {
  struct Case {
    std::optional<std::pair<bool, bool>> status;  // IsEnabled, ScreenReaderEnabled; none: no status
    SecureInputDetection expected;
  };
  // One launcher answers every case: its status is added once, then switched.
  const Case cases[] = {
      {std::nullopt, SecureInputDetection::accessibilityOff},
      {std::pair{false, false}, SecureInputDetection::accessibilityOff},
      {std::pair{true, false}, SecureInputDetection::noFocusReported},
      {std::pair{false, true}, SecureInputDetection::noFocusReported},
  };
  bool added = false;
  for (const auto& c : cases) {
    if (c.status) {
      if (!added) {
        addStatus(c.status->first, c.status->second);
        added = true;
      } else {
        ASSERT_TRUE(launcher->callMock(kLauncherPath, QStringLiteral("UpdateProperties"),
                                       {QStringLiteral("org.a11y.Status"),
                                        QVariantMap{{QStringLiteral("IsEnabled"), c.status->first},
                                                    {QStringLiteral("ScreenReaderEnabled"), c.status->second}}}));
      }
    }
    AtspiSecureInputSource source(QDBusConnection::sessionBus());
    ASSERT_TRUE(startAndWait(source));
    ASSERT_TRUE(source.isConnected());
    EXPECT_EQ(source.detection(), c.expected) << (c.status ? c.status->first : -1) << " "
                                              << (c.status ? c.status->second : -1);
    EXPECT_TRUE(source.isSecureInputActive(applicationProcess)) << "nothing is known before the first focus";
  }
}

TEST_F(AtspiMockSession, FollowsTheRoleOfTheFocusedObjectInTheProcessThatReportedIt) {
  addStatus(false, false);
  AtspiSecureInputSource source(QDBusConnection::sessionBus());
  int detectionChanges = 0;
  const auto listener = source.addDetectionListener([&] { ++detectionChanges; });
  ASSERT_TRUE(startAndWait(source));
  ASSERT_TRUE(source.isConnected());
  ASSERT_EQ(source.detection(), SecureInputDetection::accessibilityOff);
  ASSERT_TRUE(QTest::qWaitFor([&] { return detectionChanges == 1; }, 5000)) << "told on the main thread";
  detectionChanges = 0;
  QSignalSpy classified(&source, &AtspiSecureInputSource::focusClassified);

  // The desktop turns accessibility on while Kelvra runs.
  ASSERT_TRUE(switchAccessibility(true)) << launcher->errorText().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return source.detection() == SecureInputDetection::noFocusReported; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return detectionChanges == 1; }, 5000));

  ASSERT_TRUE(focus(kEntry)) << application->errorText().toStdString();
  ASSERT_TRUE(classified.wait(5000));
  EXPECT_EQ(source.detection(), SecureInputDetection::available);
  EXPECT_EQ(detectionChanges, 2);
  EXPECT_FALSE(source.isSecureInputActive(applicationProcess));
  // Typing into any other window: that application said nothing of its
  // focus, which may be on a password field.
  EXPECT_TRUE(source.isSecureInputActive(applicationProcess + 1));
  EXPECT_TRUE(source.isSecureInputActive(std::nullopt));

  ASSERT_TRUE(focus(kPassword));
  ASSERT_TRUE(classified.wait(5000));
  EXPECT_TRUE(source.isSecureInputActive(applicationProcess));

  ASSERT_TRUE(focus(kEntry));
  ASSERT_TRUE(classified.wait(5000));
  EXPECT_FALSE(source.isSecureInputActive(applicationProcess));

  // An object that cannot answer: fail closed.
  ASSERT_TRUE(focus(QStringLiteral("/")));
  ASSERT_TRUE(classified.wait(5000));
  EXPECT_TRUE(source.isSecureInputActive(applicationProcess));

  ASSERT_TRUE(focus(kEntry));
  ASSERT_TRUE(classified.wait(5000));
  ASSERT_FALSE(source.isSecureInputActive(applicationProcess));
  // Switched off again: toolkits that gate their bridge fall silent, so the
  // focus they reported is forgotten.
  ASSERT_TRUE(switchAccessibility(false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return source.detection() == SecureInputDetection::accessibilityOff; }, 5000));
  EXPECT_TRUE(source.isSecureInputActive(applicationProcess));
  EXPECT_TRUE(QTest::qWaitFor([&] { return detectionChanges == 3; }, 5000));
  source.removeDetectionListener(listener);
}

// The main thread is busy (a chart being laid out, a long query's result):
// a focus report is numbered and classified all the same, so typing that
// follows waits for the field's answer rather than for the main thread.
TEST_F(AtspiMockSession, ClassifiesTheFocusWhileTheMainThreadIsBusy) {
  addStatus(true, false);
  AtspiSecureInputSource source(QDBusConnection::sessionBus());
  ASSERT_TRUE(startAndWait(source));
  const auto& reports = source.focusReports();
  // Waits without running the main thread's event loop.
  auto classifiedWithoutTheMainLoop = [&](std::uint64_t received) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      const auto counts = reports.counts();
      if (counts.received == received && counts.unclassified == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };
  ASSERT_TRUE(focus(kEntry)) << application->errorText().toStdString();
  ASSERT_TRUE(classifiedWithoutTheMainLoop(1));
  EXPECT_FALSE(source.isSecureInputActive(applicationProcess));
  ASSERT_TRUE(focus(kPassword));
  ASSERT_TRUE(classifiedWithoutTheMainLoop(2));
  EXPECT_TRUE(source.isSecureInputActive(applicationProcess));
  EXPECT_FALSE(reports.isSafeSince(0, applicationProcess)) << "a password field was focused since";
}

}  // namespace
}  // namespace kelvra::platform

namespace kelvra::platform {
namespace {

TEST(AtspiSecureInputSource, FailsClosedWithoutAnAccessibilityBus) {
  AtspiSecureInputSource source(QDBusConnection(QStringLiteral("not-connected")));
  EXPECT_EQ(source.detection(), SecureInputDetection::notChecked);
  ASSERT_TRUE(startAndWait(source));
  EXPECT_FALSE(source.isConnected());
  EXPECT_EQ(source.detection(), SecureInputDetection::noAccessibilityBus);
  EXPECT_TRUE(source.isSecureInputActive(1234));
}

// A launcher installed as D-Bus-activatable that never starts: nothing is
// asked before start(), and start() waits for no answer; until one comes
// every field counts as a password field.
TEST(AtspiSecureInputSource, NeverWaitsForALauncherThatDoesNotStart) {
  testing::StalledServiceBus bus(QStringLiteral("org.a11y.Bus"));
  ASSERT_TRUE(bus.isRunning()) << bus.errorText().toStdString();
  auto connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("stalled-a11y"));
  ASSERT_TRUE(connection.isConnected());
  {
    AtspiSecureInputSource source(connection);
    QTest::qWait(200);
    EXPECT_FALSE(bus.serviceLaunched()) << "asked before start()";
    source.start();
    EXPECT_EQ(source.detection(), SecureInputDetection::notChecked);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bus.serviceLaunched(); }, 5000));
    EXPECT_EQ(source.detection(), SecureInputDetection::notChecked);
    EXPECT_TRUE(source.isSecureInputActive(1234));
  }  // and going away does not wait for it either
  QDBusConnection::disconnectFromBus(connection.name());
}

// The form of testing/atspi_focus_app.cpp, a Qt application that announces
// its focus changes on the real accessibility bus of the test's session.
class FocusForm {
 public:
  explicit FocusForm(AtspiSecureInputSource& source) : m_classified(&source, &AtspiSecureInputSource::focusClassified) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    m_app.setProcessEnvironment(environment);
    m_app.start(QStringLiteral(KELVRA_ATSPI_FOCUS_APP), {});
  }
  ~FocusForm() {
    m_app.closeWriteChannel();
    if (!m_app.waitForFinished(5000)) m_app.kill();
  }
  bool ready() {
    return m_app.waitForStarted(5000) && QTest::qWaitFor([&] { return m_app.canReadLine(); }, 30000) &&
           m_app.readLine().trimmed() == "ready";
  }
  std::int32_t process() const { return static_cast<std::int32_t>(m_app.processId()); }
  void send(const QByteArray& command) { m_app.write(command + "\n"); }
  // The bridge may drop an event while the application is still starting
  // (more so on a loaded machine); move away and back until it is seen.
  bool focus(const char* field, bool expectSecure) {
    const char* other = expectSecure ? "plain" : "password";
    for (int attempt = 0; attempt < 5; ++attempt) {
      m_classified.clear();
      send(field);
      if (QTest::qWaitFor(
              [&] { return !m_classified.isEmpty() && m_classified.last().at(0).toBool() == expectSecure; }, 3000)) {
        return true;
      }
      send(other);
      QTest::qWait(200);
    }
    return false;
  }

 private:
  QProcess m_app;
  QSignalSpy m_classified;
};

// The real accessibility stack of the test's private session: the AT-SPI bus
// is started on demand, and a Qt application announces its focus changes.
// After the mocks' tests: the real launcher keeps the name once started.
TEST(AtspiSecureInputSource, FollowsARealApplicationsPasswordField) {
  AtspiSecureInputSource source(QDBusConnection::sessionBus());
  startAndWait(source);
  if (!source.isConnected()) GTEST_SKIP() << "no AT-SPI bus on this machine";
  // A fresh home leaves the desktop's accessibility switch off; the
  // application below reports its focus all the same.
  EXPECT_EQ(source.detection(), SecureInputDetection::accessibilityOff);

  FocusForm form(source);
  ASSERT_TRUE(form.ready());
  const std::int32_t process = form.process();
  // The plain field may already hold the focus from the window's activation,
  // so the first move goes to the password field.
  EXPECT_TRUE(form.focus("password", true));
  EXPECT_TRUE(source.isSecureInputActive(process));
  EXPECT_EQ(source.detection(), SecureInputDetection::available);
  EXPECT_TRUE(form.focus("plain", false));
  EXPECT_FALSE(source.isSecureInputActive(process));
  EXPECT_TRUE(source.isSecureInputActive(process + 1)) << "another application reported nothing";
  EXPECT_TRUE(form.focus("password", true));
  EXPECT_TRUE(source.isSecureInputActive(process));
}

// After something that may have moved the focus, the application answers
// where it went by showing, in the field it reported last, a character typed
// since: once for each question, and never with text nobody typed.
TEST(AtspiSecureInputSource, ARealApplicationAnswersWhereTheFocusWentByShowingWhatIsTyped) {
  AtspiSecureInputSource source(QDBusConnection::sessionBus());
  startAndWait(source);
  if (!source.isConnected()) GTEST_SKIP() << "no AT-SPI bus on this machine";
  FocusForm form(source);
  ASSERT_TRUE(form.ready());
  const std::int32_t process = form.process();
  ASSERT_TRUE(form.focus("editor", false));
  QSignalSpy answered(&source, &AtspiSecureInputSource::focusAnswered);
  const auto& reports = source.focusReports();
  // The window's own first focus may still be on its way.
  std::uint64_t seen = 0;
  do {
    seen = reports.counts().received;
    QTest::qWait(500);
  } while (reports.counts().received != seen);

  // A Return in the editor: the question goes out at once, and what is typed
  // next may arrive before its answer; a later key's shows where it went.
  source.askWhereFocusWent();
  const auto before = reports.counts().received;
  for (char ch = 'a'; ch < 'f' && answered.isEmpty(); ++ch) {
    source.expectTyped(std::string(1, ch));
    form.send(QByteArray("type ") + ch);
    answered.wait(1500);
  }
  ASSERT_EQ(answered.size(), 1);
  EXPECT_EQ(reports.counts().received, before + 1);
  EXPECT_TRUE(reports.isSafeSince(before, process)) << "the editor, no password field, has the focus";

  // One answer a question.
  source.expectTyped("x");
  form.send("type x");
  EXPECT_FALSE(answered.wait(700));
  // Text shown that nobody typed since the question answers nothing.
  source.askWhereFocusWent();
  QTest::qWait(300);
  form.send("type y");
  EXPECT_FALSE(answered.wait(700));
  EXPECT_EQ(reports.counts().received, before + 1);
}

}  // namespace
}  // namespace kelvra::platform
