#include "demo/demo_screen_time_data_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "demo/demo_blocking_rule_store.h"
#include "demo/demo_browsing_history_service.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

const LocalCalendar& utc() {
  static const LocalCalendar calendar("UTC", 2);
  return calendar;
}

Date at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return *utc().dateFromComponents(year, month, day, hour, minute, second);
}

// Monday 9 March 2026 … Sunday 15 March 2026.
constexpr int kMonday = 9;

DemoUsageSession session(const std::string& app, Date start, double duration) {
  return {app, start, duration};
}

std::shared_ptr<DemoScreenTimeDataService> serviceWith(std::vector<DemoUsageSession> sessions,
                                                       Date now = at(2026, 3, 15, 12)) {
  return std::make_shared<DemoScreenTimeDataService>(
      std::make_shared<ManualClock>(now), utc(), std::move(sessions),
      std::map<std::string, std::string>{
          {"A", "Development"}, {"B", "Research"}, {"C", "Research"}});
}

FilterSnapshot range(Date start, Date end) {
  FilterSnapshot filters;
  filters.startDate = start;
  filters.endDate = end;
  return filters;
}

FilterSnapshot wholeWeek() {
  return range(at(2026, 3, kMonday), at(2026, 3, 15, 23, 59, 59));
}

std::vector<std::string> apps(const std::vector<DemoUsageSession>& sessions) {
  std::vector<std::string> names;
  for (const auto& s : sessions) names.push_back(s.appName);
  return names;
}

// ---- Filter ---------------------------------------------------------------------------

TEST(DemoFilter, EachFieldRestrictsAsSpecified) {
  // One session per name so the expected lists read as names.
  const auto service = serviceWith({
      session("A", at(2026, 3, 8, 23, 30), 60),      // Sunday 23:30
      session("B", at(2026, 3, kMonday, 9, 0), 59),  // Monday 09:00 (the range start)
      session("C", at(2026, 3, kMonday, 9, 59), 61),
      session("X", at(2026, 3, 10, 1, 0), 1800),   // Tuesday 01:00, no category entry
      session("A", at(2026, 3, 11, 16, 0), 3600),  // Wednesday 16:00
      session("B", at(2026, 3, 11, 17, 0), 600),   // Wednesday 17:00 (the range end)
  });
  struct Case {
    const char* name;
    std::function<void(FilterSnapshot&)> change;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"nothing selected", [](FilterSnapshot&) {}, {"B", "C", "X", "A", "B"}},
      {"apps", [](FilterSnapshot& f) { f.selectedApps = {"B"}; }, {"B", "B"}},
      {"apps are case-sensitive", [](FilterSnapshot& f) { f.selectedApps = {"b"}; }, {}},
      {"category", [](FilterSnapshot& f) { f.selectedCategories = {"Research"}; }, {"B", "C", "B"}},
      {"Other is the unmapped apps",
       [](FilterSnapshot& f) { f.selectedCategories = {"Other"}; },
       {"X"}},
      {"minimum inclusive",
       [](FilterSnapshot& f) { f.minDurationSeconds = 61; },
       {"C", "X", "A", "B"}},
      {"maximum inclusive", [](FilterSnapshot& f) { f.maxDurationSeconds = 61; }, {"B", "C"}},
      {"weekday", [](FilterSnapshot& f) { f.weekdayFilter = {3}; }, {"A", "B"}},
      {"hours 9 to 17 exclude 17",
       [](FilterSnapshot& f) {
         f.timeOfDayRanges = {TimeOfDayRange{"r", 9, 17}};
       },
       {"B", "C", "A"}},
      {"over midnight",
       [](FilterSnapshot& f) {
         f.timeOfDayRanges = {TimeOfDayRange{"r", 22, 2}};
       },
       {"X"}},
      {"equal hours match nothing",
       [](FilterSnapshot& f) {
         f.timeOfDayRanges = {TimeOfDayRange{"r", 9, 9}};
       },
       {}},
      {"any of several ranges",
       [](FilterSnapshot& f) {
         f.timeOfDayRanges = {TimeOfDayRange{"r", 9, 9}, TimeOfDayRange{"s", 17, 18}};
       },
       {"B"}},
      {"heat-map cell",
       [](FilterSnapshot& f) {
         f.selectedHeatmapCells = {{1, 9}};
       },
       {"B", "C"}},
      {"end before start", [](FilterSnapshot& f) { std::swap(f.startDate, f.endDate); }, {}},
      {"combined",
       [](FilterSnapshot& f) {
         f.selectedCategories = {"Research"};
         f.weekdayFilter = {1};
         f.minDurationSeconds = 60;
       },
       {"C"}},
  };
  for (const auto& c : cases) {
    auto filters = range(at(2026, 3, kMonday, 9, 0), at(2026, 3, 11, 17, 0));
    c.change(filters);
    EXPECT_EQ(apps(service->filteredSessions(filters)), c.expected) << c.name;
  }
}

