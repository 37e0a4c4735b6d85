#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/data_access.h"
#include "base/log.h"
#include "base/paths.h"
#include "categories/category_mapping_store.h"
#include "sql/database.h"
#include "store/history_store.h"
#include "store/screen_time_data_error.h"
#include "store/sqlite_screen_time_data_service.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using ::testing::HasSubstr;
using testing::ScopedEnv;
using testing::TempDir;

SQLiteScreenTimeDataService makeService(std::optional<std::string> overridePath = std::nullopt) {
  return SQLiteScreenTimeDataService(std::move(overridePath),
                                     {.categories = std::make_shared<CategoryMappingStoreSource>(),
                                      .calendar = std::make_shared<LocalCalendar>("UTC", 1)});
}

template <typename F>
ScreenTimeDataError captureError(F&& f) {
  try {
    f();
  } catch (const ScreenTimeDataError& error) {
    return error;
  }
  ADD_FAILURE() << "expected a ScreenTimeDataError";
  return ScreenTimeDataError::sqlite("", "");
}

TEST(EnvironmentOverride, OnlyExactlyOneEnablesThePath) {
  ScopedEnv path("SCREENTIME_DB_PATH", "/tmp/x.db");
  struct Case {
    const char* allow;
    bool honoured;
  };
  for (const Case c : {Case{nullptr, false}, Case{"1", true}, Case{"true", false}, Case{" 1", false}, Case{"0", false}}) {
    ScopedEnv allow("KELVRA_ALLOW_SCREENTIME_DB_PATH", c.allow);
    EXPECT_EQ(SQLiteScreenTimeDataService::environmentOverridePath().has_value(), c.honoured)
        << (c.allow ? c.allow : "(unset)");
  }
}

TEST(ResolveDatabase, OverrideErrors) {
  TempDir dir;
  const auto missing = captureError([&] { SQLiteScreenTimeDataService::resolveDatabase((dir / "nope.db").string()); });
  EXPECT_EQ(missing.kind(), ScreenTimeDataError::Kind::databaseNotFound);
  EXPECT_EQ(dataLoadErrorMessage(missing),
            "SCREENTIME_DB_PATH is set, but no readable SQLite file exists at " + (dir / "nope.db").string() +
                ".\n\nUpdate SCREENTIME_DB_PATH to a valid screentime.db file, or unset it to use automatic discovery.");

  {
    auto other = sql::Database::open(dir / "other.db", {.mode = sql::OpenMode::ReadWriteCreate});
    other.execute("CREATE TABLE t (x)");
  }
  const auto before = testing::readFile(dir / "other.db");
  const auto mismatch = captureError([&] { SQLiteScreenTimeDataService::resolveDatabase((dir / "other.db").string()); });
  EXPECT_EQ(mismatch.kind(), ScreenTimeDataError::Kind::schemaMismatch);
  EXPECT_EQ(mismatch.description(),
            "Unsupported database schema at " + (dir / "other.db").string() +
                ". Expected a normalized 'usage' table. If this is a raw export, ensure the full SQLite file was "
                "copied (including current schema).");
  EXPECT_EQ(testing::readFile(dir / "other.db"), before);

  testing::writeFile(dir / "text.db", "not a database at all, just some text that is long enough\n");
  EXPECT_EQ(captureError([&] { SQLiteScreenTimeDataService::resolveDatabase((dir / "text.db").string()); }).kind(),
            ScreenTimeDataError::Kind::schemaMismatch);
}

// Two loads that start together may find the file locked for a moment: the
// second waits rather than reporting an unsupported schema.
TEST(ResolveDatabase, ALockedFileIsWaitedForNotCalledUnsupported) {
  TempDir dir;
  const auto path = dir / "locked.db";
  auto writer = sql::Database::open(path, {.mode = sql::OpenMode::ReadWriteCreate});
  writer.execute("PRAGMA journal_mode=DELETE");
  writer.execute("CREATE TABLE usage (app_name TEXT)");
  writer.execute("BEGIN EXCLUSIVE");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    writer.execute("COMMIT");
  });
  EXPECT_NO_THROW(EXPECT_EQ(SQLiteScreenTimeDataService::resolveDatabase(path.string()).url, path));
  release.join();
}

