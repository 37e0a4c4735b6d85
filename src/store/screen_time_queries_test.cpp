#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <thread>

#include "base/clock.h"
#include "categories/category_mapping_store.h"
#include "sql/database.h"
#include "store/history_store.h"
#include "store/screen_time_data_error.h"
#include "store/sqlite_screen_time_data_service.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using ::testing::ElementsAre;
using testing::ScopedEnv;
using testing::TempDir;

struct Row {
  std::string app;
  std::string start;
  double duration;
  std::string stream = "app_usage";
  std::optional<std::string> metadata = std::string("direct_observation");
};

class QueriesTest : public ::testing::Test {
 protected:
  explicit QueriesTest(std::string zone = "UTC") : calendar(std::make_shared<LocalCalendar>(zone, 1)) {
    HistoryStore::ensureScreenTimeSchema(path);
  }

  SQLiteScreenTimeDataService service(std::optional<std::filesystem::path> db = std::nullopt) {
    SQLiteScreenTimeDataService::Dependencies deps;
    deps.categories = std::make_shared<CategoryMappingStoreSource>();
    deps.calendar = calendar;
    deps.clock = clock;
    return SQLiteScreenTimeDataService((db ? *db : path).string(), deps);
  }

  void insert(const std::vector<Row>& rows, std::optional<std::filesystem::path> db = std::nullopt) {
    auto writer = sql::Database::open(db ? *db : path, {.mode = sql::OpenMode::ReadWrite});
    auto statement = writer.prepare(
        "INSERT INTO usage (app_name, duration_seconds, start_time, stream_type, metadata_hash) VALUES (?, ?, ?, ?, ?)");
    for (const auto& row : rows) {
      statement.reset();
      statement.bind(1, row.app).bind(2, row.duration).bind(3, row.start).bind(4, row.stream).bind(5, row.metadata);
      statement.run();
    }
  }

  Date day(int y, int m, int d, int h = 0, int min = 0) const { return *calendar->dateFromComponents(y, m, d, h, min); }

  FilterSnapshot range(Date start, Date end, TimeGranularity granularity = TimeGranularity::week) const {
    FilterSnapshot filter;
    filter.startDate = start;
    filter.endDate = end;
    filter.granularity = granularity;
    return filter;
  }

  // The same data without the roll-up marker, so every query takes its raw form.
  std::filesystem::path rawCopy() {
    const auto copy = dir / "raw.db";
    {
      auto source = sql::Database::open(path, {.mode = sql::OpenMode::ReadOnly});
      auto target = sql::Database::open(copy, {.mode = sql::OpenMode::ReadWriteCreate});
      source.backupTo(target);
      target.execute("DELETE FROM usage_rollup_meta");
    }
    return copy;
  }

  TempDir dir;
  std::filesystem::path path = dir / "screentime.db";
  ScopedEnv mappings{"SCREENTIME_CATEGORY_MAPPINGS_DB_PATH", (dir / "category-mappings.db").c_str()};
  std::shared_ptr<const LocalCalendar> calendar;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1710072000.0);  // 2024-03-10 12:00 UTC
};

std::vector<std::string> texts(const SQLiteBindings& bindings) {
  std::vector<std::string> out;
  for (const auto& binding : bindings) {
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::string>) out.push_back(value);
          else if constexpr (std::is_same_v<T, std::nullptr_t>) out.push_back("NULL");
          else {
            std::ostringstream stream;
            stream << value;
            out.push_back(stream.str());
          }
        },
        binding.value);
  }
  return out;
}

