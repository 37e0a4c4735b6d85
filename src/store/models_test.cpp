#include "store/models.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "store/analytics_types.h"

namespace kelvra {
namespace {

TEST(TimeGranularity, RawValuesAndTitles) {
  EXPECT_EQ(timeGranularityFromRaw("day"), TimeGranularity::day);
  EXPECT_FALSE(timeGranularityFromRaw("Day"));
  EXPECT_EQ(allTimeGranularities().size(), 4u);
  EXPECT_EQ(title(TimeGranularity::week), "Week");
  EXPECT_EQ(trailingRangeTitle(TimeGranularity::year), "Last 365 Days");
}

TEST(TimeOfDayRange, WindowsAndWrapping) {
  const TimeOfDayRange night{.startHour = 22, .endHour = 6};
  EXPECT_TRUE(night.containsHour(22));
  EXPECT_TRUE(night.containsHour(5));
  EXPECT_FALSE(night.containsHour(6));
  EXPECT_FALSE((TimeOfDayRange{.startHour = 9, .endHour = 9}.containsHour(9)));

  const nlohmann::json json = night;
  EXPECT_EQ(json.at("startHour"), 22);
  EXPECT_EQ(json.get<TimeOfDayRange>(), night);
  nlohmann::json incomplete = json;
  incomplete.erase("endHour");
  EXPECT_THROW(incomplete.get<TimeOfDayRange>(), nlohmann::json::exception);
}

TEST(Identities, TextForms) {
  EXPECT_EQ((HeatmapCell{1, 9, 10}.id()), "1-9");
  EXPECT_EQ((HeatmapCellAppUsage{0, 0, "com.x", 1}.id()), "0-0-com.x");
  EXPECT_EQ((HourlyAppUsage{9, "com.x", 5}.id()), "9-com.x");
  EXPECT_EQ((AppTransition{"com.a", "com.b", 2}.id()), "com.a\u2192com.b");
  EXPECT_EQ((CursorHeatmapBin{1, 12, 7, 3}.id()), "1-12-7");
  EXPECT_EQ((ContextSwitchPoint{dateFromSeconds(1740960000), 10, 1}.id()), "2025-03-03 00:00:00 +0000-10");
  EXPECT_NE(TrendPoint{}.id, TrendPoint{}.id);
  EXPECT_EQ(makeUuid().size(), 36u);
}

TEST(SnapshotRollupRow, NaNNeverEqual) {
  const ScreenTimeSnapshotRollupRow a{"2024-01-01", 1, "a", std::nan(""), 1};
  EXPECT_FALSE(a == a);
}

}  // namespace
}  // namespace kelvra
