#include "web_history/browser_history_readers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <tuple>
#include <set>

#include "tests/support/file_corruption.h"
#include "web_history/browsing_history_error.h"
#include "web_history/url_rules.h"
#include "web_history/web_history_test_support.h"

namespace kelvra::web_history {
namespace {

using testing::at;
using testing::buildFixtureDatabase;
using testing::secondsAfterFixtureDay;

class ReaderTest : public ::testing::Test {
 protected:
  sql::Database open(const std::string& fixture) {
    const auto path = dir / fixture;
    buildFixtureDatabase(fixture, path);
    return sql::Database::open(path);
  }
  std::vector<double> offsets(const auto& rows) {
    std::vector<double> out;
    for (const auto& row : rows) out.push_back(secondsAfterFixtureDay(row.visitTime));
    return out;
  }
  kelvra::testing::TempDir dir;
  Instant start = at(0);
  Instant end = at(2 * 86400 - 1);
};

TEST_F(ReaderTest, TimeEncodingsOfTheThreeFamilies) {
  EXPECT_EQ(readers::safariTime(timePointFromSeconds(978307200)), 0.0);
  EXPECT_EQ(readers::chromiumTime(at(0)), (1709251200.0 + 11644473600.0) * 1e6);
  EXPECT_EQ(readers::firefoxTime(timePointFromSeconds(1)), 1000000);
  EXPECT_EQ(readers::fromChromiumTime(13352724000000000), timePointFromSeconds(1708250400));
  EXPECT_EQ(readers::fromFirefoxTime(1709254800000000), at(3600));
}

TEST_F(ReaderTest, ChromiumVisits) {
  auto db = open("chromium_history.sql");
  const auto visits = readers::chromiumVisits(db, BrowserSource::brave, start, end, "", 10);
  // Newest first; the chrome:// visit is dropped, the one ten days earlier is outside the window.
  EXPECT_EQ(offsets(visits), (std::vector<double>{90000, 10800, 7200, 4000, 3600}));
  EXPECT_EQ(visits[0].durationSeconds, 12.5);
  EXPECT_EQ(visits[0].domain, "news.site.org");
  EXPECT_EQ(visits[1].domain, "EXAMPLE.com");
  EXPECT_FALSE(visits[1].durationSeconds);  // 0 µs is no duration
  EXPECT_EQ(visits[2].title, "example.com");  // empty title → domain
  EXPECT_EQ(visits[4].domain, "example.com");
  EXPECT_EQ(visits[4].durationSeconds, 30.0);
  EXPECT_EQ(visits[4].browser, BrowserSource::brave);
  EXPECT_EQ(visits[4].id.rfind("brave-13353728400000000-", 0), 0u);

  EXPECT_EQ(readers::chromiumVisits(db, BrowserSource::chrome, start, end, "", 2).size(), 2u);
  const auto found = readers::chromiumVisits(db, BrowserSource::chrome, start, end, "STORY", 10);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].url, "https://news.site.org/story?id=1");
}

TEST_F(ReaderTest, ChromiumAggregates) {
  auto db = open("chromium_history.sql");
  const auto domains = readers::chromiumTopDomains(db, BrowserSource::chrome, start, end, 10);
  ASSERT_EQ(domains.size(), 4u);
  EXPECT_EQ(domains[0].domain, "example.com");
  EXPECT_EQ(domains[0].visitCount, 2);
  EXPECT_EQ(domains[0].totalDurationSeconds, 30.0);
  EXPECT_EQ(domains[0].lastVisitTime, at(7200));
  std::set<std::string> names;
  for (const auto& d : domains) names.insert(d.domain);
  // The browser's settings page counts nowhere, as it is never listed.
  EXPECT_EQ(names, (std::set<std::string>{"example.com", "EXAMPLE.com", "news.site.org", "sub.example.com"}));
  EXPECT_EQ(readers::chromiumTopDomains(db, BrowserSource::chrome, start, end, 1).size(), 1u);

  const auto tally = readers::chromiumTally(db, BrowserSource::chrome, start, end, 10);
  EXPECT_EQ(tally.domains.size(), 4u);
  const auto& days = tally.days;
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].date, at(0));
  EXPECT_EQ(days[0].visitCount, 4);
  EXPECT_EQ(days[1].date, at(86400));
  EXPECT_EQ(days[1].visitCount, 1);
  EXPECT_NE(days[0].id, days[1].id);
  const auto& hours = tally.hours;
  ASSERT_EQ(hours.size(), 3u);
  EXPECT_EQ(hours[0].hour, 1);
  EXPECT_EQ(hours[0].visitCount, 3);
  EXPECT_EQ(hours[2].hour, 3);

  const auto pages = readers::chromiumPageVisits(db, BrowserSource::edge, "Example.com", start, end);
  EXPECT_EQ(offsets(pages), (std::vector<double>{10800, 7200, 3600}));  // the subdomain is not the domain
  EXPECT_EQ(pages[0].path, "/b");
  EXPECT_EQ(pages[1].title, "/a");  // empty title → path
  EXPECT_EQ(pages[2].title, "Example A");
  EXPECT_EQ(pages[2].id.rfind("edge-page-", 0), 0u);
}