TEST_F(QueriesTest, FilterTranslationTexts) {
  auto s = service();
  auto connection = s.openConnection(false);
  auto& db = connection->db;
  FilterSnapshot filter = range(day(2024, 3, 10), day(2024, 3, 12));
  filter.selectedApps = {"b", "a"};
  auto rollup = s.rollupWhereClause(db, filter, false);
  EXPECT_THAT(rollup.conditions, ElementsAre("rollup_scope = ?", "day >= ?", "day < ?", "stream_type != 'web_usage'",
                                             "app_name IN (?,?)"));
  EXPECT_THAT(texts(rollup.bindings), ElementsAre("all", "2024-03-10", "2024-03-13", "a", "b"));

  filter.selectedHeatmapCells = {{1, 9}, {0, 23}};
  filter.timeOfDayRanges = {TimeOfDayRange{.startHour = 22, .endHour = 6}, TimeOfDayRange{.startHour = 9, .endHour = 17}};
  filter.weekdayFilter = {5, 1};
  filter.minDurationSeconds = 60;
  filter.maxDurationSeconds = 7200.5;
  filter.selectedCategories = {"Work", "Uncategorized"};
  const std::string h = "CAST(strftime('%H', u.start_time) AS INTEGER)";
  auto raw = s.usageWhereClause(filter, "u", true, true, db);
  EXPECT_EQ(raw.clause,
            "u.stream_type IN ('app_usage', 'web_usage', 'media_usage') AND u.start_time >= ? AND u.start_time < ? AND "
            "u.app_name IN (?,?) AND ((CAST(strftime('%w', u.start_time) AS INTEGER) = ? AND " + h + " = ?) OR "
            "(CAST(strftime('%w', u.start_time) AS INTEGER) = ? AND " + h + " = ?)) AND "
            "COALESCE(m.category, 'Uncategorized') IN (?,?) AND ((" + h + " >= ? OR " + h + " < ?) OR (" + h +
            " >= ? AND " + h + " < ?)) AND CAST(strftime('%w', u.start_time) AS INTEGER) IN (?,?) AND "
            "u.duration_seconds >= ? AND u.duration_seconds <= ?");
  EXPECT_THAT(texts(raw.bindings), ElementsAre("2024-03-10T00:00:00", "2024-03-13T00:00:00", "a", "b", "0", "23", "1",
                                               "9", "Uncategorized", "Work", "22", "6", "9", "17", "1", "5", "60",
                                               "7200.5"));
  EXPECT_TRUE(raw.needsCategoryJoin);

  auto noMap = s.usageWhereClause(filter, "u", false, true, db);
  EXPECT_FALSE(noMap.needsCategoryJoin);
  EXPECT_EQ(noMap.clause.find("m.category"), std::string::npos);
  filter.selectedCategories = {"Work"};
  EXPECT_NE(s.usageWhereClause(filter, "u", false, true, db).clause.find(" AND 1 = 0"), std::string::npos);
  EXPECT_EQ(s.usageWhereClause(filter, "u", true, false, db).clause.find("category"), std::string::npos);
}

