#include "sql/database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/file_corruption.h"
#include "tests/support/temp_dir.h"

namespace kelvra::sql {
namespace {

using kelvra::testing::TempDir;

Database createSample(const std::filesystem::path& path) {
  auto db = Database::open(path, {.mode = OpenMode::ReadWriteCreate});
  db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, score REAL, data BLOB)");
  return db;
}

TEST(DatabaseTest, BindStepAndReadBack) {
  TempDir dir;
  auto db = createSample(dir / "a.db");
  auto insert = db.prepare("INSERT INTO t (name, score, data) VALUES (?, ?, ?)");
  const std::uint8_t blob[] = {1, 2, 3};
  insert.bind(1, "Ä\"b").bind(2, 2.5).bindBlob(3, blob, sizeof blob).run();
  insert.reset();
  insert.bind(1, std::optional<std::string>{}).bind(2, 1.0).bindNull(3).run();

  auto select = db.prepare("SELECT id, name, score, data FROM t ORDER BY id");
  ASSERT_TRUE(select.step());
  EXPECT_EQ(select.columnInt64(0), 1);
  EXPECT_EQ(select.columnText(1), "Ä\"b");
  EXPECT_DOUBLE_EQ(select.columnDouble(2), 2.5);
  EXPECT_EQ(select.columnBlob(3), (std::vector<std::uint8_t>{1, 2, 3}));
  ASSERT_TRUE(select.step());
  EXPECT_FALSE(select.columnOptionalText(1));
  EXPECT_FALSE(select.step());
  EXPECT_EQ(kelvra::testing::permissionsOf(dir / "a.db"), 0600u);
  EXPECT_TRUE(db.columnExists("t", "score"));
  EXPECT_FALSE(db.columnExists("t", "nope"));
  EXPECT_TRUE(db.tableExists("t"));
}

TEST(DatabaseTest, TransactionRollsBackUnlessCommitted) {
  TempDir dir;
  auto db = createSample(dir / "a.db");
  {
    Transaction tx(db);
    db.execute("INSERT INTO t (name) VALUES ('lost')");
  }
  {
    Transaction tx(db);
    db.execute("INSERT INTO t (name) VALUES ('kept')");
    tx.commit();
  }
  auto count = db.prepare("SELECT name FROM t ORDER BY id");
  ASSERT_TRUE(count.step());
  EXPECT_EQ(count.columnText(0), "kept");
  EXPECT_FALSE(count.step());
}

TEST(DatabaseTest, InterrupterStopsTheRunningStatementFromAnotherThread) {
  TempDir dir;
  auto db = createSample(dir / "a.db");
  Interrupter interrupter;
  std::atomic<bool> running{false};
  // Tells the test the endless statement below is under way (the progress
  // handler belongs to the interrupter).
  sqlite3_create_function(
      db.handle(), "started", 0, SQLITE_UTF8, &running,
      [](sqlite3_context* context, int, sqlite3_value**) {
        static_cast<std::atomic<bool>*>(sqlite3_user_data(context))->store(true);
        sqlite3_result_int(context, 1);
      },
      nullptr, nullptr);
  int code = SQLITE_OK;
  std::thread worker([&] {
    Interrupter::Scope scope(&interrupter, db);
    Transaction tx(db);
    db.execute("INSERT INTO t (name) VALUES ('rolled back')");
    try {
      db.execute("WITH RECURSIVE c(x) AS (SELECT started() UNION ALL SELECT x + 1 FROM c) "
                 "SELECT max(x) FROM c");
      tx.commit();
    } catch (const SqlError& error) {
      code = error.code();
    }
  });
  while (!running) std::this_thread::yield();
  interrupter.interrupt();
  worker.join();

  EXPECT_EQ(code, SQLITE_INTERRUPT);
  auto count = db.prepare("SELECT COUNT(*) FROM t");
  ASSERT_TRUE(count.step());
  EXPECT_EQ(count.columnInt64(0), 0);
  // Work that starts afterwards stops before its first statement.
  EXPECT_THROW(Interrupter::Scope(&interrupter, db), SqlError);
  EXPECT_THROW(interrupter.check(), SqlError);
}

TEST(DatabaseTest, ReadOnlyConnectionCannotWriteOrCreate) {
  TempDir dir;
  createSample(dir / "a.db");
  auto db = Database::open(dir / "a.db", {.mode = OpenMode::ReadOnly});
  EXPECT_TRUE(db.isReadOnly());
  try {
    db.execute("INSERT INTO t (name) VALUES ('x')");
    FAIL();
  } catch (const SqlError& error) {
    EXPECT_TRUE(error.isReadOnly());
  }
  EXPECT_THROW(Database::open(dir / "missing.db", {.mode = OpenMode::ReadOnly}), SqlError);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));
}

TEST(DatabaseTest, CorruptFileFailsWithCorruptionError) {
  TempDir dir;
  createSample(dir / "a.db").execute("INSERT INTO t (name) VALUES ('x')");
  kelvra::testing::corruptSqliteHeader(dir / "a.db");
  try {
    auto db = Database::open(dir / "a.db", {.mode = OpenMode::ReadOnly});
    db.prepare("SELECT name FROM t").step();
    FAIL();
  } catch (const SqlError& error) {
    EXPECT_TRUE(error.isCorrupt()) << error.what();
  }
}

TEST(DatabaseTest, BadSqlThrowsInsteadOfReturningNothing) {
  auto db = Database::openInMemory();
  EXPECT_THROW(db.prepare("SELEC 1"), SqlError);
  // A runtime failure in the middle of a result set throws from step().
  db.execute("CREATE TABLE n (v TEXT)");
  db.execute("INSERT INTO n VALUES ('1'), ('x')");
  auto statement = db.prepare("SELECT json_extract(v, '$') FROM n ORDER BY rowid");
  EXPECT_TRUE(statement.step());
  EXPECT_THROW(statement.step(), SqlError);
}

TEST(DatabaseTest, BackupCopiesContents) {
  TempDir dir;
  auto source = createSample(dir / "a.db");
  source.execute("INSERT INTO t (name) VALUES ('x')");
  auto copy = Database::open(dir / "b.db", {.mode = OpenMode::ReadWriteCreate});
  source.backupTo(copy);
  auto select = copy.prepare("SELECT name FROM t");
  ASSERT_TRUE(select.step());
  EXPECT_EQ(select.columnText(0), "x");
}

}  // namespace
}  // namespace kelvra::sql
