// The application as a process: a scheduled delivery to an endpoint that
// took the request and never answers, then a quit. The process must end at
// once and cleanly, and send nothing more.

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <iostream>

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

TEST(QuitDuringDelivery, SigtermEndsTheProcessAtOnceWithoutAnotherRequest) {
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
  kelvra.start(QStringLiteral(KELVRA_APP_EXECUTABLE), {});
  ASSERT_TRUE(kelvra.waitForStarted(10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !server.seen.empty() || kelvra.state() == QProcess::NotRunning; }, 60000))
      << "the scheduled delivery never reached the endpoint";
  ASSERT_EQ(server.seen.size(), 1u) << "the application ended before delivering";
  QTest::qWait(500);  // well into the request

  QElapsedTimer quit;
  quit.start();
  kelvra.terminate();
  // Ten seconds tell a quit that waits on nothing from one that waits on
  // the delivery (minutes here); the time taken is printed for the record.
  const bool ended = QTest::qWaitFor([&] { return kelvra.state() == QProcess::NotRunning; }, 10000);
  std::cout << "quit took " << quit.elapsed() << " ms" << std::endl;
  if (!ended) {
    kelvra.kill();
    kelvra.waitForFinished();
  }
  const std::string log = kelvra.readAll().toStdString();
  ASSERT_TRUE(ended) << "the process was still running 10 s after SIGTERM\n" << log;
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

}  // namespace
}  // namespace kelvra