TEST_F(QueriesTest, FiltersOnASmallWeek) {
  CategoryMappingStore::setCategory("a", "Work");
  insert({{"a", "2024-03-11T09:00:00", 600},
          {"a", "2024-03-11T22:30:00", 1800},
          {"b", "2024-03-12T10:15:00", 3600},
          {"w.org", "2024-03-12T10:20:00", 120, "web_usage"},
          {"b", "2024-03-16T05:00:00", 30, "media_usage"},
          {"c", "2024-03-17T13:00:00", 1500}});
  auto s = service();
  const auto week = range(day(2024, 3, 11), day(2024, 3, 17));
  struct Case {
    const char* name;
    std::function<void(FilterSnapshot&)> narrow;
    double seconds;
    int sessions;
  };
  const std::vector<Case> cases = {
      {"no restriction", [](FilterSnapshot&) {}, 7650, 6},
      {"two apps", [](FilterSnapshot& f) { f.selectedApps = {"c", "a"}; }, 3900, 3},
      {"a category", [](FilterSnapshot& f) { f.selectedCategories = {"Work"}; }, 2400, 2},
      {"uncategorized", [](FilterSnapshot& f) { f.selectedCategories = {"Uncategorized"}; }, 5250, 4},
      {"Mondays", [](FilterSnapshot& f) { f.weekdayFilter = {1}; }, 2400, 2},
      {"Tuesday 10:00 cell", [](FilterSnapshot& f) { f.selectedHeatmapCells = {{2, 10}}; }, 3720, 2},
      {"night window", [](FilterSnapshot& f) { f.timeOfDayRanges = {TimeOfDayRange{.startHour = 22, .endHour = 6}}; }, 1830, 2},
      {"morning window", [](FilterSnapshot& f) { f.timeOfDayRanges = {TimeOfDayRange{.startHour = 9, .endHour = 11}}; }, 4320, 3},
      {"at least 25 minutes", [](FilterSnapshot& f) { f.minDurationSeconds = 1500; }, 6900, 3},
      {"at most 2 minutes", [](FilterSnapshot& f) { f.maxDurationSeconds = 120; }, 150, 2},
      {"one day", [&](FilterSnapshot& f) { f.startDate = f.endDate = day(2024, 3, 12, 18); }, 3720, 2},
      {"end before start", [&](FilterSnapshot& f) { f.startDate = day(2024, 3, 17); f.endDate = day(2024, 3, 11); }, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FilterSnapshot filter = week;
    c.narrow(filter);
    const auto details = s.fetchDetailsData(filter, std::nullopt, 100);
    EXPECT_NEAR(details.totalSeconds, c.seconds, 0.01);
    EXPECT_EQ(details.totalSessionCount, c.sessions);
    EXPECT_EQ(static_cast<int>(details.sessions.size()), c.sessions);
  }
}

TEST_F(QueriesTest, DirectObservationsWinInTheirRange) {
  insert({{"imported", "2024-03-10T09:00:00", 3600, "app_usage", std::string("knowledgeC")},
          {"imported", "2024-03-11T09:00:00", 1800, "app_usage", std::nullopt}});
  for (auto db : {path, rawCopy()}) {
    auto s = service(db);
    EXPECT_EQ(s.fetchTopApps(range(day(2024, 3, 10), day(2024, 3, 11)), 5).front().totalSeconds, 5400);
  }
  insert({{"tracked", "2024-03-11T10:00:00", 60}});
  for (auto db : {path, rawCopy()}) {
    auto s = service(db);
    const auto both = s.fetchTopApps(range(day(2024, 3, 10), day(2024, 3, 11)), 5);
    ASSERT_EQ(both.size(), 1u) << db;
    EXPECT_EQ(both.front().appName, "tracked");
    // A range without the direct row still counts the imported ones.
    EXPECT_EQ(s.fetchTopApps(range(day(2024, 3, 10), day(2024, 3, 10)), 5).front().appName, "imported");
  }
}

// Property: on sessions that stay inside one hour, the roll-up and the raw
// rows give the same figures.
TEST_F(QueriesTest, RollupAndRawAgreeOnGeneratedSessions) {
  std::mt19937 random(42);
  const char* apps[] = {"org.gnome.Terminal", "firefox-esr", "code", "slack", "vlc"};
  const char* streams[] = {"app_usage", "app_usage", "web_usage", "media_usage"};
  std::vector<Row> rows;
  for (int i = 0; i < 400; ++i) {
    const int dayOfMonth = 1 + static_cast<int>(random() % 14);
    const int hour = static_cast<int>(random() % 24);
    const int minute = static_cast<int>(random() % 50);
    const double duration = 1 + static_cast<double>(random() % ((60 - minute) * 60 - 1));
    char start[32];
    std::snprintf(start, sizeof start, "2024-03-%02dT%02d:%02d:%02d", dayOfMonth, hour, minute, static_cast<int>(random() % 1));
    rows.push_back({apps[random() % 5], start, duration, streams[random() % 4],
                    random() % 3 ? std::optional<std::string>("direct_observation") : std::nullopt});
  }
  insert(rows);
  auto rollupService = service();
  auto rawService = service(rawCopy());
  const auto filter = range(day(2024, 3, 2), day(2024, 3, 12));
  FilterSnapshot twoApps = filter;
  twoApps.selectedApps = {"code", "vlc"};
  for (const auto& f : {filter, twoApps}) {
    const auto a = rollupService.fetchTopApps(f, 10);
    const auto b = rawService.fetchTopApps(f, 10);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].appName, b[i].appName);
      EXPECT_NEAR(a[i].totalSeconds, b[i].totalSeconds, 0.01);
      EXPECT_EQ(a[i].sessionCount, b[i].sessionCount);
    }
    const auto ta = rollupService.fetchTrend(f);
    const auto tb = rawService.fetchTrend(f);
    ASSERT_EQ(ta.size(), 11u);
    ASSERT_EQ(tb.size(), 11u);
    for (std::size_t i = 0; i < ta.size(); ++i) EXPECT_NEAR(ta[i].totalSeconds, tb[i].totalSeconds, 0.01);
    const auto ha = rollupService.fetchHeatmap(f);
    const auto hb = rawService.fetchHeatmap(f);
    for (std::size_t i = 0; i < 168; ++i) EXPECT_NEAR(ha[i].totalSeconds, hb[i].totalSeconds, 0.01) << i;
    const auto da = rollupService.fetchDashboardComposite(f, 3);
    const auto db = rawService.fetchDashboardComposite(f, 3);
    EXPECT_NEAR(da.periodSummary.totalSeconds, db.periodSummary.totalSeconds, 0.01);
    EXPECT_EQ(da.periodSummary.appsUsedCount, db.periodSummary.appsUsedCount);
    EXPECT_NEAR(da.periodDelta->previousTotalSeconds, db.periodDelta->previousTotalSeconds, 0.01);
  }
}

TEST_F(QueriesTest, HourSplitAgreesAcrossHoursAndIsCutAtTheRangeEnd) {
  insert({{"a", "2024-03-10T09:30:00", 5400}, {"b", "2024-03-10T23:30:00", 3600}});
  for (auto db : {path, rawCopy()}) {
    auto s = service(db);
    const auto hours = s.fetchHourlyAppUsage(day(2024, 3, 10, 15));
    ASSERT_EQ(hours.size(), 3u) << db;
    EXPECT_EQ(hours[0].id(), "9-a");
    EXPECT_NEAR(hours[0].totalSeconds, 1800, 0.01);
    EXPECT_NEAR(hours[1].totalSeconds, 3600, 0.01);
    EXPECT_EQ(hours[2].id(), "23-b");
    EXPECT_NEAR(hours[2].totalSeconds, 1800, 0.01);
  }
  const auto rawHeatmap = service(rawCopy()).fetchHeatmap(range(day(2024, 3, 10), day(2024, 3, 10)));
  EXPECT_EQ(rawHeatmap[9].totalSeconds, 5400);  // Sunday 9:00: the whole session at its start
}

