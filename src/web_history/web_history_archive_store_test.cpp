#include "web_history/web_history_archive_store.h"

#include <gtest/gtest.h>

#include <set>

#include "base/preferences.h"
#include "store/screen_time_data_error.h"
#include "tests/support/file_corruption.h"
#include "web_history/browsing_history_error.h"
#include "web_history/web_history_test_support.h"

namespace kelvra::web_history {
namespace {

namespace fs = std::filesystem;
using testing::at;

BrowsingVisit visit(BrowserSource browser, const std::string& url, const std::string& domain, double offset,
                    std::optional<double> duration = std::nullopt, const std::string& title = "T") {
  return BrowsingVisit{"", url, title, domain, at(offset), duration, browser};
}

class ArchiveStoreTest : public ::testing::Test {
 protected:
  WebHistoryArchiveStore store() {
    WebHistoryArchiveStore::Options options;
    options.folder = dir.path();
    options.clock = &clock;
    options.preferences = preferences;
    return WebHistoryArchiveStore(options);
  }
  std::int64_t scalar(const std::string& query) {
    auto db = sql::Database::open(dir / "web-history.db");
    auto statement = db.prepare(query);
    statement.step();
    return statement.columnInt64(0);
  }
  double real(const std::string& query) {
    auto db = sql::Database::open(dir / "web-history.db");
    auto statement = db.prepare(query);
    statement.step();
    return statement.columnDouble(0);
  }
  kelvra::testing::TempDir dir;
  ManualClock clock{1709251200.0 + 10 * 86400};
  std::shared_ptr<PreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  Instant start = at(0);
  Instant end = at(2 * 86400 - 1);
};

TEST_F(ArchiveStoreTest, EmptyBatchAndNonPositiveLimitsTouchNothing) {
  auto archive = store();
  archive.archive({});
  EXPECT_TRUE(archive.searchVisits(BrowserSource::all, start, end, "", 0).empty());
  EXPECT_TRUE(archive.topDomains(BrowserSource::all, start, end, -1).empty());
  EXPECT_TRUE(archive.pagesForDomain("a.com", BrowserSource::all, start, end, 0).empty());
  EXPECT_FALSE(fs::exists(dir / "web-history.db"));
}

TEST_F(ArchiveStoreTest, UpsertIsIdempotentAndKeepsRollupsInStep) {
  auto archive = store();
  const std::vector<BrowsingVisit> batch = {
      visit(BrowserSource::chrome, "https://a.com/x", "a.com", 3600, 30.0),
      visit(BrowserSource::chrome, "https://a.com/y", "a.com", 7200),
      visit(BrowserSource::safari, "https://a.com/x", "a.com", 3600),   // same URL and time, other browser
      visit(BrowserSource::chrome, "https://a.com/x", "a.com", 3601),   // other time
      visit(BrowserSource::firefox, "file-less", "", 90000),           // no domain
  };
  archive.archive(batch);
  clock.advanceSeconds(60);
  archive.archive(batch);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM web_history_visits"), 5);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM web_history_visits WHERE first_seen_at = last_seen_at - 60"), 5);
  EXPECT_EQ(scalar("SELECT SUM(visit_count) FROM web_history_daily_counts"), 5);
  EXPECT_EQ(scalar("SELECT SUM(visit_count) FROM web_history_hourly_counts"), 5);
  EXPECT_EQ(scalar("SELECT SUM(visit_count) FROM web_history_domain_rollups"), 4);

  // Re-archiving without a duration keeps the stored one; with one, replaces it.
  archive.archive({visit(BrowserSource::chrome, "https://a.com/x", "a.com", 3600)});
  EXPECT_EQ(real("SELECT duration_seconds FROM web_history_visits WHERE browser = 'Chrome' AND visit_time = 1709254800"), 30.0);
  archive.archive({visit(BrowserSource::chrome, "https://a.com/x", "a.com", 3600, 45.0, "New title")});
  EXPECT_EQ(real("SELECT total_duration_seconds FROM web_history_domain_rollups WHERE browser = 'Chrome'"), 45.0);

