#include "web_history/history_database_cache.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <thread>

#include "base/file_error.h"
#include "web_history/browser_history_readers.h"
#include "web_history/browsing_history_error.h"
#include "web_history/web_history_test_support.h"

namespace kelvra::web_history {
namespace {

namespace fs = std::filesystem;
using testing::at;
using testing::BrowserProcess;
using testing::buildFixtureDatabase;
using testing::fileStates;

std::size_t folderCount(const fs::path& root) {
  std::size_t count = 0;
  std::error_code error;
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) ++count;
  return count;
}

// Dates the history file and its side files `seconds` from now.
void setModified(const fs::path& history, int seconds) {
  timespec times[2]{};
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec += seconds;
  times[1] = times[0];
  for (const char* suffix : {"", "-wal", "-journal"})
    ::utimensat(AT_FDCWD, (history.string() + suffix).c_str(), times, 0);  // absent ones: no matter
}

// A browser that last wrote a minute ago.
void settle(const fs::path& history) { setModified(history, -60); }

void recordVisit(sql::Database& browser) { browser.execute("INSERT INTO visits(url, visit_time) VALUES (1, 1)"); }

void recordVisit(const fs::path& history) {
  auto browser = sql::Database::open(history, {.mode = sql::OpenMode::ReadWrite});
  recordVisit(browser);
}

std::int64_t visitCount(CachedDatabase& copy) {
  auto lock = copy.lock();
  auto statement = copy.db().prepare("SELECT COUNT(*) FROM visits");
  statement.step();
  return statement.columnInt64(0);
}

class DatabaseCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = dir / "profile" / "History";
    buildFixtureDatabase("chromium_history.sql", source);
  }
  BrowserHistoryDatabaseCache makeCache() {
    BrowserHistoryDatabaseCache::Options options;
    options.clock = &clock;
    options.lifetimeSeconds = [this] { return lifetime; };
    options.copiesRoot = dir / "copies";
    options.refreshGeneration = [this] { return refreshes; };
    return BrowserHistoryDatabaseCache(options);
  }
  kelvra::testing::TempDir dir;
  fs::path source;
  ManualClock clock{1000.0};
  int lifetime = 300;
  std::uint64_t refreshes = 0;  // the application's data refreshes
};

TEST_F(DatabaseCacheTest, CopyIsPrivateAndOwnedByItsFolder) {
  auto copy = makeDatabaseCopy(BrowserSource::chrome, source, dir / "copies", clock);
  const auto folder = copy->copyPath().parent_path();
  EXPECT_EQ(folder.filename().string().rfind("kelvra-BH-Chrome-", 0), 0u);
  EXPECT_EQ(kelvra::testing::permissionsOf(dir / "copies"), 0700u);
  EXPECT_EQ(kelvra::testing::permissionsOf(folder), 0700u);
  EXPECT_EQ(kelvra::testing::permissionsOf(copy->copyPath()), 0600u);
  EXPECT_EQ(copy->copyPath().filename(), "History");
  EXPECT_EQ(visitCount(*copy), 7);
  // The copy is never written.
  EXPECT_THROW(copy->db().execute("DELETE FROM visits"), sql::SqlError);
  copy.reset();
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(DatabaseCacheTest, CopyErrors) {
  try {
    makeDatabaseCopy(BrowserSource::edge, dir / "missing" / "History", dir / "copies", clock);
    FAIL();
  } catch (const BrowsingHistoryError& error) {
    EXPECT_EQ(error.kind(), BrowsingHistoryError::Kind::databaseNotFound);
    EXPECT_STREQ(error.what(), "Edge history database not found.");
  }
  if (::geteuid() != 0) {  // root reads everything
    ::chmod(source.c_str(), 0);
    try {
      makeDatabaseCopy(BrowserSource::chrome, source, dir / "copies", clock);
      FAIL();
    } catch (const BrowsingHistoryError& error) {
      EXPECT_EQ(error.kind(), BrowsingHistoryError::Kind::permissionDenied);
      EXPECT_EQ(error.subject(), source.string());
    }
    ::chmod(source.c_str(), 0600);
  }
  // A file that is no database falls back to the plain copy, which cannot open it.
  kelvra::testing::writeFile(dir / "junk", std::string(4096, 'x'));
  EXPECT_THROW(makeDatabaseCopy(BrowserSource::chrome, dir / "junk", dir / "copies", clock), BrowsingHistoryError);
  EXPECT_EQ(folderCount(dir / "copies"), 0u);  // failed copies leave no folder
}

// A running browser holds its history in exclusive locking mode, often with
// a write under way: the copy is taken at once from the files, shows what
// was committed, and leaves the browser's files as they were.
TEST_F(DatabaseCacheTest, CopyOfAHistoryAnotherProcessHoldsLocked) {
  const std::string moreVisits =
      "PRAGMA cache_size=1;"  // uncommitted pages spill into the files
      "BEGIN;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
      "INSERT INTO visits(url, visit_time) SELECT 1, i FROM n;";
  const struct {
    const char* name;
    std::string sql;
  } cases[] = {
      {"rollback journal, lock held after a commit",
       "PRAGMA locking_mode=EXCLUSIVE; INSERT INTO visits(url, visit_time) VALUES (1, 1);"},
      {"rollback journal, write under way",
       "PRAGMA locking_mode=EXCLUSIVE; INSERT INTO visits(url, visit_time) VALUES (1, 1);" + moreVisits},
      {"write-ahead log, commit still in the log",
       "PRAGMA journal_mode=WAL; PRAGMA locking_mode=EXCLUSIVE; PRAGMA wal_autocheckpoint=0;"
       "INSERT INTO visits(url, visit_time) VALUES (1, 1);"},
      {"write-ahead log, write under way",
       "PRAGMA journal_mode=WAL; PRAGMA locking_mode=EXCLUSIVE; PRAGMA wal_autocheckpoint=0;"
       "INSERT INTO visits(url, visit_time) VALUES (1, 1);" + moreVisits},
  };
  for (const auto& held : cases) {
    SCOPED_TRACE(held.name);
    const auto path = dir / held.name / "History";
    buildFixtureDatabase("chromium_history.sql", path);
    BrowserProcess browser(path, held.sql);
    const auto before = fileStates(path);
    auto copy = makeDatabaseCopy(BrowserSource::chrome, path, dir / "copies", clock);
    EXPECT_EQ(visitCount(*copy), 8);  // the fixture's 7 and the committed one
    EXPECT_EQ(fileStates(path), before);
  }
}

// A closed browser leaves its write-ahead-log history without a -wal or
// -shm file; SQLite would create both beside it on opening it, even read-only.
TEST_F(DatabaseCacheTest, CopyOfAClosedHistoryWritesNothingBesideIt) {
  for (const bool wal : {true, false}) {
    SCOPED_TRACE(wal ? "write-ahead log" : "rollback journal");
    const auto path = dir / (wal ? "wal" : "journal") / "places.sqlite";
    buildFixtureDatabase("firefox_places.sql", path);
    if (wal) sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite}).execute("PRAGMA journal_mode=WAL");
    const auto before = fileStates(path);
    auto copy = makeDatabaseCopy(BrowserSource::firefox, path, dir / "copies", clock);
    EXPECT_EQ(readers::firefoxVisits(copy->db(), at(0), at(2 * 86400), "", 10).size(), 4u);
    copy.reset();
    EXPECT_EQ(fileStates(path), before);
  }
}