TEST_F(QueriesTest, CategoriesAndUncategorized) {
  CategoryMappingStore::setCategory("code", "Development");
  insert({{"code", "2024-03-10T09:00:00", 600},
          {"slack", "2024-03-10T10:00:00", 300},
          {"example.org", "2024-03-10T11:00:00", 100, "web_usage"}});
  auto s = service();
  FilterSnapshot filter = range(day(2024, 3, 10), day(2024, 3, 10));
  const auto categories = s.fetchTopCategories(filter, 5);
  ASSERT_EQ(categories.size(), 2u);
  EXPECT_EQ(categories[0].category, "Development");
  EXPECT_EQ(categories[1].category, "Uncategorized");
  EXPECT_EQ(categories[1].totalSeconds, 400);  // web usage counts here

  filter.selectedCategories = {"Uncategorized"};
  const auto apps = s.fetchTopApps(filter, 5);
  ASSERT_EQ(apps.size(), 1u);  // web rows never in top apps
  EXPECT_EQ(apps[0].appName, "slack");
  EXPECT_EQ(s.fetchTopCategories(filter, 0).size(), 0u);

  // The longest session ignores the category filter; everything else follows it.
  filter.selectedCategories = {"Nothing"};
  const auto dashboard = s.fetchDashboardComposite(filter, 5);
  EXPECT_EQ(dashboard.summary.totalSeconds, 0);
  ASSERT_TRUE(dashboard.longestSession);
  EXPECT_EQ(dashboard.longestSession->appName, "code");
}

TEST_F(QueriesTest, TimeOfDayWindowsWrapPastMidnight) {
  insert({{"a", "2024-03-10T05:59:00", 10}, {"b", "2024-03-10T06:00:00", 10}, {"c", "2024-03-10T22:00:00", 10},
          {"d", "2024-03-10T21:59:59", 10}});
  auto s = service();
  FilterSnapshot filter = range(day(2024, 3, 10), day(2024, 3, 10));
  filter.timeOfDayRanges = {TimeOfDayRange{.startHour = 22, .endHour = 6}};
  std::vector<std::string> names;
  for (const auto& session : s.fetchRawSessions(filter)) names.push_back(session.appName);
  EXPECT_THAT(names, ElementsAre("a", "c"));
  filter.timeOfDayRanges = {TimeOfDayRange{.startHour = 9, .endHour = 9}};
  EXPECT_TRUE(s.fetchRawSessions(filter).empty());

  // The cursor hands over the same sessions one at a time.
  filter.timeOfDayRanges = {TimeOfDayRange{.startHour = 22, .endHour = 6}};
  names.clear();
  s.visitRawSessions(filter, [&](const RawSession& session) { names.push_back(session.appName); });
  EXPECT_THAT(names, ElementsAre("a", "c"));
}

TEST_F(QueriesTest, ReviewFoldsAppsBeyondTopNIntoOther) {
  insert({{"a", "2024-03-04T09:00:00", 500}, {"b", "2024-03-04T10:00:00", 400}, {"c", "2024-03-05T09:00:00", 300},
          {"d", "2024-03-05T10:00:00", 200}, {"e", "2024-03-06T09:00:00", 100}});
  auto s = service();
  const auto review = s.fetchReviewData(range(day(2024, 3, 4), day(2024, 3, 10)), 10, 10, 3);
  ASSERT_EQ(review.dailyBreakdown.size(), 28u);
  std::vector<std::string> columns;
  for (int i = 0; i < 4; ++i) columns.push_back(review.dailyBreakdown[i].appName);
  EXPECT_THAT(columns, ElementsAre("a", "b", "c", "Other"));
  EXPECT_EQ(review.dailyBreakdown[7].totalSeconds, 200);  // 5 March: d went to Other
  EXPECT_EQ(review.dailyBreakdown[4 * 6 + 3].totalSeconds, 0);  // 10 March: zero-filled
  EXPECT_EQ(review.topCategories.size(), 1u);
  EXPECT_EQ(review.periodSummary.topAppName, "a");

  const auto wide = s.fetchReviewData(range(day(2024, 3, 4), day(2024, 3, 10)), 10, 10, 10);
  EXPECT_EQ(wide.dailyBreakdown.size(), 35u);  // five apps, no Other

  const auto month = s.fetchCalendarMonthData(range(day(2024, 3, 1), day(2024, 3, 31)), 0);
  EXPECT_EQ(month.dailyTotals.size(), 31u);
  const auto& fifth = month.dailyApps.at(day(2024, 3, 5));
  ASSERT_EQ(fifth.size(), 2u);
  EXPECT_EQ(fifth[0].appName, "Other");  // Other outweighs the leading app that day
  EXPECT_EQ(fifth[0].totalSeconds, 500);
  EXPECT_EQ(month.dailyApps.at(day(2024, 3, 20))[0].totalSeconds, 0);
}

