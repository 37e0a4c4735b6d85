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

TEST(ClockTest, SystemClockIsNearWallTime) {
  const double a = Clock::system().secondsSince1970();
  EXPECT_GT(a, 1'700'000'000.0);  // after 2023
}

}  // namespace
}  // namespace kelvra
