#include "ui/kit/text/kit_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/kit/text/kit.h"

namespace kelvra::kit {
namespace {

TEST(FormatDurationShortTest, RoundsHalfAwayFromZeroAndHasNoDays) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0, "0m"},       {59.4, "0m"},           {59.5, "1m"},          {3599, "59m"},
      {3600, "1h 0m"}, {3660, "1h 1m"},        {25 * 3600 + 61, "25h 1m"}, {3599.5, "1h 0m"},
      {-59.5, "-1m"},  {-3700, "-1m"},
  };
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(formatDurationShort(seconds), text) << seconds;
  }
}

TEST(FormatDurationShortTest, NonFiniteAndHugeInputsDoNotStopTheProgram) {
  EXPECT_EQ(formatDurationShort(std::nan("")), "0m");
  EXPECT_EQ(formatDurationShort(std::numeric_limits<double>::infinity()), "0m");
  EXPECT_EQ(formatDurationShort(-std::numeric_limits<double>::infinity()), "0m");
  EXPECT_FALSE(formatDurationShort(1e300).empty());
  EXPECT_FALSE(formatDurationShort(-1e300).empty());
}

TEST(NumberedSectionTitleTest, PadsTheNumberAndCapitalisesWords) {
  struct Case {
    int number;
    const char* title;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {2, "top_apps", "02 / Top Apps"},     {3, "CSV  export", "03 / CSV Export"},
      {1, "json_api_url", "01 / JSON API URL"}, {7, "UI", "07 / UI"},
      {1, "", "01 / "},                     {10, "macOS apps", "10 / Macos Apps"},
      {12, " trailing  ", "12 / Trailing"}, {123, "x", "123 / X"},
      {4, "élan vital", "04 / Élan Vital"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberedSectionTitle(c.number, QString::fromUtf8(c.title)), QString::fromUtf8(c.expected)) << c.title;
  }
}

TEST(KitTest, SkeletonBarHeightsRepeatEveryTen) {
  EXPECT_EQ(Kit::skeletonBarHeight(0), 60);
  EXPECT_EQ(Kit::skeletonBarHeight(5), 140);
  EXPECT_EQ(Kit::skeletonBarHeight(10), 60);
  EXPECT_EQ(Kit::skeletonBarHeight(11), 100);
  EXPECT_EQ(Kit::formatDurationShort(3660), QStringLiteral("1h 1m"));
}

}  // namespace
}  // namespace kelvra::kit