  const auto domains = archive.topDomains(BrowserSource::all, start, end, 10);
  ASSERT_EQ(domains.size(), 1u);  // the visit without a domain is never a top domain
  EXPECT_EQ(domains[0].domain, "a.com");
  EXPECT_EQ(domains[0].visitCount, 4);
  EXPECT_EQ(domains[0].totalDurationSeconds, 45.0);
  EXPECT_EQ(domains[0].lastVisitTime, at(7200));
  EXPECT_EQ(archive.topDomains(BrowserSource::safari, start, end, 10)[0].visitCount, 1);
}

TEST_F(ArchiveStoreTest, AFailingRowRollsBackTheWholeBatch) {
  auto archive = store();
  archive.archive({visit(BrowserSource::chrome, "https://keep.com/", "keep.com", 10)});
  {
    auto db = sql::Database::open(dir / "web-history.db", {.mode = sql::OpenMode::ReadWrite});
    db.execute(
        "CREATE TRIGGER reject_bad BEFORE INSERT ON web_history_visits WHEN NEW.url = 'bad' "
        "BEGIN SELECT RAISE(ABORT, 'bad row'); END;");
  }
  try {
    archive.archive({visit(BrowserSource::chrome, "https://b.com/1", "b.com", 20),
                     visit(BrowserSource::chrome, "bad", "b.com", 30),
                     visit(BrowserSource::chrome, "https://b.com/2", "b.com", 40)});
    FAIL();
  } catch (const BrowsingHistoryError& error) {
    EXPECT_EQ(error.subject(), "web_history_visits");
    EXPECT_STREQ(error.what(), "SQLite error (web_history_visits): bad row");
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM web_history_visits"), 1);
  EXPECT_EQ(scalar("SELECT SUM(visit_count) FROM web_history_daily_counts"), 1);
}

TEST_F(ArchiveStoreTest, SearchVisits) {
  auto archive = store();
  archive.archive({visit(BrowserSource::chrome, "https://a.com/1", "a.com", 100, std::nullopt, ""),
                   visit(BrowserSource::brave, "https://b.com/2", "b.com", 200, 5.0, "Budget"),
                   visit(BrowserSource::chrome, "https://c.com/3", "c.com", 300)});
  auto all = archive.searchVisits(BrowserSource::all, start, end, "   ", 10);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].url, "https://c.com/3");
  EXPECT_EQ(all[2].title, "a.com");  // no title: the domain
  EXPECT_EQ(all[1].durationSeconds, 5.0);
  EXPECT_EQ(all[1].id.rfind("archive-Brave-1709251400.0-", 0), 0u);
  EXPECT_EQ(archive.searchVisits(BrowserSource::chrome, start, end, "", 10).size(), 2u);
  EXPECT_EQ(archive.searchVisits(BrowserSource::all, start, end, " budget ", 10).size(), 1u);
  EXPECT_EQ(archive.searchVisits(BrowserSource::all, start, end, "%", 10).size(), 3u);
  EXPECT_EQ(archive.searchVisits(BrowserSource::all, start, end, "", 1).size(), 1u);
  EXPECT_EQ(archive.searchVisits(BrowserSource::all, at(200), at(200), "", 10).size(), 1u);
  EXPECT_EQ(archive.searchVisits(BrowserSource::all, start, end, "", 5'000'000'000LL).size(), 3u);
}

TEST_F(ArchiveStoreTest, PagesOfADomain) {
  auto archive = store();
  archive.archive({visit(BrowserSource::chrome, "https://a.com/p#one", "a.com", 100, 10.0, "First"),
                   visit(BrowserSource::chrome, "https://a.com/p#two", "www.A.com", 200, std::nullopt, "Second"),
                   visit(BrowserSource::safari, "https://a.com/q?x=%41", "a.com", 300),
                   visit(BrowserSource::chrome, "not a url", "a.com", 400),
                   visit(BrowserSource::chrome, "https://sub.a.com/p", "sub.a.com", 500)});
  const auto pages = archive.pagesForDomain("a.com", BrowserSource::all, start, end, 10);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].path, "/p");  // fragments share a page
  EXPECT_EQ(pages[0].visitCount, 2);
  EXPECT_EQ(pages[0].title, "Second");
  EXPECT_EQ(pages[0].totalDurationSeconds, 10.0);
  EXPECT_EQ(pages[0].visits[0].id.rfind("archive-page-Chrome-", 0), 0u);
  std::set<std::string> paths{pages[1].path, pages[2].path};
  EXPECT_EQ(paths, (std::set<std::string>{"/q?x=A", "/"}));
  EXPECT_EQ(archive.pagesForDomain("WWW.a.com", BrowserSource::all, start, end, 10).size(), 3u);
  EXPECT_EQ(archive.pagesForDomain("a.com", BrowserSource::all, start, end, 1).size(), 1u);
  EXPECT_EQ(archive.pagesForDomain("a.com", BrowserSource::safari, start, end, 10).size(), 1u);
}