TEST(DemoFilter, GeneratedDataAnswersFilteredQueries) {
  const ManualClock clock(at(2026, 3, 11, 10));
  const auto service = DemoScreenTimeDataService::makeDemo(
      std::shared_ptr<const Clock>(&clock, [](auto*) {}), utc());
  auto filters = range(at(2026, 3, 4), at(2026, 3, 11, 10));
  filters.selectedCategories = {"Planning"};
  const auto top = service->fetchTopApps(filters, 10);
  ASSERT_EQ(top.size(), 3u);
  for (const auto& app : top) {
    EXPECT_TRUE(app.appName == "org.gnome.Gnote" || app.appName == "org.gnome.Calendar" ||
                app.appName == "org.gnome.Todo")
        << app.appName;
  }
  EXPECT_EQ(service->fetchTopCategories(filters, 10).size(), 1u);
  const auto again = service->fetchTopApps(filters, 10);
  ASSERT_EQ(again.size(), top.size());
  for (std::size_t i = 0; i < top.size(); ++i) {
    EXPECT_EQ(again[i].appName, top[i].appName);
    EXPECT_EQ(again[i].totalSeconds, top[i].totalSeconds);
  }

  filters.selectedCategories.clear();
  filters.weekdayFilter = {0, 6};
  for (const auto& session : service->fetchRawSessions(filters)) {
    const int weekday = utc().weekday(session.startTime);
    EXPECT_TRUE(weekday == 0 || weekday == 6);
  }
  EXPECT_FALSE(service->fetchRawSessions(filters).empty());
}

// ---- Boundaries and the daily average ----------------------------------------------------

TEST(DemoBoundaries, DailyAverageDividesByTheDaysOfTheRange) {
  const auto service = serviceWith({session("A", at(2026, 3, 10, 10), 7000)});
  struct Case {
    const char* name;
    FilterSnapshot filters;
    double average;
  };
  const std::vector<Case> cases = {
      {"Monday to Sunday 23:59:59", wholeWeek(), 1000},
      {"Monday to Sunday 18:00", range(at(2026, 3, kMonday), at(2026, 3, 15, 18)), 1000},
      {"within one day", range(at(2026, 3, 10), at(2026, 3, 10, 18)), 7000},
      {"end before start", range(at(2026, 3, 15), at(2026, 3, kMonday)), 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(service->fetchDashboardSummary(c.filters).averageDailySeconds, c.average)
        << c.name;
  }
}

TEST(DemoBoundaries, ASessionOnAPeriodBoundaryCountsOnce) {
  // A session at exactly the start of the current week and one inside the previous week.
  const auto service =
      serviceWith({session("A", at(2026, 3, 2, 12), 600), session("B", at(2026, 3, kMonday), 900)});
  const auto filters = wholeWeek();
  const auto summary = service->periodSummary(filters);
  EXPECT_DOUBLE_EQ(summary.totalSeconds, 900);
  EXPECT_DOUBLE_EQ(summary.previousTotalSeconds, 600);
  const auto delta = service->previousPeriodDelta(filters);
  ASSERT_TRUE(delta);
  EXPECT_DOUBLE_EQ(delta->currentTotalSeconds, 900);
  EXPECT_DOUBLE_EQ(delta->previousTotalSeconds, 600);
  EXPECT_EQ(delta->previousAppsUsed, 1);

  // The same when the screen passes both periods itself.
  const auto previous = range(at(2026, 3, 2), at(2026, 3, kMonday));
  const auto compared = service->fetchPeriodComparison(filters, previous);
  EXPECT_DOUBLE_EQ(compared.currentTotalSeconds, 900);
  EXPECT_DOUBLE_EQ(compared.previousTotalSeconds, 600);
  // A previous filter that stops short of the current start still includes its own end.
  const auto earlier = range(at(2026, 3, 2), at(2026, 3, 2, 12));
  EXPECT_DOUBLE_EQ(service->fetchPeriodComparison(filters, earlier).previousTotalSeconds, 600);
}

TEST(DemoBoundaries, AMidnightSessionBelongsToTheDayItStarts) {
  const Date midnight = at(2026, 3, 11);
  const auto service =
      serviceWith({session("A", at(2026, 3, 10, 22), 600), session("B", midnight, 900),
                   session("C", at(2026, 3, 11, 8), 300)},
                  at(2026, 3, 11, 9));
  const auto tuesday = service->fetchCalendarDayData(at(2026, 3, 10, 15));
  ASSERT_EQ(tuesday.sessions.size(), 1u);
  EXPECT_EQ(tuesday.sessions[0].appName, "A");
  const auto wednesday = service->fetchCalendarDayData(midnight);
  ASSERT_EQ(wednesday.sessions.size(), 2u);
  EXPECT_EQ(wednesday.sessions[0].appName, "C");  // newest first
  EXPECT_EQ(wednesday.sessions[1].appName, "B");
  EXPECT_EQ(service->fetchHourlyAppUsage(at(2026, 3, 10, 1)).size(), 1u);

  const auto today = service->fetchTodaySummary();
  EXPECT_DOUBLE_EQ(today.todayTotalSeconds, 1200);
  EXPECT_DOUBLE_EQ(today.yesterdayTotalSeconds, 600);

  // The week window of Wednesday 4 March ends at the midnight that opens 11 March.
  const auto week = service->fetchCalendarWeekData(at(2026, 3, 4));
  EXPECT_EQ(week.rawSessionsByDay.size(), 1u);
  EXPECT_EQ(week.rawSessionsByDay.count(at(2026, 3, 10)), 1u);
}

// ---- Rankings, summaries, comparisons -----------------------------------------------------

TEST(DemoRankings, TopAppsAndCategories) {
  const auto service =
      serviceWith({session("A", at(2026, 3, 10, 9), 600), session("B", at(2026, 3, 10, 10), 2000),
                   session("A", at(2026, 3, 10, 11), 900), session("X", at(2026, 3, 10, 12), 100),
                   session("Y", at(2026, 3, 10, 13), 50), session("C", at(2026, 3, 10, 14), 10)});
  const auto all = service->sessions();
  const auto top = service->topApps(all, 10);
  ASSERT_EQ(top.size(), 5u);
  EXPECT_EQ(top[0].appName, "B");
  EXPECT_EQ(top[1].appName, "A");
  EXPECT_DOUBLE_EQ(top[1].totalSeconds, 1500);
  EXPECT_EQ(top[1].sessionCount, 2);
  EXPECT_TRUE(service->topApps(all, 0).empty());
  EXPECT_TRUE(service->topApps(all, -3).empty());
  EXPECT_EQ(service->topApps(all, 2).size(), 2u);

  const auto categories = service->topCategories(all, 10);
  ASSERT_EQ(categories.size(), 3u);
  EXPECT_EQ(categories[0].category, "Research");  // B and C
  EXPECT_DOUBLE_EQ(categories[0].totalSeconds, 2010);
  EXPECT_EQ(categories[2].category, "Other");  // X and Y together
  EXPECT_DOUBLE_EQ(categories[2].totalSeconds, 150);
}

TEST(DemoRankings, LongestSessionAndFocusBlocks) {
  const auto service = serviceWith(
      {session("A", at(2026, 3, 10, 9), 3600), session("B", at(2026, 3, 10, 11), 3600),
       session("C", at(2026, 3, 10, 13), 1500), session("C", at(2026, 3, 10, 14), 1499)});
  const auto longest = service->longestSession(service->sessions());
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->appName, "A");
  EXPECT_EQ(longest->startDate, at(2026, 3, 10, 9));
  EXPECT_FALSE(service->longestSession({}));
  EXPECT_EQ(service->fetchDashboardSummary(wholeWeek()).focusBlocks, 3);
}

