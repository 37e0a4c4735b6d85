#include "app/stall_tour.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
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

TEST(StallTourTest, TheTableLeavesStepsThatDoNotApplyBlank) {
  StallTourRow reports{"reports", 120.04, 8, 30.5, 12.3};
  reports.byDayMs = 41.0;
  const StallTourRow overview{"overview", 90, 4, 20, 7};
  EXPECT_EQ(formatStallTable({reports, overview}),
            "destination\tfirst_visit_ms\thover_ms\tday_week_month_year_ms\tby_day_ms\trevisit_ms\n"
            "reports\t120.0\t8.0\t30.5\t41.0\t12.3\n"
            "overview\t90.0\t4.0\t20.0\t\t7.0\n");
}

}  // namespace
}  // namespace kelvra
