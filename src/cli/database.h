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

// The process that wrote current_session.json, as it names itself.
struct SessionWriter {
  std::int64_t pid = 0;
  std::string bootId;              // /proc/sys/kernel/random/boot_id of its boot
  std::uint64_t processStart = 0;  // its start in clock ticks after boot; 0: unknown
};

struct LiveSession {
  std::string appName;
  double startTimestamp = 0;  // where it lies (the wall clock at its start)
  std::string streamType;
  SessionWriter writer;
  // Its start and its writer's last sign of life on the writer's boot's
  // monotonic clock (CLOCK_MONOTONIC seconds), and that sign of life on
  // the wall clock; none in a file of an earlier version.
  std::optional<double> startMonotonic;
  std::optional<double> lastSeenTimestamp;
  std::optional<double> lastSeenMonotonic;
};

// current_session.json, read without ever waiting or reading without end:
// a link is not followed, anything but a regular file of at most 64 KiB is
// refused, and so is anything but the expected object.
std::optional<LiveSession> readCurrentSession(const DataPaths& paths);

// What instance.lock says about the application of the data folder, which
// holds a lock on it for its whole life (the kernel drops the lock with the
// process however that ends). Asked without taking the lock, so the tool
// never keeps the application from starting.
enum class InstanceLock {
  held,      // some process holds it
  free,      // no file, or nobody holds it: no application runs
  unusable,  // a file the application could not lock either (not a regular
             // file, a link, not writable): the lock tells nothing
};
InstanceLock instanceLockState(const DataPaths& paths);

// sysconf(_SC_CLK_TCK): the ticks of SessionWriter::processStart per second.
double clockTicksPerSecond();

// Whether the writer is the application, running: its pid lives, in the
// same boot, started at the tick the file names and runs the program
// `applicationProgram`. A writer without a pid or a start tick counts as gone.
bool isRunningApplication(const SessionWriter& writer, const std::string& applicationProgram);

}  // namespace kelvra::cli
