// The application as a process: a scheduled delivery to an endpoint that
// took the request and never answers, then a quit (SIGTERM, or Ctrl+Q in
// the window on a private X server). The process must end at once and
// cleanly, and send nothing more.

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <gtest/gtest.h>

#include <iostream>
#include <optional>

#include "base/clock.h"
#include "base/paths.h"
#include "base/preferences.h"
#include "export/settings/export_schedule.h"
#include "export/settings/loopback_http_server.h"

namespace kelvra {
namespace {

using ::kelvra::testing::LoopbackServer;

// A day of recorded use, so the scheduled export has something to send.
void recordUsage() {
  QProcess generator;
  generator.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(KELVRA_USAGE_GENERATOR),
                   QString::fromStdString((dataDirectory() / "screentime.db").string()), QStringLiteral("--days"),
                   QStringLiteral("1"), QStringLiteral("--sessions-per-day"), QStringLiteral("20"),
                   QStringLiteral("--end"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
  ASSERT_TRUE(generator.waitForFinished(60000));
  ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
}

// Runs xdotool with `arguments`; its standard output, or nothing on failure.
std::optional<QString> xdotool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
    tool.kill();
    tool.waitForFinished();
    return std::nullopt;
  }
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

enum class QuitWay { signal, fileQuitShortcut };

class QuitDuringDelivery : public ::testing::TestWithParam<QuitWay> {};

TEST_P(QuitDuringDelivery, EndsTheProcessAtOnceWithoutAnotherRequest) {
  const QuitWay way = GetParam();
  if (way == QuitWay::fileQuitShortcut) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "no X server";
  }
  recordUsage();
  LoopbackServer server;
  server.script = {::kelvra::testing::kNeverAnswer, ::kelvra::testing::kNeverAnswer};

  // A daily schedule due since midnight, delivering to the silent endpoint
  // with two minutes of patience and five retries: a quit that waited would
  // take many minutes.
  auto destination = ExternalAPIExportDestination::makeNew();
  destination.endpointURLString = server.url("/ingest");
  destination.allowInsecureHTTP = true;
  destination.timeoutSeconds = 120;
  destination.retryCount = 5;
  ExportSchedule schedule;
  schedule.hour = 0;
  schedule.minute = 0;
  schedule.sections.sections = {ExportSection::summary, ExportSection::apps};
  schedule.deliveryDestination = ExportDeliveryDestination::externalAPI(destination);
  ExportScheduleStore store(dataDirectory(), Clock::system());
  store.setSchedule(schedule);
  ASSERT_TRUE(store.save());
  JsonFilePreferencesStore preferences(defaultPreferencesPath());
  preferences.setBool("hasCompletedMacOnboarding", true);

  QProcess kelvra;
  kelvra.setProcessChannelMode(QProcess::MergedChannels);
  if (way == QuitWay::fileQuitShortcut) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Xvfb offers no GPU; the software renderer needs none. (Through Mesa's
    // software OpenGL a busy machine took more than ten seconds to close the
    // window, which this test would read as a quit that waited.)
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    kelvra.setProcessEnvironment(environment);
  }
  kelvra.start(QStringLiteral(KELVRA_APP_EXECUTABLE), {});
  ASSERT_TRUE(kelvra.waitForStarted(10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !server.seen.empty() || kelvra.state() == QProcess::NotRunning; }, 60000))
      << "the scheduled delivery never reached the endpoint";
  ASSERT_EQ(server.seen.size(), 1u) << "the application ended before delivering";
  QTest::qWait(500);  // well into the request

  if (way == QuitWay::fileQuitShortcut) {
    // The window takes the keyboard (there is no window manager to give it),
    // then File > Quit's shortcut is typed through XTEST.
    auto window = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--pid"), QString::number(kelvra.processId())});
    ASSERT_TRUE(window && !window->isEmpty()) << "the main window was never shown";
    window = window->section(QLatin1Char('\n'), 0, 0);
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window}));
  }
  QElapsedTimer quit;
  quit.start();
  if (way == QuitWay::signal) {
    kelvra.terminate();
  } else {
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+q")}));
  }
  // Ten seconds tell a quit that waits on nothing from one that waits on
  // the delivery (minutes here); the time taken is printed for the record.
  const bool ended = QTest::qWaitFor([&] { return kelvra.state() == QProcess::NotRunning; }, 10000);
  std::cout << "quit took " << quit.elapsed() << " ms" << std::endl;
  if (!ended) {
    kelvra.kill();
    kelvra.waitForFinished();
  }
  const std::string log = kelvra.readAll().toStdString();
  ASSERT_TRUE(ended) << "the process was still running 10 s after the quit\n" << log;
  EXPECT_EQ(kelvra.exitStatus(), QProcess::NormalExit) << log;
  EXPECT_EQ(kelvra.exitCode(), 0) << log;
  // The delivery was cancelled, not left running when the process ended.
  EXPECT_EQ(log.find("still running at quit"), std::string::npos) << log;
  QTest::qWait(200);
  EXPECT_EQ(server.seen.size(), 1u) << "requests were sent after the quit";
  // The cancelled run is not recorded: it is due again at the next launch.
  ExportScheduleStore after(dataDirectory(), Clock::system());
  after.load();
  ASSERT_TRUE(after.schedule());
  EXPECT_FALSE(after.schedule()->lastRunAt);
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitDuringDelivery,
                         ::testing::Values(QuitWay::signal, QuitWay::fileQuitShortcut),
                         [](const ::testing::TestParamInfo<QuitWay>& info) {
                           return info.param == QuitWay::signal ? "Sigterm" : "FileQuitShortcut";
                         });

}  // namespace
}  // namespace kelvra
