#include "app/menu_bar_formats.h"

#include <cmath>

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(MenuBarFormatsTest, Durations) {
  struct Case {
    double seconds;
    const char* window;
    const char* label;
  };
  const Case cases[] = {
      {0, "0m", "0m"},           {59.9, "0m", "0m"},         {2700, "45m", "45m"},
      {3599, "59m", "59m"},      {3600, "1h 0m", "1:00"},    {7500, "2h 5m", "2:05"},
      {-5, "0m", "0m"},          {NAN, "0m", "0m"},          {INFINITY, "0m", "0m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatMenuBarDuration(c.seconds), c.window) << c.seconds;
    EXPECT_EQ(formatMenuBarCompactDuration(c.seconds), c.label) << c.seconds;
  }
}

TEST(MenuBarFormatsTest, Styles) {
  EXPECT_EQ(menuBarStyleFromStored(std::nullopt), MenuBarStyle::clockAndTime);
  EXPECT_EQ(menuBarStyleFromStored(std::string("sideways")), MenuBarStyle::clockAndTime);
  EXPECT_EQ(menuBarStyleFromStored(std::string("timeOnly")), MenuBarStyle::timeOnly);
  EXPECT_FALSE(showsClock(MenuBarStyle::timeOnly));
  EXPECT_FALSE(showsTime(MenuBarStyle::clockOnly));
  EXPECT_TRUE(showsClock(MenuBarStyle::clockAndTime) && showsTime(MenuBarStyle::clockAndTime));
}

}  // namespace
}  // namespace kelvra