TEST_F(QueriesTest, PreviousPeriodsAndSpans) {
  auto s = service();
  const auto week = range(day(2024, 3, 11), day(2024, 3, 17), TimeGranularity::week);
  const auto previous = s.previousPeriodFilters(week);
  EXPECT_EQ(calendar->formatDayKey(previous.startDate), "2024-03-04");
  EXPECT_EQ(calendar->formatDayKey(previous.endDate), "2024-03-10");
  const auto tenDays = range(day(2024, 3, 11), day(2024, 3, 20), TimeGranularity::week);
  EXPECT_EQ(calendar->formatDayKey(s.previousPeriodFilters(tenDays).startDate), "2024-03-04");
  const auto preceding = s.precedingSpanFilters(tenDays);
  ASSERT_TRUE(preceding);
  EXPECT_EQ(calendar->formatDayKey(preceding->startDate), "2024-03-01");
  EXPECT_EQ(calendar->formatDayKey(preceding->endDate), "2024-03-10");
  const auto oneDay = s.precedingSpanFilters(range(day(2024, 3, 11), day(2024, 3, 11)));
  EXPECT_EQ(calendar->formatDayKey(oneDay->startDate), "2024-03-10");
  const auto year = s.previousPeriodFilters(range(day(2024, 3, 11), day(2024, 3, 11), TimeGranularity::year));
  EXPECT_EQ(calendar->formatDayKey(year.startDate), "2023-03-12");
}

TEST_F(QueriesTest, PeriodDeltaRules) {
  EXPECT_EQ(SQLiteScreenTimeDataService::buildPeriodDelta({}, {}, 0, 0, 3600, 0).percentChange, 100);
  EXPECT_EQ(SQLiteScreenTimeDataService::buildPeriodDelta({}, {}, 0, 0, 0, 0).percentChange, 0);
  EXPECT_EQ(SQLiteScreenTimeDataService::buildPeriodDelta({}, {}, 0, 0, 3600, 7200).percentChange, -50);
  std::vector<AppUsageSummary> current, previous;
  for (int i = 0; i < 30; ++i) current.push_back({"app" + std::to_string(i), 100.0 * i, 1});
  previous.push_back({"gone", 5000, 1});
  const auto delta = SQLiteScreenTimeDataService::buildPeriodDelta(current, previous, 30, 1, 1, 1);
  ASSERT_EQ(delta.appDeltas.size(), 20u);
  EXPECT_EQ(delta.appDeltas[0].appName, "gone");
  EXPECT_EQ(delta.appDeltas[0].currentSeconds, 0);
  EXPECT_EQ(delta.appDeltas[1].appName, "app29");
}

TEST_F(QueriesTest, InsightSentencesAndThresholds) {
  auto s = service();
  auto sentiment = [&](double average) { return s.buildInsights({}, {}, std::nullopt, {}, 0, average)[1].sentiment; };
  EXPECT_EQ(sentiment(14399), InsightSentiment::positive);
  EXPECT_EQ(sentiment(14400), InsightSentiment::neutral);
  EXPECT_EQ(sentiment(21600), InsightSentiment::neutral);
  EXPECT_EQ(sentiment(21601), InsightSentiment::negative);

  const auto empty = s.buildInsights({}, {}, std::nullopt, {}, 0, 0);
  ASSERT_EQ(empty.size(), 3u);
  EXPECT_EQ(empty[0].text, "Total screen time: 0.0h across the selected period");
  EXPECT_EQ(empty[2].text, "You used 0 different apps");

  std::vector<AppUsageSummary> top;
  for (const char* app : {"org.gnome.Terminal", "b", "c", "d", "e"}) top.push_back({app, 3600, 1});
  SessionBucket shortOnes, longer;
  shortOnes.label = "<1m";
  shortOnes.sessionCount = 7;
  longer.label = "1\u20135m";
  longer.sessionCount = 7;
  const auto full = s.buildInsights(top, {shortOnes, longer}, LongestSession{"org.gnome.Terminal", 7200, Date{}},
                                    {{1, 7200, "firefox-esr"}, {5, 7200, "b"}}, 7200, std::nan(""));
  ASSERT_EQ(full.size(), 8u);
  EXPECT_EQ(full[1].text, "Your daily average is 0.0h");  // not-a-number never reaches the text
  EXPECT_EQ(full[2].text, "Terminal accounts for 50% of your screen time");
  EXPECT_EQ(full[3].text, "You used 5+ different apps");
  EXPECT_EQ(full[4].text, "Longest session: 2h 0m in Terminal");
  EXPECT_EQ(full[4].sentiment, InsightSentiment::neutral);
  EXPECT_EQ(full[5].text, "Most sessions are <1m long (7 sessions)");
  EXPECT_EQ(full[6].text, "Mondays are your busiest \u2014 2.0h avg, mostly firefox-esr");
  EXPECT_EQ(full[7].text, "Mondays are your lightest \u2014 2.0h avg");
  // Each app named is noted, so a screen can name it in its display mode.
  const auto recorded = [](const Insight& insight) {
    return insight.textNaming([](const std::string& app) { return "<" + app + ">"; });
  };
  EXPECT_EQ(recorded(full[2]), "<org.gnome.Terminal> accounts for 50% of your screen time");
  EXPECT_EQ(recorded(full[4]), "Longest session: 2h 0m in <org.gnome.Terminal>");
  EXPECT_EQ(recorded(full[6]), "Mondays are your busiest \u2014 2.0h avg, mostly <firefox-esr>");
  EXPECT_EQ(recorded(full[0]), full[0].text);
  EXPECT_NE(full[0].id, s.buildInsights(top, {}, std::nullopt, {}, 7200, 0)[0].id);
}