TEST(DemoRankings, PeriodSummaryAndInsights) {
  const auto service = serviceWith({session("A", at(2026, 3, 10, 9, 5), 1000),
                                    session("B", at(2026, 3, 10, 9, 40), 500),
                                    session("A", at(2026, 3, 10, 14), 1200)});
  auto filters = wholeWeek();
  filters.granularity = TimeGranularity::week;
  const auto summary = service->periodSummary(filters);
  EXPECT_EQ(summary.granularity, TimeGranularity::week);
  EXPECT_EQ(summary.peakHour, 9);
  EXPECT_DOUBLE_EQ(summary.peakHourSeconds, 1500);
  EXPECT_EQ(summary.appsUsedCount, 2);
  EXPECT_EQ(summary.topAppName, "A");
  EXPECT_DOUBLE_EQ(summary.topAppSeconds, 2200);
  const auto insights = service->demoInsights(filters);
  ASSERT_EQ(insights.size(), 3u);
  EXPECT_EQ(insights[0].text,
            "Demo data suggests your deepest work happens around 9:00, mostly in A.");
  EXPECT_EQ(insights[0].icon, "sparkles");
  EXPECT_EQ(insights[1].sentiment, InsightSentiment::neutral);
  EXPECT_EQ(insights[2].text, "Development time is up compared with the previous period.");
  EXPECT_NE(insights[0].id, service->demoInsights(filters)[0].id);

  const auto empty = service->periodSummary(range(at(2026, 3, 1), at(2026, 3, 1)));
  EXPECT_EQ(empty.topAppName, "None");
  EXPECT_EQ(empty.peakHour, 0);
  EXPECT_EQ(empty.appsUsedCount, 0);
  EXPECT_DOUBLE_EQ(empty.previousTotalSeconds, 0);
  EXPECT_EQ(service->demoInsights(range(at(2026, 3, 1), at(2026, 3, 1)))[0].text,
            "Demo data suggests your deepest work happens around 0:00, mostly in None.");
  EXPECT_FALSE(service->previousPeriodDelta(range(at(2026, 3, 1), at(2026, 3, 1))));
}

