#include "export/ui/advanced_time_filters_model.h"

#include <gtest/gtest.h>

#include "export/ui/export_ui_test_support.h"

namespace kelvra {
namespace {

TEST(AdvancedTimeFiltersModel, EditsGoStraightIntoTheWindowFilter) {
  FakeScreenFilter filter(Date{}, Date{});
  AdvancedTimeFiltersModel model;
  model.setFilter(&filter);
  EXPECT_FALSE(model.hasAdvancedTimeFilters());
  const auto state = [&](int day) {
    return model.days()[day].toMap().value(QStringLiteral("state")).toString();
  };
  EXPECT_EQ(state(1), QStringLiteral("all"));
  EXPECT_TRUE(model.maximumChoices()[0].toMap().value(QStringLiteral("active")).toBool());  // "Any"

  model.addRange();
  model.addRange();
  model.addRange();
  const std::string secondId = filter.timeOfDayRanges()[1].id;
  model.setRangeStart(1, 13);
  ASSERT_EQ(filter.timeOfDayRanges().size(), 3u);
  EXPECT_EQ(filter.timeOfDayRanges()[1].startHour, 13);
  EXPECT_EQ(filter.timeOfDayRanges()[1].endHour, 17);
  EXPECT_NE(filter.timeOfDayRanges()[1].id, secondId);
  model.setRangeEnd(7, 3);  // no such row
  model.applyQuickRange(QStringLiteral("night"));
  ASSERT_EQ(filter.timeOfDayRanges().size(), 1u);
  EXPECT_EQ(filter.timeOfDayRanges()[0].startHour, 22);
  EXPECT_EQ(filter.timeOfDayRanges()[0].endHour, 6);

  model.toggleDay(1);  // from "all days" to Monday alone
  EXPECT_EQ(filter.weekdayFilter(), std::set<int>{1});
  EXPECT_EQ(state(1), QStringLiteral("selected"));
  EXPECT_EQ(state(2), QStringLiteral("off"));
  model.applyWeekdaySet(QStringLiteral("weekdays"));
  EXPECT_TRUE(model.isWeekdaysOnly());
  model.toggleDay(6);
  EXPECT_FALSE(model.isWeekdaysOnly());
  EXPECT_FALSE(model.isWeekendOnly());

  model.setMinimum(300);
  model.setMaximum(3600);
  EXPECT_EQ(model.durationSummary(), QStringLiteral("\u2265 5m and \u2264 1h"));
  model.setMaximum(-1);
  model.setMinimum(90);
  EXPECT_EQ(model.durationSummary(), QStringLiteral("\u2265 1m"));

  model.clearAll();
  EXPECT_FALSE(model.hasAdvancedTimeFilters());
  EXPECT_TRUE(model.durationSummary().isEmpty());
}

}  // namespace
}  // namespace kelvra
