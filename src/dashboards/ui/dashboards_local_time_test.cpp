#include <gtest/gtest.h>

#include <ctime>

#include "categories/category_mapping_store.h"
#include "dashboards/ui/kelvra_details_view_model.h"
#include "dashboards/ui/overview_content.h"
#include "sql/database.h"
#include "store/history_store.h"
#include "store/local_calendar.h"
#include "store/sqlite_screen_time_data_service.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using ::testing::Test;

// The screens' texts over the real store in a zone with daylight saving:
// 31 March 2024 is a Sunday of 23 hours in Berlin.
class DashboardsLocalTimeTest : public Test {
 protected:
  DashboardsLocalTimeTest() {
    tzset();
    HistoryStore::ensureScreenTimeSchema(path);
    auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite});
    auto insert = db.prepare(
        "INSERT INTO usage (app_name, duration_seconds, start_time, stream_type, metadata_hash) "
        "VALUES (?, ?, ?, 'app_usage', 'direct_observation')");
    const struct {
      const char* app;
      double seconds;
      const char* start;
    } rows[] = {
        {"org.gnome.Terminal", 1800, "2024-03-30T23:50:00"},  // across midnight
        {"firefox-esr", 3900, "2024-03-31T09:00:00"},
        {"org.gnome.Terminal", 600, "2024-03-31T14:10:00"},
    };
    for (const auto& row : rows) {
      insert.reset();
      insert.bind(1, std::string(row.app)).bind(2, row.seconds).bind(3, std::string(row.start));
      insert.run();
    }
  }
  ~DashboardsLocalTimeTest() override { tzset(); }

  SQLiteScreenTimeDataService service() {
    SQLiteScreenTimeDataService::Dependencies dependencies;
    dependencies.categories = std::make_shared<CategoryMappingStoreSource>();
    dependencies.calendar = calendar;
    dependencies.clock = std::make_shared<ManualClock>(secondsSince1970(day(2024, 4, 2)));
    return SQLiteScreenTimeDataService(path.string(), dependencies);
  }

  Date day(int y, int m, int d, int h = 0, int min = 0) const {
    return *calendar->dateFromComponents(y, m, d, h, min);
  }

  FilterSnapshot range(Date start, Date end) const {
    FilterSnapshot filters;
    filters.startDate = start;
    filters.endDate = end;
    filters.granularity = TimeGranularity::day;
    return filters;
  }

  testing::ScopedEnv zone{"TZ", "Europe/Berlin"};
  testing::TempDir dir;
  std::filesystem::path path = dir / "screentime.db";
  testing::ScopedEnv mappings{"SCREENTIME_CATEGORY_MAPPINGS_DB_PATH",
                              (dir / "category-mappings.db").c_str()};
  std::shared_ptr<const LocalCalendar> calendar =
      std::make_shared<LocalCalendar>("Europe/Berlin", 1);
};

TEST_F(DashboardsLocalTimeTest, OverviewFiguresReadInLocalTime) {
  auto store = service();
  const FilterSnapshot sunday = range(day(2024, 3, 31), day(2024, 3, 31, 23, 59));
  const OverviewContent content =
      makeOverviewContent(store.fetchDashboardComposite(sunday, 30), sunday.granularity);
  EXPECT_EQ(content.periodSummary.peakHour, 9);
  // The day holds the part of the session after midnight; hours split sessions.
  EXPECT_NEAR(content.periodTotalSeconds, 1200 + 3900 + 600, 1e-3);
  // Sunday is row 0 of the heat map.
  EXPECT_EQ(content.heatmapCells.at(0).tooltipTitle.toStdString(), "Sun 12a: 20m");
  EXPECT_EQ(content.heatmapCells.at(9).tooltipTitle.toStdString(), "Sun 9a: 1h 0m");
  EXPECT_EQ(content.heatmapCells.at(10).tooltipTitle.toStdString(), "Sun 10a: 5m");
  EXPECT_EQ(content.heatmapCells.at(14).tooltipTitle.toStdString(), "Sun 2p: 10m");
  ASSERT_TRUE(content.trendIsHourly);
  const auto peak = std::max_element(content.trendPoints.begin(), content.trendPoints.end(),
                                     [](const kit::ChartPoint& a, const kit::ChartPoint& b) {
                                       return a.value < b.value;
                                     });
  ASSERT_NE(peak, content.trendPoints.end());
  EXPECT_EQ(peak->tooltipTitle.toStdString(), "9AM");
  EXPECT_EQ(peak->label.toStdString(), "9a");
}

TEST_F(DashboardsLocalTimeTest, TimelineTimesReadInLocalTime) {
  auto store = service();
  const FilterSnapshot weekend = range(day(2024, 3, 30), day(2024, 3, 31, 23, 59));
  const DetailsContent content =
      makeDetailsContent(store.fetchDetailsData(weekend, std::nullopt, 200));
  ASSERT_EQ(content.rows.size(), 3);
  // Across midnight the end reads earlier than the start.
  EXPECT_EQ(content.rows[0].startText.toStdString(), "23:50");
  EXPECT_EQ(content.rows[0].endText.toStdString(), "00:20");
  EXPECT_EQ(content.rows[1].startText.toStdString(), "09:00");
  EXPECT_EQ(content.rows[1].endText.toStdString(), "10:05");
  EXPECT_EQ(content.rows[2].startText.toStdString(), "14:10");
}

}  // namespace
}  // namespace kelvra