TEST_F(DatabaseCacheTest, ReuseWithinLifetimeAndReplaceAtIt) {
  auto cache = makeCache();
  auto first = cache.open(BrowserSource::chrome, source);
  // A visit recorded after the copy is not seen while the copy lives.
  recordVisit(source);
  clock.advanceSeconds(299);
  auto second = cache.open(BrowserSource::chrome, source);
  EXPECT_EQ(first, second);
  EXPECT_EQ(visitCount(*second), 7);
  // Exactly as old as the lifetime: kept by the sweep, but not reused.
  clock.advanceSeconds(1);
  cache.purgeExpired();
  EXPECT_EQ(cache.entryCount(), 1u);
  auto third = cache.open(BrowserSource::chrome, source);
  EXPECT_NE(third, first);
  EXPECT_EQ(visitCount(*third), 8);
  EXPECT_EQ(BrowserHistoryDatabaseCache::cacheKey(BrowserSource::firefox, "/p/places.sqlite"), "Firefox|/p/places.sqlite");
}

// Past its refresh or its lifetime a copy is reused while the browser's
// files are as they were, and never once they changed: a reload after a
// refresh reads the history as it is now, and unchanged history is not
// copied again.
TEST_F(DatabaseCacheTest, AfterARefreshACopyIsReusedOnlyWhileTheFilesAreUnchanged) {
  auto cache = makeCache();
  settle(source);
  auto first = cache.open(BrowserSource::chrome, source);
  ++refreshes;
  EXPECT_EQ(cache.open(BrowserSource::chrome, source), first) << "a refresh, nothing written";
  clock.advanceSeconds(lifetime + 1);
  EXPECT_EQ(cache.open(BrowserSource::chrome, source), first) << "past the lifetime, nothing written";

  recordVisit(source);
  setModified(source, 60);  // however long the steps below take, the write stays recent
  clock.advanceSeconds(1);
  EXPECT_EQ(cache.open(BrowserSource::chrome, source), first) << "within one refresh the copy stays as it was";
  ++refreshes;
  auto second = cache.open(BrowserSource::chrome, source);
  EXPECT_NE(second, first);
  EXPECT_EQ(visitCount(*second), 8);
  EXPECT_EQ(visitCount(*first), 7) << "a reader keeps the copy it holds";

  // Copied just after a write: a second write in the same tick of the file
  // system's clock could leave every figure as it was, so the next refresh
  // copies again although nothing seems to have changed...
  ++refreshes;
  auto third = cache.open(BrowserSource::chrome, source);
  EXPECT_NE(third, second);
  // ...until a copy is made of files that had been quiet for a while.
  settle(source);
  ++refreshes;
  auto fourth = cache.open(BrowserSource::chrome, source);
  EXPECT_NE(fourth, third);
  ++refreshes;
  EXPECT_EQ(cache.open(BrowserSource::chrome, source), fourth);
  first.reset();
  second.reset();
  third.reset();
  EXPECT_EQ(folderCount(dir / "copies"), 1u);
}