TEST_F(QueriesTest, DashboardOfAnEmptyRange) {
  auto s = service();
  const auto data = s.fetchDashboardComposite(range(day(2024, 3, 4), day(2024, 3, 10)), 0);
  EXPECT_EQ(data.summary.totalSeconds, 0);
  EXPECT_TRUE(data.topApps.empty());
  EXPECT_EQ(data.periodSummary.topAppName, "None");
  EXPECT_EQ(data.sparklinePoints.size(), 7u);
  EXPECT_EQ(data.heatmapCells.size(), 168u);
  EXPECT_EQ(data.heatmapMax, 0);
  EXPECT_FALSE(data.longestSession);
  EXPECT_EQ(data.insights.size(), 3u);
  ASSERT_TRUE(data.periodDelta);
  EXPECT_EQ(data.periodDelta->percentChange, 0);
  EXPECT_TRUE(data.hourlyTrendPoints.empty());  // week granularity
}

TEST_F(QueriesTest, DashboardFiguresOnAWeek) {
  insert({{"a", "2024-03-11T09:00:00", 1500},
          {"a", "2024-03-12T09:00:00", 1499},
          {"b", "2024-03-12T14:30:00", 7201},
          {"x.org", "2024-03-12T15:00:00", 100, "web_usage"},
          {"a", "2024-03-05T09:00:00", 600}});
  auto s = service();
  const auto data = s.fetchDashboardComposite(range(day(2024, 3, 11), day(2024, 3, 17)), 5);
  EXPECT_EQ(data.summary.focusBlocks, 2);
  EXPECT_NEAR(data.summary.averageDailySeconds, (1500 + 1499 + 7201 + 100) / 7.0, 1e-9);
  EXPECT_NEAR(data.periodSummary.totalSeconds, 1500 + 1499 + 7201, 0.01);  // web excluded
  EXPECT_NEAR(data.periodSummary.previousTotalSeconds, 600, 0.01);
  EXPECT_EQ(data.periodSummary.peakHour, 15);
  EXPECT_EQ(data.longestSession->durationSeconds, 7201);
  EXPECT_EQ(data.insights[4].sentiment, InsightSentiment::negative);
  EXPECT_NEAR(data.periodDelta->previousTotalSeconds, 600, 0.01);
  EXPECT_GT(data.heatmapMax, 0);
}

TEST_F(QueriesTest, CalendarWeekAndDay) {
  insert({{"a", "2024-03-11T09:40:00", 3000}, {"b", "2024-03-17T23:30:00", 7200}, {"c", "garbage", 60}});
  for (auto db : {path, rawCopy()}) {
    auto s = service(db);
    const auto week = s.fetchCalendarWeekData(day(2024, 3, 11, 15));
    EXPECT_EQ(week.hourlyByDay.size(), 7u);
    EXPECT_EQ(week.rawSessionsByDay.size(), 2u);
    const auto& monday = week.hourlyByDay.at(day(2024, 3, 11));
    ASSERT_EQ(monday.size(), 2u) << db;
    EXPECT_NEAR(monday[0].totalSeconds, 1200, 0.01);
    EXPECT_NEAR(monday[1].totalSeconds, 1800, 0.01);
    const auto& sunday = week.hourlyByDay.at(day(2024, 3, 17));
    ASSERT_EQ(sunday.size(), 1u);
    EXPECT_NEAR(sunday[0].totalSeconds, 1800, 0.01);  // nothing spills past the week
    EXPECT_TRUE(week.hourlyByDay.at(day(2024, 3, 13)).empty());
  }
  auto s = service();
  const auto dayData = s.fetchCalendarDayData(day(2024, 3, 11, 18));
  ASSERT_EQ(dayData.sessions.size(), 1u);
  EXPECT_EQ(secondsSince1970(dayData.sessions[0].endTime) - secondsSince1970(dayData.sessions[0].startTime), 3000);
  EXPECT_EQ(dayData.hourlyData.size(), 2u);
}

