#include "cli/database.h"

#include <gtest/gtest.h>

#include "cli/cli_test_support.h"
#include "tests/support/temp_dir.h"

namespace kelvra::cli {
namespace {

using testing::FixtureWorld;

CliEnvironment environmentWith(std::map<std::string, std::string> vars,
                               const std::string& home = "/home/u") {
  CliEnvironment env;
  env.variable = [vars](const std::string& name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
  env.homeDirectory = home;
  env.now = [] { return testing::kFixedNow; };
  return env;
}

TEST(CliDatabase, DataFolderResolution) {
  struct Case {
    std::map<std::string, std::string> vars;
    std::string dataDirectory;
    std::string screenTime;
  };
  const std::vector<Case> cases = {
      {{}, "/home/u/.local/share/kelvra", "/home/u/.local/share/kelvra/screentime.db"},
      {{{"XDG_DATA_HOME", "/xdg"}}, "/xdg/kelvra", "/xdg/kelvra/screentime.db"},
      {{{"XDG_DATA_HOME", "relative"}},
       "/home/u/.local/share/kelvra",
       "/home/u/.local/share/kelvra/screentime.db"},
      {{{"KELVRA_DATA_DIR", "~/tmp/x"}}, "/home/u/tmp/x", "/home/u/tmp/x/screentime.db"},
      {{{"KELVRA_DATA_DIR", " /c/ \n"}}, "/c/", "/c//screentime.db"},
      {{{"KELVRA_DATA_DIR", "   "}, {"SCREENTIME_DB_PATH", "/a/b/screentime.db"}},
       "/a/b",
       "/a/b/screentime.db"},
      {{{"KELVRA_DATA_DIR", "/c"}, {"SCREENTIME_DB_PATH", "/a/b/screentime.db"}},
       "/c",
       "/a/b/screentime.db"},
      {{{"SCREENTIME_DB_PATH", "~/st.db"}}, "/home/u", "/home/u/st.db"},
  };
  for (const auto& c : cases) {
    const DataPaths paths = resolveDataPaths(environmentWith(c.vars));
    EXPECT_EQ(paths.dataDirectory, c.dataDirectory);
    EXPECT_EQ(paths.screenTimeDatabasePath, c.screenTime);
    EXPECT_EQ(paths.categoryDatabasePath, c.dataDirectory + "/category-mappings.db");
    EXPECT_EQ(paths.inputDatabasePath, c.dataDirectory + "/input-tracking.db");
    EXPECT_EQ(paths.currentSessionPath, c.dataDirectory + "/current_session.json");
    EXPECT_EQ(paths.instanceLockPath, c.dataDirectory + "/instance.lock");
  }
}

TEST(CliDatabase, NoFallbackToTheWorkingDirectory) {
  kelvra::testing::TempDir dir;
  testing::buildDatabase(dir / "screentime.db", testing::fixtureScript("screentime.sql"));
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const DataPaths paths = resolveDataPaths(environmentWith({}, (dir / "home").string()));
  std::filesystem::current_path(previous);
  EXPECT_EQ(paths.screenTimeDatabasePath,
            (dir / "home").string() + "/.local/share/kelvra/screentime.db");
  try {
    Database database(paths);
    FAIL() << "opened a database that is not in the data folder";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.kind(), DatabaseError::Kind::openFailed);
    EXPECT_EQ(std::string(error.what()), "Failed to open database at " +
                                             paths.screenTimeDatabasePath +
                                             ": unable to open database file");
  }
}

TEST(CliDatabase, ReadOnlyGuard) {
  FixtureWorld world;
  const DataPaths paths = resolveDataPaths(world.environment());
  Database database(paths);
  struct Case {
    std::string sql;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"select 1;", true},
      {"  SELECT 1 ;; \n", true},
      {"WITH x AS (SELECT 1) SELECT * FROM x", true},
      {"EXPLAIN SELECT 1", true},
      {"; select 1", false},
      {"select 1; select 2", false},
      {"PRAGMA table_info(usage)", false},
      {"(SELECT 1)", false},
      {"DELETE FROM usage", false},
      {"   ", false},
      {"ATTACH DATABASE 'x.db' AS x", false},
  };
  for (const auto& c : cases) {
    if (c.allowed) {
      EXPECT_NO_THROW(database.readOnlyQuery(c.sql)) << c.sql;
    } else {
      try {
        database.readOnlyQuery(c.sql);
        ADD_FAILURE() << "allowed: " << c.sql;
      } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), DatabaseError::Kind::notReadOnly) << c.sql;
        EXPECT_EQ(std::string(error.what()),
                  "Only SELECT/WITH/EXPLAIN queries are allowed: " + c.sql);
      }
    }
  }
}