TEST(DemoRankings, PeriodComparison) {
  const auto service = serviceWith({});
  const Date t = at(2026, 3, 10, 9);
  struct Case {
    std::vector<DemoUsageSession> current, previous;
    double percent;
  };
  const std::vector<Case> cases = {
      {{session("A", t, 60)}, {}, 100},
      {{}, {}, 0},
      {{session("A", t, 1800)}, {session("A", t, 3600)}, -50},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(service->periodComparison(c.current, c.previous).percentChange, c.percent);

  std::vector<DemoUsageSession> current, previous;
  for (int i = 0; i < 10; ++i)
    current.push_back(session("app" + std::to_string(i), t, 100.0 * (i + 1)));
  previous.push_back(session("gone", t, 5000));
  const auto delta = service->periodComparison(current, previous);
  ASSERT_EQ(delta.appDeltas.size(), 8u);
  EXPECT_EQ(delta.appDeltas[0].appName, "gone");
  EXPECT_DOUBLE_EQ(delta.appDeltas[0].currentSeconds, 0);
  EXPECT_EQ(delta.appDeltas[1].appName, "app9");
  EXPECT_EQ(delta.appDeltas[7].appName, "app3");
  EXPECT_EQ(delta.currentAppsUsed, 10);
  EXPECT_EQ(delta.previousAppsUsed, 1);
}

TEST(DemoRankings, WeekdayAveragesOverDaysWithUse) {
  const auto service = serviceWith({session("A", at(2026, 3, 2, 9), 3600),
                                    session("B", at(2026, 3, kMonday, 9), 1000),
                                    session("B", at(2026, 3, kMonday, 10), 800)});
  const auto averages = service->weekdayAverages(service->sessions());
  ASSERT_EQ(averages.size(), 7u);
  EXPECT_EQ(averages[1].weekday, 1);
  EXPECT_DOUBLE_EQ(averages[1].averageSeconds, 2700);
  EXPECT_EQ(averages[1].topApp, "A");
  for (int weekday : {0, 2, 3, 4, 5, 6}) {
    EXPECT_DOUBLE_EQ(averages[weekday].averageSeconds, 0);
    EXPECT_EQ(averages[weekday].topApp, "\u2014");
  }
}

TEST(DemoRankings, TodaySummaryFollowsTheClock) {
  const auto service = serviceWith(
      {session("A", at(2026, 3, 10, 9), 600), session("A", at(2026, 3, 11, 9), 600),
       session("B", at(2026, 3, 11, 9, 30), 900), session("A", at(2026, 3, 11, 11), 700)},
      at(2026, 3, 11, 10));
  const auto today = service->fetchTodaySummary();
  EXPECT_DOUBLE_EQ(today.todayTotalSeconds, 1500);  // the 11:00 session lies after now
  EXPECT_DOUBLE_EQ(today.yesterdayTotalSeconds, 600);
  EXPECT_EQ(today.peakHour, 9);
  EXPECT_EQ(today.appsUsedCount, 2);
  EXPECT_EQ(today.topAppName, "B");
  EXPECT_EQ(serviceWith({}, at(2026, 3, 11, 10))->fetchTodaySummary().topAppName, "None");
}

// ---- Time series, daily breakdowns, calendar --------------------------------------------------

TEST(DemoTimeSeries, SparklineBucketsAndLimits) {
  const auto service =
      serviceWith({session("A", at(2026, 3, 3, 9), 100), session("A", at(2026, 3, 20, 9), 200)});
  auto filters = range(at(2026, 1, 1), at(2026, 12, 31));
  filters.granularity = TimeGranularity::year;
  auto points = service->sparklinePoints(filters, 30);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].date, at(2026, 3, 1));
  EXPECT_DOUBLE_EQ(points[0].totalSeconds, 300);
  filters.granularity = TimeGranularity::month;
  EXPECT_EQ(service->sparklinePoints(filters, 30).size(), 2u);

  std::vector<DemoUsageSession> days;
  for (int d = 0; d < 40; ++d) days.push_back(session("A", at(2026, 1, 1 + d, 9), 60));
  const auto many = serviceWith(days);
  points = many->sparklinePoints(range(at(2026, 1, 1), at(2026, 3, 1)), 30);
  ASSERT_EQ(points.size(), 30u);
  EXPECT_EQ(points.front().date, at(2026, 1, 11));
  EXPECT_EQ(points.back().date, at(2026, 2, 9));
  EXPECT_EQ(many->sparklinePoints(range(at(2026, 1, 1), at(2026, 1, 10, 23)), 30).size(), 10u);
  EXPECT_EQ(many->trendPoints(range(at(2026, 1, 1), at(2026, 3, 1))).size(), 40u);
}

TEST(DemoTimeSeries, HourlyTrendAndHourlyAppUsage) {
  const auto service = serviceWith(
      {session("A", at(2026, 3, 10, 9, 59, 59), 60), session("A", at(2026, 3, 10, 10), 600),
       session("B", at(2026, 3, 10, 10, 30), 1200), session("A", at(2026, 3, 10, 9), 60)});
  const auto points = service->hourlyTrendPoints(wholeWeek());
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].date, at(2026, 3, 10, 9));
  EXPECT_DOUBLE_EQ(points[0].totalSeconds, 120);
  EXPECT_EQ(points[1].date, at(2026, 3, 10, 10));

  const auto usage = service->hourlyAppUsage({session("A", at(2026, 3, 10, 10), 600),
                                              session("B", at(2026, 3, 10, 10, 30), 1200),
                                              session("A", at(2026, 3, 10, 9), 60)});
  ASSERT_EQ(usage.size(), 3u);
  EXPECT_EQ(std::make_tuple(usage[0].hour, usage[0].appName, usage[0].totalSeconds),
            std::make_tuple(9, "A", 60.0));
  EXPECT_EQ(std::make_tuple(usage[1].hour, usage[1].appName, usage[1].totalSeconds),
            std::make_tuple(10, "B", 1200.0));
  EXPECT_EQ(std::make_tuple(usage[2].hour, usage[2].appName, usage[2].totalSeconds),
            std::make_tuple(10, "A", 600.0));
}