// A running browser in write-ahead-log mode commits into its -wal file and
// leaves the main file as it was.
TEST_F(DatabaseCacheTest, ACommitThatReachesOnlyTheWriteAheadLogIsAChange) {
  auto browser = sql::Database::open(source, {.mode = sql::OpenMode::ReadWrite});
  browser.execute("PRAGMA journal_mode=WAL");
  browser.execute("PRAGMA wal_autocheckpoint=0");
  recordVisit(browser);
  settle(source);
  auto cache = makeCache();
  auto first = cache.open(BrowserSource::chrome, source);
  EXPECT_EQ(visitCount(*first), 8);

  const auto mainFile = fileStates(source).front();
  recordVisit(browser);
  ASSERT_EQ(fileStates(source).front(), mainFile);
  ++refreshes;
  auto second = cache.open(BrowserSource::chrome, source);
  EXPECT_NE(second, first);
  EXPECT_EQ(visitCount(*second), 9);
}

// The sweep at every open drops the copies past their refresh or lifetime
// whose files changed, with the lifetime in force now; the others stay.
TEST_F(DatabaseCacheTest, SweepDropsExpiredCopiesOfChangedFiles) {
  const auto other = dir / "other" / "History";
  const auto third = dir / "third" / "History";
  buildFixtureDatabase("chromium_history.sql", other);
  buildFixtureDatabase("chromium_history.sql", third);
  settle(source);
  settle(other);
  auto cache = makeCache();
  const auto folder = cache.open(BrowserSource::chrome, source)->copyPath().parent_path();
  const auto otherFolder = cache.open(BrowserSource::brave, other)->copyPath().parent_path();
  recordVisit(source);
  lifetime = 30;
  clock.advanceSeconds(45);
  // Opening a third browser's file sweeps the expired Chrome copy.
  cache.open(BrowserSource::edge, third);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(otherFolder));
  EXPECT_EQ(cache.entryCount(), 2u);

  recordVisit(other);
  ++refreshes;
  cache.purgeExpired();
  EXPECT_FALSE(fs::exists(otherFolder));
}

TEST_F(DatabaseCacheTest, AReaderKeepsItsCopyAfterInvalidation) {
  auto cache = makeCache();
  auto held = cache.open(BrowserSource::chrome, source);
  const auto folder = held->copyPath().parent_path();
  cache.invalidate();
  EXPECT_EQ(cache.entryCount(), 0u);
  // Still open and readable, folder still there, until the reader lets go.
  EXPECT_TRUE(fs::exists(folder));
  EXPECT_EQ(readers::chromiumVisits(held->db(), BrowserSource::chrome, at(0), at(200000), "", 10).size(), 5u);
  held.reset();
  EXPECT_FALSE(fs::exists(folder));
  // A folder removed behind the cache's back is no error.
  auto again = cache.open(BrowserSource::chrome, source);
  fs::remove_all(again->copyPath().parent_path());
  again.reset();
  cache.invalidate();
}

TEST_F(DatabaseCacheTest, RacingMissesKeepOneCopy) {
  auto cache = makeCache();
  std::vector<CachedDatabaseHandle> handles(8);
  std::vector<std::thread> threads;
  for (auto& handle : handles) threads.emplace_back([&] { handle = cache.open(BrowserSource::chrome, source); });
  for (auto& thread : threads) thread.join();
  for (const auto& handle : handles) EXPECT_EQ(handle, handles.front());
  handles.clear();
  EXPECT_EQ(folderCount(dir / "copies"), 1u);
  cache.invalidate();
  EXPECT_EQ(folderCount(dir / "copies"), 0u);
}

TEST_F(DatabaseCacheTest, StaleFoldersOfGoneProcessesAreRemovedAtStart) {
  fs::create_directories(dir / "copies" / "kelvra-BH-Chrome-999999999-abcdef");
  fs::create_directories(dir / "copies" / ("kelvra-BH-Chrome-" + std::to_string(::getppid()) + "-abcdef"));
  fs::create_directories(dir / "copies" / "unrelated");
  auto cache = makeCache();
  EXPECT_FALSE(fs::exists(dir / "copies" / "kelvra-BH-Chrome-999999999-abcdef"));
  EXPECT_TRUE(fs::exists(dir / "copies" / ("kelvra-BH-Chrome-" + std::to_string(::getppid()) + "-abcdef")));
  EXPECT_TRUE(fs::exists(dir / "copies" / "unrelated"));
}

}  // namespace
}  // namespace kelvra::web_history