TEST(ResolveDatabase, TildeOverrideIsExpandedAndNotMigrated) {
  HistoryStore::ensureScreenTimeSchema(homeDirectory() / "mine.db");
  const auto resolved = SQLiteScreenTimeDataService::resolveDatabase(std::string("~/mine.db"));
  EXPECT_EQ(resolved.url, homeDirectory() / "mine.db");
}

TEST(ResolveDatabase, CanonicalDatabaseIsCreatedAndTheWorkingFolderIgnored) {
  TempDir work;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(work.path());
  {
    auto stray = sql::Database::open(work / "screentime.db", {.mode = sql::OpenMode::ReadWriteCreate});
    stray.execute("CREATE TABLE usage (app_name TEXT, duration_seconds REAL, start_time TEXT, stream_type TEXT)");
  }
  const auto resolved = SQLiteScreenTimeDataService::resolveDatabase(std::nullopt);
  std::filesystem::current_path(previous);
  EXPECT_EQ(resolved.url, xdgDataHome() / "kelvra" / "screentime.db");
  auto db = sql::Database::open(resolved.url, {.mode = sql::OpenMode::ReadOnly});
  EXPECT_TRUE(db.tableExists("usage_hourly_app_rollups"));
  EXPECT_EQ(testing::permissionsOf(resolved.url), 0600u);
  EXPECT_EQ(testing::permissionsOf(resolved.url.parent_path()), 0700u);
}

TEST(ResolveDatabase, UnreadableCanonicalFileIsPermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads everything";
  const auto canonical = dataDirectory() / "screentime.db";
  HistoryStore::ensureScreenTimeSchema(canonical);
  std::filesystem::permissions(canonical, std::filesystem::perms::none);
  const auto error = captureError([] { SQLiteScreenTimeDataService::resolveDatabase(std::nullopt); });
  std::filesystem::permissions(canonical, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(error.kind(), ScreenTimeDataError::Kind::permissionDenied);
  EXPECT_EQ(error.path(), canonical.string());
}

// A database that is a symbolic link is never followed, and the error says
// why: on the canonical path (existing target or dangling), through the
// schema application and through the environment override.
TEST(ResolveDatabase, SymbolicLinkIsRefusedAndNamed) {
  TempDir elsewhere;
  HistoryStore::ensureScreenTimeSchema(elsewhere / "real.db");
  const auto canonical = dataDirectory() / "screentime.db";
  for (const char* target : {"real.db", "missing.db"}) {
    std::filesystem::remove(canonical);
    std::filesystem::create_symlink(elsewhere / target, canonical);
    const auto resolved = captureError([] { SQLiteScreenTimeDataService::resolveDatabase(std::nullopt); });
    EXPECT_EQ(resolved.kind(), ScreenTimeDataError::Kind::symbolicLink) << target;
    EXPECT_EQ(resolved.path(), canonical.string());
    const auto schema = captureError([&] { HistoryStore::ensureScreenTimeSchema(canonical); });
    EXPECT_EQ(schema.kind(), ScreenTimeDataError::Kind::symbolicLink) << target;
  }
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "missing.db"));
  std::filesystem::remove(canonical);

  std::filesystem::create_symlink(elsewhere / "real.db", elsewhere / "link.db");
  ScopedEnv path("SCREENTIME_DB_PATH", (elsewhere / "link.db").c_str());
  ScopedEnv allow("KELVRA_ALLOW_SCREENTIME_DB_PATH", "1");
  const auto overridden = captureError([] {
    SQLiteScreenTimeDataService::resolveDatabase(SQLiteScreenTimeDataService::environmentOverridePath());
  });
  EXPECT_EQ(overridden.kind(), ScreenTimeDataError::Kind::symbolicLink);
}

class ReadConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override { HistoryStore::ensureScreenTimeSchema(dbPath); }
  TempDir dir;
  std::filesystem::path dbPath = dir / "screentime.db";
  SQLiteScreenTimeDataService service = makeService(dbPath.string());
};

TEST_F(ReadConnectionTest, ConnectionIsReadOnly) {
  auto connection = service.openConnection(false);
  try {
    connection->db.execute("INSERT INTO usage (app_name, duration_seconds, start_time) VALUES ('a', 1, 'x')");
    FAIL() << "a read connection wrote";
  } catch (const sql::SqlError& error) {
    EXPECT_TRUE(error.isReadOnly());
  }
}

TEST_F(ReadConnectionTest, MissingColumnsAreNamed) {
  TempDir other;
  {
    auto db = sql::Database::open(other / "old.db", {.mode = sql::OpenMode::ReadWriteCreate});
    db.execute("CREATE TABLE usage (start_time TEXT, app_name TEXT, duration_seconds REAL, id INTEGER)");
  }
  auto oldService = makeService((other / "old.db").string());
  const auto error = captureError([&] { oldService.openConnection(false); });
  EXPECT_EQ(error.kind(), ScreenTimeDataError::Kind::schemaMismatch);
  EXPECT_EQ(error.details(), "Missing usage columns: stream_type. Available columns: [app_name, duration_seconds, id, start_time].");
}

TEST_F(ReadConnectionTest, CategoryMapIsInstalledWhenAsked) {
  ScopedEnv mappings("SCREENTIME_CATEGORY_MAPPINGS_DB_PATH", (dir / "category-mappings.db").c_str());
  CategoryMappingStore::setCategory("org.gnome.Nautilus", "Files");
  auto with = service.openConnection(true);
  EXPECT_TRUE(with->context.hasCategoryMap);
  auto rows = SQLiteRunner::query<std::string>(with->db, "SELECT app_name || '=' || category FROM app_category_map ORDER BY app_name", {},
                                               [](const sql::Statement& s) { return s.columnText(0); });
  EXPECT_EQ(rows, std::vector<std::string>{"org.gnome.Nautilus=Files"});
  auto without = service.openConnection(false);
  EXPECT_FALSE(SQLiteRunner::tableExists(without->db, "app_category_map"));
}

TEST_F(ReadConnectionTest, CategoryMapFailureIsWrapped) {
  ScopedEnv mappings("SCREENTIME_CATEGORY_MAPPINGS_DB_PATH", (dir / "not-a-db").c_str());
  testing::writeFile(dir / "not-a-db", std::string(4096, 'x'));
  const auto error = captureError([&] { service.openConnection(true); });
  EXPECT_EQ(error.kind(), ScreenTimeDataError::Kind::sqlite);
  EXPECT_THAT(error.message(), HasSubstr("Failed to install temporary category mappings. Underlying error: SQLite error for "));
}

TEST_F(ReadConnectionTest, RunnerErrorsNameTheDatabaseAndNeverReturnPartialRows) {
  auto connection = service.openConnection(false);
  auto& db = connection->db;
  const auto prepare = captureError([&] { SQLiteRunner::queryRows(db, "SELECT misspelt FROM usage", {}, [](auto&) {}); });
  EXPECT_EQ(prepare.path(), dbPath.string());
  EXPECT_THAT(prepare.message(), HasSubstr("no such column: misspelt"));

  const auto surplus = captureError([&] {
    SQLiteRunner::queryRows(db, "SELECT ?", {SQLiteBinding::integer(1), SQLiteBinding::integer(2)}, [](auto&) {});
  });
  EXPECT_THAT(surplus.message(), HasSubstr("column index out of range"));

  // The third row fails at run time: the rows read before it must not leak out.
  std::vector<std::int64_t> rows;
  const auto partway = captureError([&] {
    rows = SQLiteRunner::query<std::int64_t>(
        db,
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5) "
        "SELECT CASE WHEN x = 3 THEN json_extract('not json', '$') ELSE x END FROM n ORDER BY x",
        {}, [](const sql::Statement& s) { return s.columnInt64(0); });
  });
  EXPECT_EQ(partway.kind(), ScreenTimeDataError::Kind::sqlite);
  EXPECT_TRUE(rows.empty());
}