TEST_F(ArchiveStoreTest, DayAndHourRollups) {
  auto archive = store();
  EXPECT_TRUE(archive.dailyCounts(BrowserSource::all, start, end).empty());
  const auto none = archive.hourlyCounts(BrowserSource::all, start, end);
  ASSERT_EQ(none.size(), 24u);
  archive.archive({visit(BrowserSource::chrome, "https://a.com/1", "a.com", 3600),
                   visit(BrowserSource::safari, "https://a.com/2", "a.com", 3700),
                   visit(BrowserSource::chrome, "https://a.com/3", "a.com", 86400 + 7200)});
  const auto days = archive.dailyCounts(BrowserSource::all, start, end);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].date, at(0));
  EXPECT_EQ(days[0].visitCount, 2);
  EXPECT_EQ(days[1].visitCount, 1);
  // Roll-up queries compare days, not instants.
  EXPECT_EQ(archive.dailyCounts(BrowserSource::all, at(80000), at(80001))[0].visitCount, 2);
  const auto hours = archive.hourlyCounts(BrowserSource::chrome, start, end);
  EXPECT_EQ(hours[1].visitCount, 1);
  EXPECT_EQ(hours[2].visitCount, 1);
}

TEST_F(ArchiveStoreTest, AvailableBrowsersAndClearing) {
  auto archive = store();
  EXPECT_TRUE(archive.availableBrowsers().empty());
  archive.archive({visit(BrowserSource::edge, "https://a.com/", "a.com", 1),
                   visit(BrowserSource::arc, "https://a.com/", "a.com", 2),
                   visit(BrowserSource::chrome, "https://a.com/", "a.com", 3),
                   visit(BrowserSource::arc, "https://a.com/", "a.com", 4)});
  EXPECT_EQ(archive.availableBrowsers(),
            (std::vector<BrowserSource>{BrowserSource::arc, BrowserSource::chrome, BrowserSource::edge}));
  archive.clearArchive();
  EXPECT_TRUE(archive.availableBrowsers().empty());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM web_history_daily_counts"), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM web_history_rollup_meta WHERE key = 'backfilled_v1'"), 1);
  archive.archive({visit(BrowserSource::edge, "https://a.com/", "a.com", 1)});
  EXPECT_EQ(scalar("SELECT SUM(visit_count) FROM web_history_daily_counts"), 1);
}

TEST_F(ArchiveStoreTest, ADamagedArchiveIsAnError) {
  auto archive = store();
  archive.archive({visit(BrowserSource::edge, "https://a.com/", "a.com", 1)});
  kelvra::testing::corruptSqliteHeader(dir / "web-history.db");
  EXPECT_ANY_THROW(archive.searchVisits(BrowserSource::all, start, end, "", 10));
  EXPECT_ANY_THROW(archive.archive({visit(BrowserSource::edge, "https://b.com/", "b.com", 1)}));
}

}  // namespace
}  // namespace kelvra::web_history