TEST(DemoTimeSeries, DailyBreakdownFocusDaysAndMonth) {
  const auto service =
      serviceWith({session("A", at(2026, 3, 10, 9), 1500), session("B", at(2026, 3, 10, 10), 1800),
                   session("C", at(2026, 3, 10, 11), 1000), session("A", at(2026, 3, 12, 9), 100)});
  const auto all = service->sessions();
  const auto breakdown = service->dailyBreakdown(all, 2);
  ASSERT_EQ(breakdown.size(), 3u);
  EXPECT_EQ(breakdown[0].appName, "B");
  EXPECT_EQ(breakdown[1].appName, "A");
  EXPECT_EQ(breakdown[1].date, at(2026, 3, 10));
  EXPECT_EQ(breakdown[2].date, at(2026, 3, 12));
  EXPECT_TRUE(service->dailyBreakdown(all, 0).empty());

  const auto focus = service->focusDays(all);
  ASSERT_EQ(focus.size(), 2u);
  EXPECT_EQ(focus[0].focusBlocks, 2);
  EXPECT_DOUBLE_EQ(focus[0].totalSeconds, 4300);

  const auto month =
      service->fetchCalendarMonthData(range(at(2026, 3, 1), at(2026, 3, 31, 23, 59, 59)), 1);
  EXPECT_EQ(month.dailyTotals.size(), 2u);
  EXPECT_DOUBLE_EQ(month.dailyTotals.at(at(2026, 3, 10)), 4300);
  ASSERT_EQ(month.dailyApps.at(at(2026, 3, 10)).size(), 1u);
  EXPECT_EQ(month.dailyApps.at(at(2026, 3, 10))[0].appName, "B");
}

TEST(DemoTimeSeries, CalendarWeekHasOnlyDaysWithSessions) {
  const auto service =
      serviceWith({session("A", at(2026, 3, kMonday, 9), 60), session("B", at(2026, 3, 11, 9), 60),
                   session("B", at(2026, 3, 11, 12), 60)});
  const auto week = service->fetchCalendarWeekData(at(2026, 3, kMonday, 15));
  EXPECT_EQ(week.hourlyByDay.size(), 2u);
  EXPECT_EQ(week.rawSessionsByDay.size(), 2u);
  ASSERT_EQ(week.rawSessionsByDay.at(at(2026, 3, 11)).size(), 2u);
  EXPECT_EQ(week.rawSessionsByDay.at(at(2026, 3, 11))[0].startTime, at(2026, 3, 11, 12));
}

// ---- Heat maps, session lists, switching ------------------------------------------------------

TEST(DemoSessionAnalytics, SessionBuckets) {
  const auto service = serviceWith({});
  const Date t = at(2026, 3, 10);
  const auto buckets = service->sessionBuckets({session("A", t, 899), session("A", t, 900),
                                                session("A", t, 1799), session("A", t, 1800),
                                                session("A", t, 3599), session("A", t, 3600)});
  const std::vector<std::pair<std::string, int>> expected = {
      {"< 15m", 1}, {"15\u201330m", 2}, {"30\u201360m", 2}, {"1h+", 1}};
  ASSERT_EQ(buckets.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(buckets[i].label, expected[i].first);
    EXPECT_EQ(buckets[i].sessionCount, expected[i].second);
  }
  for (const auto& bucket : service->sessionBuckets({})) EXPECT_EQ(bucket.sessionCount, 0);
}

TEST(DemoSessionAnalytics, HeatmapStartsOnSunday) {
  const auto service = serviceWith({session("A", at(2026, 3, kMonday, 0, 10), 100),
                                    session("A", at(2026, 3, 8, 23, 10), 300),
                                    session("B", at(2026, 3, 8, 23, 50), 50)});
  const auto composite =
      service->fetchDashboardComposite(range(at(2026, 3, 8), at(2026, 3, kMonday, 23)), 5);
  ASSERT_EQ(composite.heatmapCells.size(), 2u);
  EXPECT_EQ(composite.heatmapCells[0].weekday, 0);
  EXPECT_EQ(composite.heatmapCells[0].hour, 23);
  EXPECT_DOUBLE_EQ(composite.heatmapCells[0].totalSeconds, 350);
  EXPECT_EQ(composite.heatmapCells[1].weekday, 1);
  EXPECT_DOUBLE_EQ(composite.heatmapMax, 350);
  EXPECT_EQ(service->heatmapCellAppUsage(service->sessions()).size(), 3u);
  EXPECT_DOUBLE_EQ(serviceWith({})->fetchDashboardComposite(wholeWeek(), 5).heatmapMax, 0);
}