TEST_F(ReadConnectionTest, RollupProbes) {
  auto connection = service.openConnection(false);
  EXPECT_TRUE(SQLiteScreenTimeDataService::rollupsReady(connection->db));
  FilterSnapshot filter;
  filter.selectedApps = {"a"};
  EXPECT_TRUE(SQLiteScreenTimeDataService::canUseRollups(filter, connection->db));
  for (int i = 0; i < 5; ++i) {
    FilterSnapshot narrowed;
    if (i == 0) narrowed.selectedCategories = {"Work"};
    if (i == 1) narrowed.selectedHeatmapCells = {{1, 9}};
    if (i == 2) narrowed.timeOfDayRanges = {TimeOfDayRange{.startHour = 9, .endHour = 17}};
    if (i == 3) narrowed.weekdayFilter = {2};
    if (i == 4) narrowed.minDurationSeconds = 60;
    EXPECT_FALSE(SQLiteScreenTimeDataService::canUseRollups(narrowed, connection->db)) << i;
  }
  {
    auto writer = sql::Database::open(dbPath, {.mode = sql::OpenMode::ReadWrite});
    writer.execute("DELETE FROM usage_rollup_meta");
  }
  EXPECT_FALSE(SQLiteScreenTimeDataService::rollupsReady(connection->db));
}

TEST_F(ReadConnectionTest, DayBoundsAndDirectObservations) {
  FilterSnapshot filter;
  const LocalCalendar utc("UTC", 1);
  filter.startDate = *utc.dateFromComponents(2024, 3, 10, 15, 30);
  filter.endDate = *utc.dateFromComponents(2024, 3, 12, 8);
  const auto [start, end] = service.startTimeBounds(filter);
  EXPECT_EQ(start, "2024-03-10T00:00:00");
  EXPECT_EQ(end, "2024-03-13T00:00:00");
  {
    auto writer = sql::Database::open(dbPath, {.mode = sql::OpenMode::ReadWrite});
    writer.execute(
        "INSERT INTO usage (app_name, duration_seconds, start_time, metadata_hash) VALUES "
        "('a', 10, '2024-03-13T00:00:00', 'direct_observation')");
  }
  auto connection = service.openConnection(false);
  EXPECT_FALSE(SQLiteScreenTimeDataService::hasDirectObservations(connection->db, start, end));
  EXPECT_TRUE(SQLiteScreenTimeDataService::hasDirectObservations(connection->db, start, "2024-03-13T00:00:01"));
}

TEST_F(ReadConnectionTest, TraceLinesSurroundEveryRead) {
  ScopedEnv trace("KELVRA_PERF_TRACE", "1");
  std::vector<std::string> lines;
  setLogSinkForTesting([&](LogLevel, const std::string& line) { lines.push_back(line); });
  EXPECT_THROW(service.withReadConnection("fetchRawSessions(filters:)", true,
                                          [](SQLiteConnectionContext&) -> int { throw std::runtime_error("body"); }),
               std::runtime_error);
  setLogSinkForTesting({});
  ASSERT_GE(lines.size(), 2u);
  EXPECT_THAT(lines.front(), HasSubstr("BEGIN SQLite query caller=fetchRawSessions(filters:) categoryMap=true"));
  EXPECT_THAT(lines.back(), HasSubstr("END SQLite query"));
  EXPECT_THAT(lines.back(), HasSubstr("caller=fetchRawSessions(filters:)"));
  EXPECT_THAT(lines.back(), ::testing::Not(HasSubstr("categoryMap")));
}

