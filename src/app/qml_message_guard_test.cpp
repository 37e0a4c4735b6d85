#include "app/qml_message_guard.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

#include "base/log.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

class QmlMessageGuardTest : public ::testing::Test {
 protected:
  // The guard's lines stay out of the test output.
  void SetUp() override {
    setLogSinkForTesting([](LogLevel, const std::string&) {});
  }
  void TearDown() override { setLogSinkForTesting({}); }

  static std::unique_ptr<QObject> load(QQmlEngine& engine, const char* file) {
    QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(KELVRA_APP_FIXTURES "/") +
                                                         QString::fromUtf8(file)));
    return std::unique_ptr<QObject>(component.create());
  }
};

TEST_F(QmlMessageGuardTest, EnvironmentWarningsPassAndQmlWarningsFail) {
  QmlMessageGuard guard;
  {
    // What sudo, cron or a bare ssh login give Qt: no runtime folder.
    testing::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  }
  qWarning("QDBusConnection: session D-Bus connection created before QCoreApplication");
  EXPECT_EQ(guard.warningCount(), 0);
  EXPECT_EQ(guard.failureReason(), "");

  QQmlEngine engine;
  auto broken = load(engine, "BrokenView.qml");
  ASSERT_TRUE(broken);
  EXPECT_EQ(guard.warningCount(), 1);
  const std::string reason = guard.failureReason();
  EXPECT_EQ(reason.rfind("1 QML warning(s), the first: file://", 0), 0u) << reason;
  EXPECT_NE(reason.find("BrokenView.qml:5"), std::string::npos) << reason;

  // console.warn names its file in the message's origin only.
  auto warning = load(engine, "WarningView.qml");
  EXPECT_EQ(guard.warningCount(), 2);
  EXPECT_NE(guard.failureReason().find("BrokenView.qml"), std::string::npos);
}

TEST_F(QmlMessageGuardTest, ConsoleWarningsNameTheirFile) {
  QmlMessageGuard guard;
  QQmlEngine engine;
  auto warning = load(engine, "WarningView.qml");
  const std::string reason = guard.failureReason();
  EXPECT_NE(reason.find("WarningView.qml"), std::string::npos) << reason;
  EXPECT_NE(reason.find("something is off"), std::string::npos) << reason;
}

TEST(QmlMessageGuard, WhatCountsAsAQmlWarning) {
  struct Case {
    QtMsgType type;
    const char* file;
    const char* message;
    bool counts;
  };
  const Case cases[] = {
      {QtWarningMsg, nullptr, "qrc:/Kelvra/App/Main.qml:12:5: QML Text: Binding loop detected",
       true},
      {QtCriticalMsg, nullptr, "file:///opt/kelvra/View.qml:3: TypeError: Cannot read property",
       true},
      {QtWarningMsg, "qrc:/Kelvra/Kit/Chart.qml", "chart has no data", true},
      {QtWarningMsg, nullptr,
       "QQmlApplicationEngine failed to load component qrc:/Kelvra/App/Main.qml", true},
      {QtWarningMsg, nullptr, "https://example.com/lib.mjs:1: SyntaxError", true},
      {QtWarningMsg, nullptr,
       "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'", false},
      {QtWarningMsg, "../../src/app/main.cpp", "no session bus; light/dark follows the palette",
       false},
      {QtWarningMsg, nullptr, "Could not open file:///home/user/notes.qmlx", false},
      {QtWarningMsg, nullptr, "mismatched myqrc:/Main.qml", false},
      {QtInfoMsg, nullptr, "qrc:/Kelvra/App/Main.qml:1: loaded", false},
      {QtDebugMsg, "qrc:/Kelvra/App/Main.qml", "debug output", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QmlMessageGuard::isQmlWarning(c.type, c.file, QString::fromUtf8(c.message)), c.counts)
        << c.message;
  }
}

}  // namespace
}  // namespace kelvra
