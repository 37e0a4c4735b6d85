#include "base/qt/scheduler.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

using std::chrono::milliseconds;

TEST(TimerTypeForLeeway, TheCoarsestTypeThatKeepsTheLeeway) {
  struct Case {
    milliseconds interval;
    milliseconds leeway;
    Qt::TimerType type;
  };
  const Case cases[] = {
      {milliseconds(300'000), milliseconds(45'000), Qt::VeryCoarseTimer},  // refresh interval 5 min
      {milliseconds(15'000), milliseconds(3'750), Qt::VeryCoarseTimer},    // website poll
      {milliseconds(1'000), milliseconds(1'000), Qt::VeryCoarseTimer},
      {milliseconds(1'000), milliseconds(250), Qt::CoarseTimer},  // browser-path watcher
      {milliseconds(500), milliseconds(2'000), Qt::CoarseTimer},  // would round to no interval
      {milliseconds(10), milliseconds(2), Qt::CoarseTimer},
      {milliseconds(60'000), milliseconds(0), Qt::PreciseTimer},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(timerTypeForLeeway(c.interval, c.leeway), c.type)
        << c.interval.count() << "/" << c.leeway.count();
  }
}

// As QTimer: a step of the wall clock makes no timer due, time passing does.
TEST(ManualScheduler, CountsOnTheClockThatNeverJumps) {
  ManualClock clock(1'700'000'000.0);
  ManualScheduler scheduler(clock);
  int ticks = 0;
  const auto timer = scheduler.every(60, 0, [&] { ++ticks; });
  clock.stepWallClock(3600);
  scheduler.advance(59);
  EXPECT_EQ(ticks, 0);
  scheduler.advance(1);
  EXPECT_EQ(ticks, 1);
  EXPECT_DOUBLE_EQ(clock.secondsSince1970(), 1'700'000'000.0 + 3600 + 60);
  EXPECT_DOUBLE_EQ(clock.bootSeconds(), 60);
}

}  // namespace
}  // namespace kelvra