TEST(CliDatabase, NothingCanBeWrittenThroughTheTool) {
  FixtureWorld world;
  const auto before = kelvra::testing::readFile(world.file("category-mappings.db"));
  const auto beforeMain = kelvra::testing::readFile(world.file("screentime.db"));
  const DataPaths paths = resolveDataPaths(world.environment());
  Database database(paths);
  EXPECT_TRUE(database.isHardened());
  EXPECT_TRUE(database.hasInputTable("keystroke_events"));
  EXPECT_TRUE(database.categoryTableExists());
  // Statements that start like a query but write are refused before they run.
  for (const std::string sql : {
           "WITH x AS (SELECT 1) INSERT INTO cat.app_category_map (app_name, category) VALUES "
           "('a', 'b')",
           "WITH x AS (SELECT 1) DELETE FROM usage",
           "WITH x AS (SELECT 1) UPDATE inp.typed_words SET count = 0",
       }) {
    try {
      database.readOnlyQuery(sql);
      ADD_FAILURE() << "ran: " << sql;
    } catch (const DatabaseError& error) {
      EXPECT_EQ(error.kind(), DatabaseError::Kind::notReadOnly) << sql;
    }
  }
  // The connection itself, attached databases included, refuses writes even
  // when a statement bypasses the guard.
  for (const std::string sql :
       {"INSERT INTO cat.app_category_map (app_name, category) VALUES ('a', 'b')",
        "DELETE FROM inp.keystroke_events", "DELETE FROM usage", "CREATE TABLE temp_probe (x)"}) {
    EXPECT_THROW(database.query(sql), DatabaseError) << sql;
  }
  // Extension loading stays off.
  EXPECT_THROW(database.readOnlyQuery("SELECT load_extension('/nonexistent')"), DatabaseError);
  EXPECT_EQ(kelvra::testing::readFile(world.file("category-mappings.db")), before);
  EXPECT_EQ(kelvra::testing::readFile(world.file("screentime.db")), beforeMain);
}

TEST(CliDatabase, RowValues) {
  FixtureWorld world;
  Database database(resolveDataPaths(world.environment()));
  const Json rows = database.query(
      "SELECT 1 AS n, 2 AS n, x'00ff' AS b, NULL AS z, 2.5 AS d, 'caf\xc3\xa9' AS t");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0],
            (Json{{"n", 2}, {"b", nullptr}, {"z", nullptr}, {"d", 2.5}, {"t", "caf\xc3\xa9"}}));
  EXPECT_TRUE(database.hasInputTable("keystroke_events"));
  EXPECT_FALSE(database.hasInputTable("nope"));
  try {
    database.query("SELECT * FROM nope");
    FAIL();
  } catch (const DatabaseError& error) {
    EXPECT_EQ(std::string(error.what()),
              "SQL prepare failed: no such table: nope\nSQL: SELECT * FROM nope");
  }
  try {
    database.query("SELECT ?", {SQLValue(std::int64_t{1}), SQLValue(std::int64_t{2})});
    FAIL();
  } catch (const DatabaseError& error) {
    EXPECT_EQ(std::string(error.what()), "Bind failed at index 2: column index out of range");
  }
}

TEST(CliDatabase, CurrentSessionFile) {
  FixtureWorld world;
  const DataPaths paths = resolveDataPaths(world.environment());
  EXPECT_FALSE(readCurrentSession(paths));
  world.writeCurrentSession(R"({"app_name":"a","start_timestamp":12.5})");
  auto session = readCurrentSession(paths);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->appName, "a");
  EXPECT_EQ(session->startTimestamp, 12.5);
  EXPECT_EQ(session->streamType, "app_usage");
  for (const char* bad :
       {R"({"app_name":"a","start_timestamp":0})", R"({"app_name":1,"start_timestamp":5})",
        R"({"app_name":"a","start_timestamp":"5"})", R"({"app_name":"a"})", "[1]", "{"}) {
    world.writeCurrentSession(bad);
    EXPECT_FALSE(readCurrentSession(paths)) << bad;
  }
}

}  // namespace
}  // namespace kelvra::cli