TEST_F(ReaderTest, FirefoxReaders) {
  auto db = open("firefox_places.sql");
  // The about: row takes one of the four slots of the limit and is then skipped; hidden places never show.
  const auto visits = readers::firefoxVisits(db, start, end, "", 4);
  EXPECT_EQ(offsets(visits), (std::vector<double>{90000, 10800, 7200}));
  EXPECT_EQ(visits[0].title, "mozilla.org");
  EXPECT_EQ(visits[1].domain, "mozilla.org");
  EXPECT_EQ(visits[0].id.rfind("firefox-1709341200000000-", 0), 0u);
  EXPECT_FALSE(visits[0].durationSeconds);
  EXPECT_EQ(readers::firefoxVisits(db, start, end, "mdn", 10).size(), 1u);

  auto domains = readers::firefoxTopDomains(db, start, end);
  sortDomainsByCount(domains);
  ASSERT_EQ(domains.size(), 2u);
  EXPECT_EQ(domains[0].domain, "mozilla.org");
  EXPECT_EQ(domains[0].visitCount, 3);
  EXPECT_EQ(domains[0].lastVisitTime, at(90000));
  EXPECT_EQ(domains[1].domain, "developer.mozilla.org");

  // Counts leave out the about: visit and the hidden place, as the list does.
  const auto tally = readers::firefoxTally(db, start, end);
  ASSERT_EQ(tally.days.size(), 2u);
  EXPECT_EQ(tally.days[0].visitCount, 3);
  EXPECT_EQ(tally.days[1].visitCount, 1);
  std::vector<std::pair<int, std::int64_t>> hours;
  for (const auto& hour : tally.hours) hours.emplace_back(hour.hour, hour.visitCount);
  EXPECT_EQ(hours, (std::vector<std::pair<int, std::int64_t>>{{1, 2}, {2, 1}, {3, 1}}));

  const auto pages = readers::firefoxPages(db, "mozilla.org", start, end);
  EXPECT_EQ(offsets(pages), (std::vector<double>{90000, 10800, 3600}));
  EXPECT_EQ(pages[0].path, "/");
  EXPECT_EQ(pages[0].title, "/");
  EXPECT_EQ(pages[1].path, "/en-US/");
}