TEST_F(QueriesTest, ContextSwitchesAndTransitions) {
  insert({{"A", "2024-03-10T09:10:00", 60}, {"A", "2024-03-10T09:20:00", 60}, {"B", "2024-03-10T09:40:00", 60},
          {"A", "2024-03-10T10:05:00", 60}, {"C", "2024-03-10T10:30:00", 60}});
  auto s = service();
  auto filter = range(day(2024, 3, 10), day(2024, 3, 10));
  const auto switches = s.fetchContextSwitchRate(filter);
  ASSERT_EQ(switches.size(), 2u);
  EXPECT_EQ(switches[0].hour, 9);
  EXPECT_EQ(switches[0].switchCount, 1);
  EXPECT_EQ(switches[1].switchCount, 2);
  EXPECT_EQ(s.fetchAppTransitions(filter, 10).size(), 3u);
  filter.selectedApps = {"A", "C"};
  const auto narrowed = s.fetchAppTransitions(filter, 10);
  ASSERT_EQ(narrowed.size(), 1u);  // B is not among the filtered rows
  EXPECT_EQ(narrowed[0].id(), "A\u2192C");
  EXPECT_TRUE(s.fetchAppTransitions(filter, 0).empty());
  const auto analytics = s.fetchDetailsAnalytics(range(day(2024, 3, 10), day(2024, 3, 10)));
  EXPECT_EQ(analytics.transitions.size(), 3u);
}

// Sessions that start in the same second follow each other in app-name
// order, whatever order they were recorded in.
TEST_F(QueriesTest, SameSecondStartsSwitchInAppNameOrder) {
  insert({{"C", "2024-03-10T09:00:00", 60},
          {"B", "2024-03-10T10:00:00", 60},
          {"A", "2024-03-10T10:00:00", 60}});
  const auto transitions =
      service().fetchAppTransitions(range(day(2024, 3, 10), day(2024, 3, 10)), 10);
  ASSERT_EQ(transitions.size(), 2u);
  EXPECT_EQ(transitions[0].id(), "A\u2192B");
  EXPECT_EQ(transitions[1].id(), "C\u2192A");
}

TEST_F(QueriesTest, DetailsHonourTheLimitAndTheSelectedApp) {
  insert({{"a", "2024-03-10T09:00:00", 60}, {"a", "2024-03-10T10:00:00", 0}, {"b", "2024-03-10T11:00:00", 30},
          {"b", "2024-03-10T12:00:00", 30, "web_usage"}});
  auto s = service();
  const auto filter = range(day(2024, 3, 10), day(2024, 3, 10));
  const auto all = s.fetchDetailsData(filter, std::string("   \n"), 0);
  EXPECT_EQ(all.sessions.size(), 1u);
  EXPECT_EQ(all.totalSessionCount, 4);
  EXPECT_NEAR(all.totalSeconds, 120, 0.01);
  EXPECT_EQ(all.uniqueAppCount, 2);
  const auto one = s.fetchDetailsData(filter, std::string(" a \n"), 10);
  EXPECT_EQ(one.sessions.size(), 2u);
  EXPECT_EQ(one.totalSessionCount, 2);
  EXPECT_EQ(one.appFilterOptions.size(), all.appFilterOptions.size());
  const auto first = s.fetchRawSessions(filter);
  const auto second = s.fetchRawSessions(filter);
  EXPECT_NE(first[0].id, second[0].id);
  EXPECT_EQ(first[0].startTime, second[0].startTime);
}

TEST_F(QueriesTest, TodaySummaryFromTheClock) {
  insert({{"a", "2024-03-09T10:00:00", 900}, {"a", "2024-03-10T08:30:00", 3600},
          {"b", "2024-03-10T10:00:00", 600}, {"w.org", "2024-03-10T11:00:00", 9000, "web_usage"}});
  auto s = service();
  const auto today = s.fetchTodaySummary();
  EXPECT_NEAR(today.todayTotalSeconds, 4200, 0.01);
  EXPECT_NEAR(today.yesterdayTotalSeconds, 900, 0.01);
  EXPECT_EQ(today.appsUsedCount, 2);
  EXPECT_EQ(today.topAppName, "a");
  EXPECT_EQ(today.peakHour, 11);  // the web row counts in the hourly split
  clock->setSecondsSince1970(1710072000.0 + 86400);
  const auto tomorrow = s.fetchTodaySummary();
  EXPECT_EQ(tomorrow.todayTotalSeconds, 0);
  EXPECT_NEAR(tomorrow.yesterdayTotalSeconds, 4200, 0.01);
  EXPECT_EQ(tomorrow.topAppName, "None");
}

TEST_F(QueriesTest, SnapshotRollupRows) {
  insert({{"a", "2024-03-10T10:40:00", 1800, "app_usage", std::nullopt}, {"w", "2024-03-12T23:00:00", 60, "web_usage", std::nullopt}});
  auto s = service();
  const auto rows = s.fetchSnapshotRollupRows(day(2024, 3, 10, 15, 20), day(2024, 3, 12, 8));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].day, "2024-03-10");
  EXPECT_EQ(rows[0].hour, 10);
  EXPECT_EQ(rows[0].sessionCount, 1);
  EXPECT_NEAR(rows[0].totalSeconds, 1200, 0.01);
  EXPECT_EQ(rows[2].appName, "w");
  auto notReady = service(rawCopy());
  try {
    notReady.fetchSnapshotRollupRows(day(2024, 3, 10), day(2024, 3, 12));
    FAIL();
  } catch (const ScreenTimeDataError& error) {
    EXPECT_EQ(error.kind(), ScreenTimeDataError::Kind::schemaMismatch);
    EXPECT_EQ(error.details(), "Usage hourly rollups are not ready.");
  }
}