TEST(SlowQueryLine, ThresholdCollapseAndCut) {
  EXPECT_FALSE(SQLiteRunner::slowQueryLine("SELECT 1", 1, 99.9, "unscoped"));
  EXPECT_EQ(SQLiteRunner::slowQueryLine("SELECT\n   a,\tb\n FROM  t", 3, 100.0, "screen:overview"),
            "SLOW SQLite 100.0ms rows=3 scope=screen:overview sql=SELECT a, b FROM t");
  std::string longSql;
  for (int i = 0; i < 200; ++i) longSql += "word\n";
  const auto line = SQLiteRunner::slowQueryLine(longSql, 0, 250.04, "background:screen-time-autosave");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->substr(0, line->find(" sql=")), "SLOW SQLite 250.0ms rows=0 scope=background:screen-time-autosave");
  EXPECT_EQ(line->size() - (line->find(" sql=") + 5), 500u);
}

TEST(ScreenTimeDataErrorText, EveryCaseHasDescriptionAndSuggestion) {
  EXPECT_EQ(dataLoadErrorMessage(ScreenTimeDataError::permissionDenied("/p")),
            "Permission denied while accessing /p.\n\nGive your user read and write access to the file and its "
            "folder (chmod u+rw, or sudo chown if another user owns them); Kelvra opens it again at the next "
            "refresh.");
  EXPECT_EQ(dataLoadErrorMessage(ScreenTimeDataError::symbolicLink("/p")),
            "/p is a symbolic link. Kelvra opens its databases only as regular files, so that a link cannot send "
            "its data elsewhere.\n\nPut the database file itself in place of the link (move the file the link "
            "points to over it), or remove the link to start a new database.");
  EXPECT_EQ(dataLoadErrorMessage(ScreenTimeDataError::schemaMismatch("/p", "Bad.")),
            "Unsupported database schema at /p. Bad.\n\nUse a normalized screentime.db with a usage table.");
  EXPECT_EQ(dataLoadErrorMessage(ScreenTimeDataError::sqlite("/p", "boom")),
            "SQLite error for /p: boom\n\nVerify the database file is valid and not corrupted.");
  EXPECT_EQ(ScreenTimeDataError::databaseNotFound({"other", "SCREENTIME_DB_PATH=/x.db"}).description(),
            "SCREENTIME_DB_PATH is set, but no readable SQLite file exists at /x.db.");
  EXPECT_EQ(dataLoadErrorMessage(std::runtime_error("plain")), "plain");
}

TEST(CategoryOperations, TrimAndRemoveThroughTheService) {
  TempDir dir;
  ScopedEnv mappings("SCREENTIME_CATEGORY_MAPPINGS_DB_PATH", (dir / "c.db").c_str());
  auto service = makeService();
  EXPECT_TRUE(service.fetchCategoryMappings().empty());
  EXPECT_TRUE(std::filesystem::exists(dir / "c.db"));
  service.setCategoryMapping("  Safari \n", "\tBrowsing  ");
  service.setCategoryMapping("   ", "Ignored");
  EXPECT_EQ(service.fetchCategoryMappings(), (std::vector<AppCategoryMapping>{{"Safari", "Browsing"}}));
  service.setCategoryMapping("Safari", "Web");
  EXPECT_EQ(service.fetchCategoryMappings(), (std::vector<AppCategoryMapping>{{"Safari", "Web"}}));
  service.removeCategoryMapping("safari");
  EXPECT_EQ(service.fetchCategoryMappings().size(), 1u);
  service.setCategoryMapping("Safari", "   ");
  EXPECT_TRUE(service.fetchCategoryMappings().empty());
  service.removeCategoryMapping("nothing here");
}

TEST(AppDisplayNameFallback, LastPieceOfDottedNames) {
  EXPECT_EQ(fallbackAppDisplayName("org.gnome.Nautilus"), "Nautilus");
  EXPECT_EQ(fallbackAppDisplayName("com.example."), "example");
  EXPECT_EQ(fallbackAppDisplayName("firefox-esr"), "firefox-esr");
  EXPECT_EQ(fallbackAppDisplayName("Other"), "Other");
  EXPECT_EQ(fallbackAppDisplayName("Unknown"), "Unknown");
}

}  // namespace
}  // namespace kelvra