// What a screen lists, counts per day and hour, and folds into domains is the
// same set of visits, whatever the URLs: web pages, local files, the
// browsers' own pages, data URLs, URLs without a host.
TEST_F(ReaderTest, ListsCountsAndDomainsHoldTheSameVisits) {
  const std::vector<std::pair<std::string, bool>> urls = {
      {"https://www.counted.test/a", true}, {"http://counted.test/b", true},
      {"file:///home/me/notes.html", false}, {"file:///home/me/todo.txt", false},
      {"about:blank", false},                {"chrome://history/", false},
      {"data:text/html,hi", false},          {"http:///no-host", false}};
  const auto total = [](const auto& rows) {
    std::int64_t sum = 0;
    for (const auto& row : rows) sum += row.visitCount;
    return sum;
  };
  const auto listed = [](const std::vector<BrowsingVisit>& visits) {
    std::set<std::string> out;
    for (const auto& visit : visits) out.insert(visit.url);
    return out;
  };
  std::set<std::string> expectedListed;
  for (const auto& [url, counts] : urls) {
    if (counts) expectedListed.insert(url);
  }

  auto chromium = open("chromium_history.sql");
  auto firefox = open("firefox_places.sql");
  {
    auto chromiumWriter = sql::Database::open(dir / "chromium_history.sql", {.mode = sql::OpenMode::ReadWrite});
    auto firefoxWriter = sql::Database::open(dir / "firefox_places.sql", {.mode = sql::OpenMode::ReadWrite});
    // Visited at 05:00 on the second day, each once, where the fixtures have no other visit.
    for (std::size_t i = 0; i < urls.size(); ++i) {
      const auto id = static_cast<std::int64_t>(100 + i);
      const auto when = at(86400 + 5 * 3600 + static_cast<double>(i));
      chromiumWriter.prepare("INSERT INTO urls(id, url, title, last_visit_time) VALUES (?, ?, 'T', 0)")
          .bind(1, id).bind(2, urls[i].first).run();
      chromiumWriter.prepare("INSERT INTO visits(url, visit_time, visit_duration) VALUES (?, ?, 0)")
          .bind(1, id).bind(2, static_cast<std::int64_t>(readers::chromiumTime(when))).run();
      firefoxWriter.prepare("INSERT INTO moz_places(id, url, title, hidden) VALUES (?, ?, 'T', 0)")
          .bind(1, id).bind(2, urls[i].first).run();
      firefoxWriter.prepare("INSERT INTO moz_historyvisits(place_id, visit_date) VALUES (?, ?)")
          .bind(1, id).bind(2, readers::firefoxTime(when)).run();
    }
  }

  const auto chromiumVisits = readers::chromiumVisits(chromium, BrowserSource::chromium, start, end, "", 1000);
  const auto chromiumTally = readers::chromiumTally(chromium, BrowserSource::chromium, start, end, 1000);
  const auto firefoxVisits = readers::firefoxVisits(firefox, start, end, "", 1000);
  const auto firefoxTally = readers::firefoxTally(firefox, start, end);
  for (const auto& [name, visits, tally] : {std::tuple{"Chromium", &chromiumVisits, &chromiumTally},
                                           std::tuple{"Firefox", &firefoxVisits, &firefoxTally}}) {
    SCOPED_TRACE(name);
    const auto count = static_cast<std::int64_t>(visits->size());
    EXPECT_EQ(total(tally->days), count);
    EXPECT_EQ(total(tally->hours), count);
    EXPECT_EQ(total(tally->domains), count);
    std::set<std::string> added;
    for (const auto& url : listed(*visits)) {
      if (std::any_of(urls.begin(), urls.end(), [&](const auto& entry) { return entry.first == url; })) added.insert(url);
    }
    EXPECT_EQ(added, expectedListed);
    const auto fifth = std::find_if(tally->hours.begin(), tally->hours.end(), [](const auto& h) { return h.hour == 5; });
    ASSERT_NE(fifth, tally->hours.end());
    EXPECT_EQ(fifth->visitCount, 2);
    const auto domain = std::find_if(tally->domains.begin(), tally->domains.end(),
                                     [](const auto& d) { return d.domain == "counted.test"; });
    ASSERT_NE(domain, tally->domains.end());
    EXPECT_EQ(domain->visitCount, 2);
  }
  // A domain's pages are its listed visits.
  EXPECT_EQ(readers::chromiumPageVisits(chromium, BrowserSource::chromium, "counted.test", start, end).size(), 2u);
  EXPECT_EQ(readers::firefoxPages(firefox, "counted.test", start, end).size(), 2u);
}