TEST(DemoSessionAnalytics, RawSessionsAndDetails) {
  const auto service =
      serviceWith({session("A", at(2026, 3, 10, 10), 90), session("B", at(2026, 3, 10, 11), 300),
                   session("A", at(2026, 3, 10, 12), 200)});
  const auto raw = service->rawSessions(service->sessions(), 10);
  ASSERT_EQ(raw.size(), 3u);
  EXPECT_EQ(raw[2].endTime, at(2026, 3, 10, 10, 1, 30));
  EXPECT_EQ(raw[0].startTime, at(2026, 3, 10, 12));
  EXPECT_TRUE(service->rawSessions(service->sessions(), 0).empty());

  const auto filters = wholeWeek();
  for (const std::optional<std::string>& none :
       {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    const auto details = service->fetchDetailsData(filters, none, 2);
    EXPECT_EQ(details.sessions.size(), 2u);
    EXPECT_EQ(details.totalSessionCount, 3);
    EXPECT_DOUBLE_EQ(details.totalSeconds, 590);
    EXPECT_EQ(details.uniqueAppCount, 2);
  }
  const auto selected = service->fetchDetailsData(filters, std::string("A"), 10);
  EXPECT_EQ(selected.totalSessionCount, 2);
  EXPECT_EQ(selected.appFilterOptions.size(), 2u);  // the choices do not shrink to the selection
  const auto missing = service->fetchDetailsData(filters, std::string("Z"), 10);
  EXPECT_TRUE(missing.sessions.empty());
  EXPECT_EQ(missing.totalSessionCount, 0);
  EXPECT_DOUBLE_EQ(missing.totalSeconds, 0);
  EXPECT_EQ(missing.uniqueAppCount, 0);
  EXPECT_EQ(missing.appFilterOptions.size(), 2u);
}

TEST(DemoSessionAnalytics, SwitchesAndTransitions) {
  const auto service = serviceWith(
      {session("A", at(2026, 3, 10, 9), 60), session("A", at(2026, 3, 10, 9, 30), 60),
       session("B", at(2026, 3, 10, 10, 15), 60), session("A", at(2026, 3, 10, 13), 60)});
  const auto analytics = service->fetchDetailsAnalytics(wholeWeek());
  ASSERT_EQ(analytics.contextSwitches.size(), 2u);
  EXPECT_EQ(analytics.contextSwitches[0].hour, 10);
  EXPECT_EQ(analytics.contextSwitches[1].hour, 13);
  EXPECT_EQ(analytics.contextSwitches[1].switchCount, 1);
  ASSERT_EQ(analytics.transitions.size(), 2u);
  EXPECT_EQ(analytics.transitions[0].fromApp, "A");
  EXPECT_EQ(analytics.transitions[0].toApp, "B");
  EXPECT_EQ(analytics.transitions[1].fromApp, "B");
  EXPECT_EQ(analytics.transitions[1].count, 1);
  EXPECT_EQ(service->fetchAppTransitions(wholeWeek(), 1).size(), 1u);

  const auto single =
      serviceWith({session("A", at(2026, 3, 10, 9), 60), session("A", at(2026, 3, 10, 10), 60)});
  EXPECT_TRUE(single->fetchContextSwitchRate(wholeWeek()).empty());
  EXPECT_TRUE(single->fetchAppTransitions(wholeWeek(), 12).empty());

  const auto overnight = serviceWith(
      {session("A", at(2026, 3, kMonday, 23, 50), 60), session("B", at(2026, 3, 10, 8), 60)});
  const auto switches = overnight->fetchContextSwitchRate(wholeWeek());
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].date, at(2026, 3, 10));
  EXPECT_EQ(switches[0].hour, 8);
}

// ---- Input answers --------------------------------------------------------------------------

