#include "app/stall_tour.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <ctime>
#include <thread>

#include <gtest/gtest.h>

namespace kelvra {
namespace {

// Runs the event loop for `ms`, with one handler that holds it for `blockMs`.
double measuredStall(int ms, int blockMs) {
  MainThreadStallMeter meter;
  meter.start();
  if (blockMs > 0)
    QTimer::singleShot(20, [blockMs] { std::this_thread::sleep_for(std::chrono::milliseconds(blockMs)); });
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  return meter.stop();
}

TEST(StallTourTest, TheMeterSeesAHeldEventLoop) {
  EXPECT_GE(measuredStall(200, 80), 75.0);
}

// A sleeping main thread stalls the loop but spends no CPU; a spinning one
// spends about the whole stall.
TEST(StallTourTest, TheMeterTellsTheThreadsOwnTimeFromAWait) {
  MainThreadStallMeter meter;
  meter.start();
  // A wait long enough that counting it as CPU time stands out from a busy
  // machine's noise.
  QTimer::singleShot(10, [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
  QTimer::singleShot(260, [] {
    // 40 ms of the thread's own time, however busy the machine is.
    const auto cpuNs = [] {
      timespec now{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
      return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    };
    const std::int64_t start = cpuNs();
    while (cpuNs() - start < 40'000'000) {
    }
  });
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  EXPECT_GE(meter.stop(), 195.0);
  EXPECT_GE(meter.longestCpuMs(), 39.0);
  EXPECT_LT(meter.longestCpuMs(), 150.0);
}

TEST(StallTourTest, TheTableLeavesStepsThatDoNotApplyBlank) {
  StallTourRow reports{"reports", 120.04, 8, 30.5, 12.3};
  reports.byDayMs = 41.0;
  reports.firstVisitCpuMs = 60;
  reports.byDayCpuMs = 20.25;
  const StallTourRow overview{"overview", 90, 4, 20, 7};
  EXPECT_EQ(formatStallTable({reports, overview}),
            "destination\tfirst_visit_ms\thover_ms\tday_week_month_year_ms\tby_day_ms\trevisit_ms"
            "\tfirst_visit_cpu_ms\thover_cpu_ms\tday_week_month_year_cpu_ms\tby_day_cpu_ms\trevisit_cpu_ms\n"
            "reports\t120.0\t8.0\t30.5\t41.0\t12.3\t60.0\t0.0\t0.0\t20.2\t0.0\n"
            "overview\t90.0\t4.0\t20.0\t\t7.0\t0.0\t0.0\t0.0\t\t0.0\n");
}

}  // namespace
}  // namespace kelvra
