#include "demo/demo_paddox_telemetry_service.h"

#include <gtest/gtest.h>

#include <set>

namespace kelvra {
namespace {

class DemoPaddoxTelemetryServiceTest : public ::testing::Test {
 protected:
  LocalCalendar calendar{std::string("UTC")};
  Date now = *calendar.dateFromComponents(2026, 3, 12, 15, 0, 0);
  DemoPaddoxTelemetryService service{now, calendar, "/home/ann"};

  FilterSnapshot range(Date start, Date end) {
    FilterSnapshot filters;
    filters.startDate = start;
    filters.endDate = end;
    return filters;
  }
};

TEST_F(DemoPaddoxTelemetryServiceTest, FourRepositoriesOverTheLastTwoWeeksAndNothingAfterNow) {
  std::set<std::string> repos;
  for (const auto& interval : service.intervals()) {
    repos.insert(interval.repoRoot);
    EXPECT_LE(interval.end, now);
    EXPECT_GE(interval.start, *calendar.addDays(calendar.startOfDay(now), -13));
  }
  EXPECT_EQ(repos.size(), 4u);
  EXPECT_EQ(repos.begin()->rfind("/home/ann/Projects/", 0), 0u);

  // The same instant gives the same data.
  DemoPaddoxTelemetryService again(now, calendar, "/home/ann");
  const auto week = range(*calendar.addDays(calendar.startOfDay(now), -6), now);
  EXPECT_EQ(service.dashboardData(week), again.dashboardData(week));
}

TEST_F(DemoPaddoxTelemetryServiceTest, TheDashboardClipsToTheRangeAsTheStoreDoes) {
  const auto all = service.dashboardData(range(*calendar.addDays(now, -30), now));
  EXPECT_EQ(all.repoCount, 4);
  EXPECT_EQ(all.dailyFocus.size(), 14u);
  EXPECT_EQ(static_cast<std::size_t>(all.focusIntervalCount), service.intervals().size());

  // A range that starts inside an interval counts only its part inside, on
  // the range's first day.
  const auto& first = service.intervals().front();
  const Date midway = first.start + (first.end - first.start) / 2;
  const auto clipped = service.dashboardData(range(midway, *calendar.addDays(calendar.startOfDay(midway), 1)));
  ASSERT_FALSE(clipped.dailyFocus.empty());
  EXPECT_EQ(clipped.dailyFocus.front().day, calendar.formatDayKey(midway));
  const double half = std::chrono::duration<double>(first.end - midway).count();
  EXPECT_GE(clipped.totalFocusSeconds, half);
  EXPECT_LT(clipped.totalFocusSeconds, all.totalFocusSeconds);

  EXPECT_EQ(service.importNewEvents().linesRead, 1);
  EXPECT_EQ(service.importNewEvents().insertedEvents, 0);
  const auto status = service.status(true);
  EXPECT_TRUE(status.isEnabled);
  EXPECT_TRUE(status.eventFileExists);
  EXPECT_EQ(status.totalImportedEvents, static_cast<std::int64_t>(service.intervals().size()));
}

}  // namespace
}  // namespace kelvra