TEST(DemoInputAnswers, FixedSamples) {
  const auto service = serviceWith({});
  const Date from = at(2026, 3, 10), to = at(2026, 3, 11, 14, 30);
  const auto words = service->fetchTopTypedWords(from, to, std::nullopt, 3);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].word, "refactor");
  EXPECT_EQ(words[2].word, "focus");
  EXPECT_EQ(words[2].count, 72);
  EXPECT_EQ(service->fetchTopTypedWords(from, to, std::string("x"), 20).size(), 8u);
  EXPECT_EQ(service->fetchTopTypedWords(from, to, std::nullopt, 20).back().count, 37);
  EXPECT_TRUE(service->fetchTopTypedWords(from, to, std::nullopt, 0).empty());

  const auto keys = service->fetchTopKeyCodes(from, to, 2);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(std::make_tuple(keys[0].keyCode, keys[0].label, keys[0].count),
            std::make_tuple(49, "Space", 420));
  EXPECT_EQ(std::make_tuple(keys[1].keyCode, keys[1].label, keys[1].count),
            std::make_tuple(36, "Return", 375));

  const auto bins = service->fetchCursorHeatmapBins(from, to, 2, std::nullopt);
  ASSERT_EQ(bins.size(), 28u);
  for (const auto& bin : bins) EXPECT_EQ(bin.screenID, 2);
  EXPECT_EQ(service->fetchCursorHeatmapBins(from, to, std::nullopt, std::nullopt)[0].screenID, 1);
  const std::vector<int> firstRow = {20, 33, 46, 59, 72, 85, 98};
  for (int j = 0; j < 7; ++j) {
    EXPECT_EQ(bins[j].binX, 18 + j);
    EXPECT_EQ(bins[j].binY, 10);
    EXPECT_EQ(bins[j].samples, firstRow[j]);
  }
  EXPECT_EQ(bins[7].samples, 31);
  EXPECT_EQ(bins[27].binY, 13);

  EXPECT_EQ(service->fetchClickLocations(from, to, std::nullopt, std::nullopt, 500).size(), 80u);
  const auto clicks = service->fetchClickLocations(from, to, std::nullopt, std::nullopt, 30);
  ASSERT_EQ(clicks.size(), 30u);
  EXPECT_DOUBLE_EQ(clicks[1].x, 451);
  EXPECT_DOUBLE_EQ(clicks[1].y, 227);
  EXPECT_DOUBLE_EQ(clicks[29].x, 1319);
  EXPECT_DOUBLE_EQ(clicks[29].y, 503);
  EXPECT_EQ(clicks[0].screenID, 1);

  for (bool hourly : {true, false}) {
    const auto intensity = service->fetchTypingIntensity(from, to, hourly);
    ASSERT_EQ(intensity.size(), 24u);
    EXPECT_EQ(intensity.front().date, at(2026, 3, 10, 15, 30));
    EXPECT_EQ(intensity.front().count, 191);
    EXPECT_EQ(intensity.back().date, to);
    EXPECT_EQ(intensity.back().count, 80);
  }
  EXPECT_EQ(service->fetchInputScreenIDs(from, to), std::vector<int>{1});
  EXPECT_EQ(service->fetchInputBundleIDs(from, to),
            (std::vector<std::string>{"org.gnome.Terminal", "firefox-esr", "org.gnome.Gnote"}));
  EXPECT_TRUE(service->fetchRawKeystrokeEvents(from, to, 100).empty());
  EXPECT_TRUE(service->fetchRawMouseEvents(from, to, 100).empty());
}

// The demo's sentence names its top app as the live insights and the cards do.
TEST(DemoRankings, InsightsNameAppsByTheirDisplayName) {
  const ManualClock clock(at(2026, 3, 11, 10));
  const auto week = range(at(2026, 3, 5), at(2026, 3, 11, 10));
  const auto plain = DemoScreenTimeDataService::makeDemo(std::shared_ptr<const Clock>(&clock, [](auto*) {}), utc());
  const std::string top = plain->periodSummary(week).topAppName;
  ASSERT_NE(top.find('.'), std::string::npos) << "the demo's top app is a dotted identifier";
  const std::string text = plain->demoInsights(week)[0].text;
  EXPECT_EQ(text.find(top), std::string::npos) << text;
  EXPECT_NE(text.find("mostly in " + fallbackAppDisplayName(top) + "."), std::string::npos) << text;

  const auto named = DemoScreenTimeDataService::makeDemo(std::shared_ptr<const Clock>(&clock, [](auto*) {}), utc(),
                                                         [](const std::string& app) { return "<" + app + ">"; });
  EXPECT_NE(named->demoInsights(week)[0].text.find("mostly in <" + top + ">."), std::string::npos);
}

// ---- Category mappings and the file system --------------------------------------------------

TEST(DemoCategoryMappings, WritesAreIgnoredAndTheTableIsSorted) {
  const ManualClock clock(at(2026, 3, 11, 10));
  const auto service = DemoScreenTimeDataService::makeDemo(
      std::shared_ptr<const Clock>(&clock, [](auto*) {}), utc());
  const auto before = service->fetchCategoryMappings();
  ASSERT_EQ(before.size(), 11u);
  EXPECT_TRUE(std::is_sorted(before.begin(), before.end(),
                             [](const auto& a, const auto& b) { return a.appName < b.appName; }));
  service->setCategoryMapping("org.gnome.Terminal", "Games");
  service->removeCategoryMapping("firefox-esr");
  EXPECT_EQ(service->fetchCategoryMappings(), before);
}

