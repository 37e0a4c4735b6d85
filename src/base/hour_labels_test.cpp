#include "base/hour_labels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelvra {
namespace {

TEST(HourLabelsTest, TwelveHourTexts) {
  struct Case {
    int hour;
    const char* compact;
    const char* full;
  };
  const Case cases[] = {
      {0, "12a", "12 AM"}, {1, "1a", "1 AM"},    {11, "11a", "11 AM"}, {12, "12p", "12 PM"},
      {13, "1p", "1 PM"},  {23, "11p", "11 PM"}, {24, "12a", "12 AM"}, {-1, "11p", "11 PM"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compactHourLabel(c.hour), c.compact) << c.hour;
    EXPECT_EQ(formatHour12(c.hour), c.full) << c.hour;
  }
}

TEST(HourLabelsTest, AxisTicksInHours) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0h"},          {2, "2h"},
      {11.5, "12h"},      {0.25, "0h"},  // fractional ticks of a short range read as whole hours
      {std::nan(""), ""}, {std::numeric_limits<double>::infinity(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(hoursAxisLabel(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace kelvra
