#include "base/clock.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(ClockTest, ManualClockMovesOnlyWhenTold) {
  ManualClock clock(1'700'000'000.5);
  EXPECT_DOUBLE_EQ(clock.secondsSince1970(), 1'700'000'000.5);
  clock.advanceSeconds(0.25);
  EXPECT_DOUBLE_EQ(clock.secondsSince1970(), 1'700'000'000.75);
  clock.setSecondsSince1970(10);
  EXPECT_DOUBLE_EQ(clock.secondsSince1970(), 10);
}

// Time passing moves both readings; a step of the wall clock only the wall.
TEST(ClockTest, ManualClockStepsTheWallClockAlone) {
  ManualClock clock(1'700'000'000.0);
  clock.advanceSeconds(5);
  clock.stepWallClock(-3600);
  clock.setSecondsSince1970(clock.secondsSince1970() + 7200);
  EXPECT_DOUBLE_EQ(clock.secondsSince1970(), 1'700'000'000.0 + 5 + 3600);
  EXPECT_DOUBLE_EQ(clock.bootSeconds(), 5);
}

TEST(ClockTest, SystemClockIsNearWallTime) {
  const double a = Clock::system().secondsSince1970();
  EXPECT_GT(a, 1'700'000'000.0);  // after 2023
  const auto first = Clock::system().sinceBoot();
  EXPECT_GT(first.count(), 0);
  EXPECT_GE(Clock::system().sinceBoot(), first);
}

}  // namespace
}  // namespace kelvra