// Runs every operation of the three demo services with HOME and the XDG folders pointing where
// nothing can be created, and checks that a writable folder stays empty.
TEST(DemoScreenTimeDataService, AnswersEveryOperationWithoutTouchingFiles) {
  testing::TempDir watched;
  testing::ScopedEnv home("HOME", "/dev/null/home");
  testing::ScopedEnv data("XDG_DATA_HOME", "/dev/null/data");
  testing::ScopedEnv config("XDG_CONFIG_HOME", "/dev/null/config");
  testing::ScopedEnv cache("XDG_CACHE_HOME", "/dev/null/cache");
  testing::ScopedEnv tmp("TMPDIR", watched.path().c_str());
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(watched.path());

  const ManualClock clock(at(2026, 3, 11, 10));
  const auto service = DemoScreenTimeDataService::makeDemo(
      std::shared_ptr<const Clock>(&clock, [](auto*) {}), utc());
  ScreenTimeDataServing& api = *service;
  auto filters = range(at(2026, 3, 5), at(2026, 3, 11, 10));
  const Date from = filters.startDate, to = filters.endDate;

  const auto composite = api.fetchDashboardComposite(filters, 5);
  EXPECT_EQ(composite.topApps.size(), 5u);
  EXPECT_TRUE(composite.longestSession);
  EXPECT_TRUE(composite.periodDelta);
  EXPECT_EQ(composite.sparklinePoints.size(), 7u);
  EXPECT_EQ(composite.insights.size(), 3u);
  EXPECT_EQ(api.fetchReportCore(filters, 5, 3).weekdayAverages.size(), 7u);
  EXPECT_FALSE(api.fetchReviewData(filters, 5, 3, 2).dailyBreakdown.empty());
  EXPECT_FALSE(api.fetchTrendData(filters, 3).hourlyAppData.empty());
  EXPECT_EQ(api.fetchCalendarMonthData(filters, 3).dailyTotals.size(), 7u);
  EXPECT_FALSE(api.fetchCalendarDayData(to).sessions.empty());
  EXPECT_EQ(api.fetchCalendarWeekData(from).rawSessionsByDay.size(), 7u);
  EXPECT_EQ(api.fetchDetailsData(filters, std::nullopt, 10).sessions.size(), 10u);
  EXPECT_FALSE(api.fetchDetailsAnalytics(filters).transitions.empty());
  EXPECT_GT(api.fetchDashboardSummary(filters).totalSeconds, 0);
  EXPECT_EQ(api.fetchTrend(filters).size(), 7u);
  EXPECT_EQ(api.fetchTopApps(filters, 100).size(), 11u);
  EXPECT_EQ(api.fetchTopCategories(filters, 100).size(), 8u);
  EXPECT_EQ(api.fetchSessionBuckets(filters).size(), 4u);
  EXPECT_FALSE(api.fetchHeatmap(filters).empty());
  EXPECT_FALSE(api.fetchHeatmapCellAppUsage(filters).empty());
  EXPECT_EQ(api.fetchFocusDays(filters).size(), 7u);
  EXPECT_FALSE(api.fetchHourlyAppUsage(to).empty());
  EXPECT_EQ(api.fetchCategoryMappings().size(), 11u);
  api.setCategoryMapping("a", "b");
  api.removeCategoryMapping("a");
  EXPECT_GT(api.fetchTodaySummary().todayTotalSeconds, 0);
  EXPECT_FALSE(api.fetchContextSwitchRate(filters).empty());
  EXPECT_FALSE(api.fetchAppTransitions(filters, 5).empty());
  EXPECT_GT(
      api.fetchPeriodComparison(filters, *service->previousPeriod(filters)).previousTotalSeconds,
      0);
  EXPECT_FALSE(api.fetchRawSessions(filters).empty());
  EXPECT_EQ(api.fetchCursorHeatmapBins(from, to, std::nullopt, std::nullopt).size(), 28u);
  EXPECT_EQ(api.fetchTopTypedWords(from, to, std::nullopt, 5).size(), 5u);
  EXPECT_EQ(api.fetchTopKeyCodes(from, to, 5).size(), 5u);
  EXPECT_EQ(api.fetchTypingIntensity(from, to, true).size(), 24u);
  EXPECT_EQ(api.fetchInputScreenIDs(from, to).size(), 1u);
  EXPECT_EQ(api.fetchInputBundleIDs(from, to).size(), 3u);
  EXPECT_EQ(api.fetchClickLocations(from, to, 1, std::nullopt, 10).size(), 10u);
  EXPECT_TRUE(api.fetchRawKeystrokeEvents(from, to, 10).empty());
  EXPECT_TRUE(api.fetchRawMouseEvents(from, to, 10).empty());

  DemoBlockingRuleStore rules(clock.now());
  BlockingRuleStoring& ruleApi = rules;
  auto rule = ruleApi.fetchRules(true).at(1);
  ruleApi.upsertRule(rule);
  ruleApi.upsertState(ruleApi.fetchStates().at(0));
  ruleApi.deleteState(rule.target);
  ruleApi.deleteRule(rule.id, true);
  EXPECT_EQ(ruleApi.fetchRules(false).size(), 1u);

  DemoBrowsingHistoryService history(utc());
  web_history::BrowsingHistoryServing& historyApi = history;
  const auto browser = web_history::BrowserSource::all;
  EXPECT_EQ(historyApi.fetchVisits(browser, from, to, std::nullopt, 10).size(), 10u);
  EXPECT_EQ(historyApi.fetchTopDomains(browser, from, to, 10).size(), 5u);
  EXPECT_FALSE(
      historyApi.fetchCompositeHistory(browser, from, to, std::nullopt, 10, 5).dailyCounts.empty());
  EXPECT_FALSE(historyApi.fetchPagesForDomain("orbitnote.example", browser, from, to, 10).empty());
  EXPECT_EQ(historyApi.availableBrowsers().size(), 4u);

  std::filesystem::current_path(cwd);
  EXPECT_TRUE(std::filesystem::is_empty(watched.path()));
}

}  // namespace
}  // namespace kelvra