// The one-pass counts against SQLite's own local-time grouping and the
// per-visit domain rule, on visits every 193 s through both clock changes of
// 2024 in zones east and west of UTC and one whose clock changes off the
// quarter hour; with a hidden place, places and URLs whose row is missing,
// and a browser page.
TEST_F(ReaderTest, TalliesMatchSQLiteGroupingAcrossMidnightsAndClockChanges) {
  const auto chromiumPath = dir / "History";
  const auto firefoxPath = dir / "places.sqlite";
  buildFixtureDatabase("chromium_history.sql", chromiumPath);
  buildFixtureDatabase("firefox_places.sql", firefoxPath);
  {
    auto chromium = sql::Database::open(chromiumPath, {.mode = sql::OpenMode::ReadWrite});
    auto firefox = sql::Database::open(firefoxPath, {.mode = sql::OpenMode::ReadWrite});
    sql::Transaction chromiumWrite(chromium);
    sql::Transaction firefoxWrite(firefox);
    auto chromiumVisit = chromium.prepare("INSERT INTO visits(url, visit_time, visit_duration) VALUES (?, ?, ?)");
    auto firefoxVisit = firefox.prepare("INSERT INTO moz_historyvisits(place_id, visit_date) VALUES (?, ?)");
    // 2024-03-09 to 2024-04-01 and 2024-10-26 to 2024-11-04, UTC.
    for (const auto& [from, to] : {std::pair{1709942400LL, 1711929600LL}, std::pair{1729900800LL, 1730678400LL}}) {
      for (std::int64_t t = from, i = 0; t < to; t += 193, ++i) {
        chromiumVisit.bind(1, std::int64_t(1 + i % 9))  // url rows 1 to 7, then missing ones
            .bind(2, std::int64_t((t + 11644473600LL) * 1000000 + i % 1000000))
            .bind(3, std::int64_t(i % 3 == 0 ? 0 : 250000 * (i % 7)));
        chromiumVisit.step();
        chromiumVisit.reset();
        firefoxVisit.bind(1, std::int64_t(1 + i % 6)).bind(2, std::int64_t(t * 1000000 + i % 1000000));  // place 6 is missing
        firefoxVisit.step();
        firefoxVisit.reset();
      }
    }
    chromiumWrite.commit();
    firefoxWrite.commit();
  }
  auto chromium = sql::Database::open(chromiumPath);
  auto firefox = sql::Database::open(firefoxPath);
  const Instant yearStart = timePointFromSeconds(1704067200);  // 2024-01-01
  const Instant yearEnd = timePointFromSeconds(1735689599);

  using Counts = std::vector<std::pair<std::string, std::int64_t>>;
  const auto grouped = [](sql::Database& db, const std::string& query, Instant from, Instant to, bool chromiumTimes) {
    auto statement = db.prepare(query);
    if (chromiumTimes) {
      statement.bind(1, readers::chromiumTime(from)).bind(2, readers::chromiumTime(to));
    } else {
      statement.bind(1, readers::firefoxTime(from)).bind(2, readers::firefoxTime(to));
    }
    Counts counts;
    while (statement.step()) counts.emplace_back(statement.columnText(0), statement.columnInt64(1));
    return counts;
  };
  const auto daysOf = [](const readers::HistoryTally& tally) {
    Counts counts;
    for (const auto& day : tally.days) counts.emplace_back(localDayKey(day.date), day.visitCount);
    return counts;
  };
  const auto hoursOf = [](const readers::HistoryTally& tally) {
    Counts counts;
    for (const auto& hour : tally.hours) {
      char text[8];
      std::snprintf(text, sizeof text, "%02d", hour.hour);
      counts.emplace_back(text, hour.visitCount);
    }
    return counts;
  };
  // Every visit's domain by the URL rules, folded: count, latest visit, duration.
  using Domains = std::map<std::string, std::tuple<std::int64_t, Instant, double>>;
  const auto perVisitDomains = [](sql::Database& db, const std::string& query, Instant from, Instant to,
                                  bool chromiumTimes) {
    auto statement = db.prepare(query);
    if (chromiumTimes) {
      statement.bind(1, readers::chromiumTime(from)).bind(2, readers::chromiumTime(to));
    } else {
      statement.bind(1, readers::firefoxTime(from)).bind(2, readers::firefoxTime(to));
    }
    Domains domains;
    while (statement.step()) {
      const auto counted = countedVisitURL(statement.columnOptionalText(0));
      if (!counted) continue;
      const auto& domain = counted->domain;
      const auto when = chromiumTimes ? readers::fromChromiumTime(statement.columnInt64(1))
                                      : readers::fromFirefoxTime(statement.columnInt64(1));
      auto& [count, last, seconds] = domains[domain];
      if (count++ == 0 || when > last) last = when;
      if (chromiumTimes) seconds += static_cast<double>(statement.columnInt64(2)) / 1e6;
    }
    return domains;
  };
  const auto domainsOf = [](const std::vector<DomainSummary>& summaries) {
    Domains domains;
    for (const auto& summary : summaries)
      domains[summary.domain] = {summary.visitCount, summary.lastVisitTime, summary.totalDurationSeconds.value_or(0)};
    return domains;
  };
  const auto expectSameDomains = [](const Domains& found, const Domains& expected) {
    ASSERT_EQ(found.size(), expected.size());
    for (const auto& [domain, values] : expected) {
      ASSERT_TRUE(found.count(domain)) << domain;
      EXPECT_EQ(std::get<0>(found.at(domain)), std::get<0>(values)) << domain;
      EXPECT_EQ(std::get<1>(found.at(domain)), std::get<1>(values)) << domain;
      EXPECT_NEAR(std::get<2>(found.at(domain)), std::get<2>(values), 1e-6) << domain;
    }
  };

  // The rows whose visits count: by the same URL rule, read apart from the readers.
  const auto countedIds = [](sql::Database& db, const std::string& query) {
    std::string ids;
    auto statement = db.prepare(query + " ORDER BY id");
    while (statement.step()) {
      if (!countedVisitURL(statement.columnOptionalText(1))) continue;
      ids += (ids.empty() ? "" : ",") + std::to_string(statement.columnInt64(0));
    }
    return "(" + ids + ") ";
  };
  const std::string chromiumCounted = "AND v.url IN " + countedIds(chromium, "SELECT id, url FROM urls");
  const std::string firefoxCounted =
      "AND v.place_id IN " + countedIds(firefox, "SELECT id, url FROM moz_places WHERE IFNULL(hidden, 0) = 0");
  EXPECT_EQ(chromiumCounted, "AND v.url IN (1,2,3,5,6,7) ");  // not the settings page
  EXPECT_EQ(firefoxCounted, "AND v.place_id IN (1,4,5) ");    // not about:config

  const char* zones[] = {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0",
                         "XST-1:20XDT,M3.5.0/2:07:30,M10.5.0/3:07:30"};
  for (const char* zone : zones) {
    SCOPED_TRACE(zone);
    kelvra::testing::ScopedEnv tz("TZ", zone);
    ::tzset();
    // A window starting and ending inside days, and the whole year.
    for (const auto& [from, to] : {std::pair{yearStart, yearEnd},
                                   std::pair{timePointFromSeconds(1711800000), timePointFromSeconds(1730500000)}}) {
      const auto chromiumTally = readers::chromiumTally(chromium, BrowserSource::chromium, from, to, 1000);
      EXPECT_EQ(daysOf(chromiumTally),
                grouped(chromium,
                        "SELECT DATE(v.visit_time / 1000000 - 11644473600, 'unixepoch', 'localtime') AS day, COUNT(*) "
                        "FROM visits v WHERE v.visit_time >= ?1 AND v.visit_time <= ?2 " +
                            chromiumCounted + "GROUP BY day ORDER BY day",
                        from, to, true));
      EXPECT_EQ(hoursOf(chromiumTally),
                grouped(chromium,
                        "SELECT STRFTIME('%H', v.visit_time / 1000000 - 11644473600, 'unixepoch', 'localtime') AS hr, "
                        "COUNT(*) FROM visits v WHERE v.visit_time >= ?1 AND v.visit_time <= ?2 " +
                            chromiumCounted + "GROUP BY hr ORDER BY hr",
                        from, to, true));
      expectSameDomains(domainsOf(chromiumTally.domains),
                        perVisitDomains(chromium,
                                        "SELECT u.url, v.visit_time, v.visit_duration FROM visits v "
                                        "JOIN urls u ON u.id = v.url WHERE v.visit_time >= ?1 AND v.visit_time <= ?2",
                                        from, to, true));

      const auto firefoxTally = readers::firefoxTally(firefox, from, to);
      const std::string visible =
          "FROM moz_historyvisits v WHERE v.visit_date >= ?1 AND v.visit_date <= ?2 " + firefoxCounted;
      EXPECT_EQ(daysOf(firefoxTally),
                grouped(firefox,
                        "SELECT DATE(v.visit_date / 1000000, 'unixepoch', 'localtime') AS day, COUNT(*) " + visible +
                            "GROUP BY day ORDER BY day",
                        from, to, false));
      EXPECT_EQ(hoursOf(firefoxTally),
                grouped(firefox,
                        "SELECT STRFTIME('%H', v.visit_date / 1000000, 'unixepoch', 'localtime') AS hr, COUNT(*) " +
                            visible + "GROUP BY hr ORDER BY hr",
                        from, to, false));
      expectSameDomains(domainsOf(firefoxTally.domains),
                        perVisitDomains(firefox,
                                        "SELECT p.url, v.visit_date FROM moz_historyvisits v "
                                        "JOIN moz_places p ON p.id = v.place_id WHERE v.visit_date >= ?1 "
                                        "AND v.visit_date <= ?2 AND IFNULL(p.hidden, 0) = 0",
                                        from, to, false));
    }
  }
  ::tzset();
}

