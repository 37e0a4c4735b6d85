#include "demo/demo_browsing_history_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace kelvra {
namespace {

using web_history::BrowserSource;
using web_history::Instant;

const LocalCalendar& utc() {
  static const LocalCalendar calendar("UTC", 2);
  return calendar;
}

Instant at(int year, int month, int day, int hour = 0, int minute = 0) {
  return *utc().dateFromComponents(year, month, day, hour, minute);
}

const Instant kToday = at(2026, 3, 11);
const Instant kTen = at(2026, 3, 11, 10);

TEST(DemoBrowsingHistory, OneDayOfVisits) {
  DemoBrowsingHistoryService service(utc());
  const auto visits = service.generateVisits(kToday, kTen, BrowserSource::safari);
  ASSERT_EQ(visits.size(), 22u);
  EXPECT_EQ(visits[0].visitTime, kTen);
  EXPECT_EQ(visits[1].visitTime, at(2026, 3, 11, 9, 32));
  EXPECT_EQ(visits[2].visitTime, at(2026, 3, 11, 9, 4));
  EXPECT_EQ(visits[21].visitTime, at(2026, 3, 11, 0, 12));
  EXPECT_EQ(visits[0].id, "demo-0");
  EXPECT_EQ(visits[21].id, "demo-21");
  EXPECT_EQ(visits[0].url, "https://lumenpad.example/dashboard");
  EXPECT_EQ(visits[0].title, "Lumenpad project dashboard");
  EXPECT_EQ(visits[8].url, "https://fennelworks.example/pricing");
  const std::map<int, double> durations = {{0, 90}, {1, 127}, {19, 793}, {20, 110}};
  for (const auto& [i, seconds] : durations)
    EXPECT_EQ(visits[static_cast<std::size_t>(i)].durationSeconds, seconds);
  for (const auto& visit : visits) EXPECT_EQ(visit.browser, BrowserSource::safari);

  const auto top = service.fetchTopDomains(BrowserSource::safari, kToday, kTen, 10);
  ASSERT_EQ(top.size(), 5u);
  const std::vector<std::pair<std::string, std::int64_t>> expected = {{"lumenpad.example", 5},
                                                                      {"quillstack.example", 5},
                                                                      {"harborline.example", 4},
                                                                      {"fennelworks.example", 4},
                                                                      {"orbitnote.example", 4}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(top[i].domain, expected[i].first);
    EXPECT_EQ(top[i].visitCount, expected[i].second);
  }
  EXPECT_EQ(top[0].lastVisitTime, kTen);
  EXPECT_EQ(top[0].totalDurationSeconds, 90.0 + 275 + 460 + 645 + 110);  // visits 0, 5, 10, 15, 20
  EXPECT_EQ(service.fetchTopDomains(BrowserSource::safari, kToday, kTen, 2).size(), 2u);
}

TEST(DemoBrowsingHistory, CandidatesGrowWithTheRangeUpTo420) {
  DemoBrowsingHistoryService service(utc());
  struct Case {
    Instant start;
    std::size_t visits;
  };
  const Instant end = at(2026, 3, 11, 23, 59);
  const std::vector<Case> cases = {
      {at(2026, 3, 11), 52},             // same day: 64 candidates, 52 of them within the day
      {at(2026, 3, 10), 64},             // one day difference: still 64
      {at(2026, 3, 9), 128},             // two
      {at(2026, 3, 5), 360},             // six: 384 candidates, those before the start left out
      {at(2026, 3, 4), 412},             // seven: 420 candidates, not 448
      {at(2026, 3, 3), 420},             // eight: all 420
      {at(2026, 2, 9), 420},             // thirty: still 420, the earlier days empty
      {end + std::chrono::hours(1), 0},  // end before start
  };
  for (const auto& c : cases) {
    const auto visits = service.generateVisits(c.start, end, BrowserSource::chrome);
    EXPECT_EQ(visits.size(), c.visits) << utc().formatTimestamp(c.start);
  }
  const auto month = service.generateVisits(at(2026, 2, 9), end, BrowserSource::chrome);
  EXPECT_EQ(month.back().visitTime, end - std::chrono::minutes(28 * 419));
  EXPECT_TRUE(
      service.dailyVisitCounts(BrowserSource::chrome, end + std::chrono::hours(1), end).empty());
}

TEST(DemoBrowsingHistory, BrowserLabels) {
  DemoBrowsingHistoryService service(utc());
  for (const auto& [asked, label] : std::vector<std::pair<BrowserSource, BrowserSource>>{
           {BrowserSource::all, BrowserSource::firefox},
           {BrowserSource::chromium, BrowserSource::chromium}}) {
    for (const auto& visit : service.generateVisits(kToday, kTen, asked))
      EXPECT_EQ(visit.browser, label);
  }
  EXPECT_EQ(service.availableBrowsers(),
            (std::vector<BrowserSource>{BrowserSource::firefox, BrowserSource::chromium,
                                        BrowserSource::chrome, BrowserSource::brave}));
}

TEST(DemoBrowsingHistory, SearchLooksAtTitlesAndDomainsOnly) {
  DemoBrowsingHistoryService service(utc());
  const auto orbit =
      service.fetchVisits(BrowserSource::all, kToday, kTen, std::string("ORBIT"), 100);
  ASSERT_EQ(orbit.size(), 4u);
  for (const auto& visit : orbit) EXPECT_EQ(visit.domain, "orbitnote.example");
  EXPECT_TRUE(
      service.fetchVisits(BrowserSource::all, kToday, kTen, std::string("pricing"), 100).empty());
  EXPECT_EQ(service.fetchVisits(BrowserSource::all, kToday, kTen, std::nullopt, 5).size(), 5u);
  EXPECT_EQ(service.fetchVisits(BrowserSource::all, kToday, kTen, std::string(""), 100).size(),
            22u);
}

TEST(DemoBrowsingHistory, PagesOfADomain) {
  DemoBrowsingHistoryService service(utc());
  const auto pages =
      service.fetchPagesForDomain("lumenpad.example", BrowserSource::safari, kToday, kTen, 10);
  std::set<std::string> paths;
  for (const auto& page : pages) {
    paths.insert(page.path);
    EXPECT_EQ(page.visitCount, 1);
    ASSERT_EQ(page.visits.size(), 1u);
    EXPECT_EQ(page.visits[0].path, page.path);
    EXPECT_EQ(page.title, "Lumenpad project dashboard");
    EXPECT_TRUE(page.totalDurationSeconds);
  }
  EXPECT_EQ(paths,
            (std::set<std::string>{"/dashboard", "/support", "/features", "/pricing", "/blog"}));
  EXPECT_TRUE(service.fetchPagesForDomain("other.example", BrowserSource::safari, kToday, kTen, 10)
                  .empty());
  EXPECT_EQ(service.fetchPagesForDomain("lumenpad.example", BrowserSource::safari, kToday, kTen, 2)
                .size(),
            2u);

  // Over a week every path of a domain repeats; the largest come first.
  const auto week = service.fetchPagesForDomain("lumenpad.example", BrowserSource::safari,
                                                at(2026, 3, 4), kTen, 10);
  ASSERT_FALSE(week.empty());
  for (std::size_t i = 1; i < week.size(); ++i)
    EXPECT_GE(week[i - 1].visitCount, week[i].visitCount);
}

TEST(DemoBrowsingHistory, DailyAndHourlyCountsAndTheComposite) {
  DemoBrowsingHistoryService service(utc());
  const Instant start = at(2026, 3, 10), end = at(2026, 3, 11, 10);
  const auto days = service.dailyVisitCounts(BrowserSource::arc, start, end);
  const auto again = service.dailyVisitCounts(BrowserSource::arc, start, end);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].date, start);
  EXPECT_EQ(days[0].visitCount + days[1].visitCount, 64);
  EXPECT_EQ(days[1].visitCount, 22);
  EXPECT_EQ(again[0].date, days[0].date);
  EXPECT_EQ(again[0].visitCount, days[0].visitCount);
  EXPECT_NE(again[0].id, days[0].id);

  const auto hours = service.hourlyVisitCounts(BrowserSource::arc, start, end);
  std::int64_t total = 0;
  for (std::size_t i = 0; i < hours.size(); ++i) {
    total += hours[i].visitCount;
    if (i) {
      EXPECT_LT(hours[i - 1].hour, hours[i].hour);
    }
  }
  EXPECT_EQ(total, 64);
  EXPECT_LT(hours.size(), 24u + 1);
  // 09:32 and 09:04 today, 09:32 and 09:04 yesterday, added together.
  const auto nine =
      std::find_if(hours.begin(), hours.end(), [](const auto& h) { return h.hour == 9; });
  ASSERT_NE(nine, hours.end());
  EXPECT_EQ(nine->visitCount, 4);

  const auto composite =
      service.fetchCompositeHistory(BrowserSource::all, kToday, kTen, std::string("harbor"), 3, 2);
  EXPECT_EQ(composite.visits.size(), 3u);
  EXPECT_EQ(composite.topDomains.size(), 2u);
  EXPECT_EQ(composite.topDomains[0].domain,
            "lumenpad.example");  // the search reaches the visits only
  EXPECT_EQ(composite.dailyCounts.size(), 1u);
  EXPECT_FALSE(composite.hourlyCounts.empty());
}

}  // namespace
}  // namespace kelvra
