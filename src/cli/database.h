#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "cli/cli_environment.h"
#include "cli/json_writer.h"

struct sqlite3;

namespace kelvra::cli {

// Where the tool finds the application's files; worked out once per run.
struct DataPaths {
  std::string dataDirectory;
  std::string screenTimeDatabasePath;
  std::string categoryDatabasePath;
  std::string inputDatabasePath;
  std::string currentSessionPath;
  // Held by the running application for its whole life.
  std::string instanceLockPath;
};

// KELVRA_DATA_DIR, else the folder of SCREENTIME_DB_PATH, else the
// application's own data folder. Nothing else (no working-directory
// fallback) decides which database is read.
DataPaths resolveDataPaths(const CliEnvironment& env);

class DatabaseError : public std::runtime_error {
 public:
  enum class Kind { openFailed, prepareFailed, bindFailed, stepFailed, notReadOnly };
  static DatabaseError openFailed(const std::string& path, const std::string& message);
  static DatabaseError prepareFailed(const std::string& sql, const std::string& message);
  static DatabaseError bindFailed(int index, const std::string& message);
  static DatabaseError stepFailed(const std::string& message);
  static DatabaseError notReadOnly(const std::string& sql);
  Kind kind() const { return m_kind; }

 private:
  DatabaseError(Kind kind, const std::string& text) : std::runtime_error(text), m_kind(kind) {}
  Kind m_kind;
};

using SQLValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// One read-only connection to screentime.db with the category and input
// databases attached as `cat` and `inp` when their files exist.
class Database {
 public:
  explicit Database(const DataPaths& paths);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Rows as JSON objects keyed by column name, in step order.
  Json query(const std::string& sql, const std::vector<SQLValue>& params = {});
  // A user's statement: one SELECT/WITH/EXPLAIN statement that SQLite also
  // judges read-only.
  Json readOnlyQuery(const std::string& sql);
  bool hasInputTable(const std::string& name);
  bool categoryTableExists();
  // Defensive mode on, schema code untrusted, extensions off, and every
  // open schema (main and the attached ones) read-only.
  bool isHardened() const;

 private:
  Json run(const std::string& sql, const std::vector<SQLValue>& params, bool requireReadOnly,
           const std::string& userText);
  sqlite3* m_handle = nullptr;
};

struct LiveSession {
  std::string appName;
  double startTimestamp = 0;
  std::string streamType;
};

std::optional<LiveSession> readCurrentSession(const DataPaths& paths);

// Whether the application that writes current_session.json still runs: it
// holds a lock on instance.lock for its whole life, and the kernel drops
// the lock with the process however that ends (kill -9 included). Tested
// without taking the lock, so the tool never keeps the application from
// starting. No lock file, or none held: the file is a dead process's.
bool isSessionWriterRunning(const DataPaths& paths);

}  // namespace kelvra::cli