TEST_F(ReaderTest, SafariReaders) {
  auto db = open("safari_history.sql");
  const auto visits = readers::safariVisits(db, start, end, "", 10);
  // The javascript: visit is dropped, the failed load never counts.
  EXPECT_EQ(offsets(visits), (std::vector<double>{90000, 7200, 3600}));
  EXPECT_EQ(visits[0].domain, "example.net");  // empty expansion → host
  EXPECT_EQ(visits[0].title, "example.net");
  EXPECT_EQ(visits[1].title, "example.net");  // NULL title → host
  EXPECT_EQ(visits[2].domain, "apple");       // the expansion wins
  EXPECT_EQ(visits[2].title, "Mac");
  EXPECT_EQ(visits[2].id.rfind("safari-730947600.0-", 0), 0u);
  EXPECT_EQ(readers::safariVisits(db, start, end, "APPLE", 10).size(), 1u);

  // The listed visits and nothing else: two URLs without expansion on one
  // host are one domain; the javascript: visit and the failed load count nowhere.
  const auto tally = readers::safariTally(db, start, end, 10);
  std::vector<std::pair<std::string, std::int64_t>> domains;
  for (const auto& d : tally.domains) domains.emplace_back(d.domain, d.visitCount);
  EXPECT_EQ(domains, (std::vector<std::pair<std::string, std::int64_t>>{{"example.net", 2}, {"apple", 1}}));
  EXPECT_EQ(tally.domains[0].lastVisitTime, at(90000));
  ASSERT_EQ(tally.days.size(), 2u);
  EXPECT_EQ(tally.days[0].visitCount, 2);
  EXPECT_EQ(tally.days[1].visitCount, 1);
  std::vector<std::pair<int, std::int64_t>> hours;
  for (const auto& hour : tally.hours) hours.emplace_back(hour.hour, hour.visitCount);
  EXPECT_EQ(hours, (std::vector<std::pair<int, std::int64_t>>{{1, 2}, {2, 1}}));
  EXPECT_EQ(readers::safariTopDomains(db, start, end, 1).size(), 1u);

  const auto pages = readers::safariPageVisits(db, "example.net", start, end);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].path, "/x");
  EXPECT_EQ(pages[1].title, "/page");
}

