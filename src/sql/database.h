#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::sql {

// A failed SQLite call: the result code, SQLite's message and what we did.
class SqlError : public std::runtime_error {
 public:
  SqlError(int code, std::string message);
  int code() const { return m_code; }  // primary result code
  int extendedCode() const { return m_extendedCode; }
  bool isBusy() const { return m_code == SQLITE_BUSY || m_code == SQLITE_LOCKED; }
  bool isCorrupt() const { return m_code == SQLITE_CORRUPT || m_code == SQLITE_NOTADB; }
  bool isReadOnly() const { return m_code == SQLITE_READONLY; }
  bool isPermission() const { return m_code == SQLITE_PERM || m_code == SQLITE_CANTOPEN || m_code == SQLITE_AUTH; }

 private:
  int m_code;
  int m_extendedCode;
};

enum class OpenMode {
  ReadOnly,         // never creates, never writes
  ReadWrite,        // existing file only
  ReadWriteCreate,  // creates the file (0600) when missing
};

struct OpenOptions {
  OpenMode mode = OpenMode::ReadOnly;
  int busyTimeoutMs = 5000;
  // Hardening for files that may come from elsewhere.
  bool defensive = true;
  bool trustedSchema = false;
  // File mode of a newly created database and of its -wal/-shm files.
  unsigned createMode = 0600;
};

class Statement;

// One open connection. Not copyable; closed on destruction. Connections are
// used by one thread at a time (SQLite's serialized mode guards the rest).
class Database {
 public:
  // Throws SqlError when the file cannot be opened.
  static Database open(const std::filesystem::path& path, const OpenOptions& options = {});
  static Database openInMemory();

  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  // Runs a script of statements without results. Throws SqlError.
  void execute(std::string_view sql);
  Statement prepare(std::string_view sql);

  bool tableExists(std::string_view table);
  bool columnExists(std::string_view table, std::string_view column);
  std::vector<std::string> columnNames(std::string_view table);
  std::int64_t lastInsertRowId() const;
  int changes() const;
  bool isReadOnly() const;

  // Copies this database into `destination` through SQLite's online backup,
  // which works on a live database another process is writing.
  void backupTo(Database& destination);

  sqlite3* handle() const { return m_db; }
  const std::filesystem::path& path() const { return m_path; }

  [[noreturn]] void throwError(int code, std::string_view context) const;

 private:
  Database(sqlite3* db, std::filesystem::path path) : m_db(db), m_path(std::move(path)) {}
  sqlite3* m_db = nullptr;
  std::filesystem::path m_path;
};

// A prepared statement. step() returns true while a row is available and
// false once the statement is done; any failure throws SqlError, so a read
// that fails part-way never looks like a complete result.
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binds by 1-based index, as SQLite counts.
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Statement& bindBlob(int index, const void* data, std::size_t size);
  Statement& bindNull(int index);
  template <typename T>
  Statement& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bindNull(index);
  }

  bool step();
  // Runs a statement that returns no rows.
  void run();
  void reset();  // keeps the bindings
  void clearBindings();

  int columnCount() const;
  std::string columnName(int column) const;
  int columnType(int column) const;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
  bool isNull(int column) const;
  std::int64_t columnInt64(int column) const;
  int columnInt(int column) const;
  double columnDouble(int column) const;
  std::string columnText(int column) const;
  std::optional<std::string> columnOptionalText(int column) const;
  std::optional<std::int64_t> columnOptionalInt64(int column) const;
  std::optional<double> columnOptionalDouble(int column) const;
  std::vector<std::uint8_t> columnBlob(int column) const;

  bool isReadOnly() const;
  std::string sql() const;
  sqlite3_stmt* handle() const { return m_stmt; }

 private:
  friend class Database;
  Statement(const Database* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
  void check(int code, const char* context) const;

  const Database* m_db = nullptr;
  sqlite3_stmt* m_stmt = nullptr;
};

// Lets another thread stop the work a connection is doing (a long
// compaction when the program quits). The code doing the work attaches its
// connection for as long as it runs (one connection at a time, as on a
// serial queue); interrupt() is safe from any thread at
// any time: the running statement ends with SQLITE_INTERRUPT (its
// transaction rolls back), and once interrupted, attaching throws at once.
// Every attached connection also asks the flag as it runs (its progress
// handler, which the attachment owns): SQLite forgets an interrupt that
// lands between two statements, and the next one would run to its end; and
// work on another thread may attach a second connection meanwhile.
class Interrupter {
 public:
  void interrupt();
  bool isInterrupted() const;
  // Throws SqlError (SQLITE_INTERRUPT) when already interrupted, so work
  // between statements can stop too.
  void check() const;

  // Attaches `db` until destroyed; a null interrupter attaches nothing.
  class Scope {
   public:
    Scope(Interrupter* interrupter, Database& db);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Interrupter* m_interrupter;
    sqlite3* m_db = nullptr;
  };

 private:
  static int progress(void* interrupter);

  mutable std::mutex m_mutex;
  sqlite3* m_db = nullptr;
  std::atomic<bool> m_interrupted{false};
};

// BEGIN on construction (IMMEDIATE by default, so writers queue on the busy
// timeout instead of failing at commit); rolls back unless committed.
class Transaction {
 public:
  enum class Kind { Deferred, Immediate };
  explicit Transaction(Database& db, Kind kind = Kind::Immediate);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();
  void rollback();

 private:
  Database& m_db;
  bool m_open = true;
};

}  // namespace kelvra::sql