TEST_F(QueriesTest, SessionBucketsAndWeekdayAverages) {
  insert({{"a", "2024-03-04T09:00:00", 59.9}, {"a", "2024-03-04T09:10:00", 60}, {"a", "2024-03-04T09:20:00", 3600},
          {"A", "2024-03-11T09:00:00", 7200}, {"B", "2024-03-18T09:00:00", 10800}, {"A", "2024-03-18T12:00:00", 7200}});
  auto s = service();
  const auto filter = range(day(2024, 3, 11), day(2024, 3, 18));
  const auto buckets = s.fetchSessionBuckets(range(day(2024, 3, 4), day(2024, 3, 4)));
  ASSERT_EQ(buckets.size(), 3u);
  EXPECT_EQ(buckets[0].label, "<1m");
  EXPECT_EQ(buckets[1].label, "1\u20135m");
  EXPECT_EQ(buckets[2].label, "60m+");
  const auto report = s.fetchReportCore(filter, 5, 5);
  ASSERT_EQ(report.weekdayAverages.size(), 1u);
  EXPECT_EQ(report.weekdayAverages[0].topApp, "A");
  EXPECT_EQ(report.weekdayAverages[0].averageSeconds, 7200);
}

TEST_F(QueriesTest, ConcurrentOperationsUseTheirOwnConnections) {
  insert({{"a", "2024-03-10T09:00:00", 60}});
  auto good = service();
  auto broken = service(dir / "missing.db");
  std::vector<AppUsageSummary> apps;
  std::string error;
  std::thread first([&] {
    for (int i = 0; i < 20; ++i) apps = good.fetchTopApps(range(day(2024, 3, 10), day(2024, 3, 10)), 5);
  });
  std::thread second([&] {
    try {
      broken.fetchTopApps(range(day(2024, 3, 10), day(2024, 3, 10)), 5);
    } catch (const ScreenTimeDataError& e) {
      error = e.description();
    }
  });
  first.join();
  second.join();
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].appName, "a");
  EXPECT_THAT(error, ::testing::HasSubstr("SCREENTIME_DB_PATH is set"));
}

TEST_F(QueriesTest, AFailingStatementFailsTheWholeOperation) {
  auto other = service(dir / "no-usage.db");
  {
    auto db = sql::Database::open(dir / "no-usage.db", {.mode = sql::OpenMode::ReadWriteCreate});
    db.execute("CREATE TABLE usage (app_name TEXT, duration_seconds REAL, start_time TEXT, stream_type TEXT)");
  }
  // No metadata_hash column: the direct-observation probe fails, and with it the operation.
  EXPECT_THROW(other.fetchDashboardComposite(range(day(2024, 3, 10), day(2024, 3, 10)), 3), ScreenTimeDataError);
}

class DstQueriesTest : public QueriesTest {
 protected:
  DstQueriesTest() : QueriesTest("America/New_York") {}
};

TEST_F(DstQueriesTest, DenseSeriesAcrossClockChanges) {
  insert({{"a", "2024-03-10T01:30:00", 600}, {"a", "2024-03-10T03:15:00", 600}, {"a", "2024-11-03T01:30:00", 60}});
  auto s = service();
  const auto trend = s.fetchTrend(range(day(2024, 3, 9), day(2024, 3, 11)));
  ASSERT_EQ(trend.size(), 3u);
  EXPECT_EQ(calendar->formatTimestamp(trend[2].date), "2024-03-11T00:00:00");
  EXPECT_NEAR(trend[1].totalSeconds, 1200, 0.01);
  EXPECT_EQ(secondsSince1970(trend[2].date) - secondsSince1970(trend[1].date), 23 * 3600);

  auto dayFilter = range(day(2024, 3, 10), day(2024, 3, 10), TimeGranularity::day);
  const auto trendData = s.fetchTrendData(dayFilter, 3);
  ASSERT_EQ(trendData.trend.size(), 24u);
  EXPECT_EQ(trendData.trend[2].date, trendData.trend[3].date);  // 2:00 does not exist that day
  EXPECT_NEAR(trendData.trend[1].totalSeconds, 600, 0.01);

  const auto month = s.fetchCalendarMonthData(range(day(2024, 11, 1), day(2024, 11, 30)), 3);
  EXPECT_EQ(month.dailyTotals.size(), 30u);
  EXPECT_EQ(month.dailyTotals.at(day(2024, 11, 3)), 60);
}

}  // namespace
}  // namespace kelvra