TEST_F(ReaderTest, WindowBoundsAreInclusive) {
  auto db = open("chromium_history.sql");
  EXPECT_EQ(readers::chromiumVisits(db, BrowserSource::chrome, at(3600), at(3600), "", 10).size(), 1u);
  auto ff = open("firefox_places.sql");
  EXPECT_EQ(readers::firefoxVisits(ff, at(3600), at(3600), "", 10).size(), 1u);
  auto sf = open("safari_history.sql");
  EXPECT_EQ(readers::safariVisits(sf, at(3600), at(3600), "", 10).size(), 1u);
}

TEST_F(ReaderTest, ForeignOrDamagedFilesAreErrorsNotShortResults) {
  auto db = open("firefox_places.sql");
  try {
    readers::chromiumVisits(db, BrowserSource::chrome, start, end, "", 10);
    FAIL() << "expected an error";
  } catch (const BrowsingHistoryError& error) {
    EXPECT_EQ(error.kind(), BrowsingHistoryError::Kind::sqlite);
    EXPECT_EQ(error.subject(), "Chrome");
    EXPECT_THAT(error.what(), ::testing::HasSubstr("no such table"));
  }

  // A copy damaged past its first pages fails when the read reaches them,
  // instead of returning the rows before the damage as if complete.
  const auto path = dir / "torn_History";
  {
    buildFixtureDatabase("chromium_history.sql", path);
    auto writer = sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite});
    writer.execute(
        "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO urls(id, url, title, last_visit_time) "
        "SELECT i, 'https://site' || i || '.example/' || hex(randomblob(80)), 'T', 0 FROM n; "
        "INSERT INTO visits(url, visit_time) SELECT id, 13353728400000000 + id FROM urls WHERE id >= 100;");
  }
  kelvra::testing::truncateFile(path, std::filesystem::file_size(path) * 6 / 10);
  auto torn = sql::Database::open(path);
  EXPECT_THROW(readers::chromiumTopDomains(torn, BrowserSource::chrome, start, end, 10), BrowsingHistoryError);
}

}  // namespace
}  // namespace kelvra::web_history
