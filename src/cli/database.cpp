#include "cli/database.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>
#include <system_error>

namespace kelvra::cli {
namespace {

constexpr const char* kWhitespace = " \t\n\r\v\f";

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(kWhitespace);
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(kWhitespace);
  return text.substr(first, last - first + 1);
}

std::string expandTilde(const std::string& path, const std::string& home) {
  if (path == "~") return home;
  if (path.rfind("~/", 0) == 0) {
    std::string base = home;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + path.substr(1);
  }
  return path;
}

std::optional<std::string> variable(const CliEnvironment& env, const std::string& name) {
  if (!env.variable) return std::nullopt;
  auto value = env.variable(name);
  if (!value) return std::nullopt;
  std::string text = trimmed(*value);
  if (text.empty()) return std::nullopt;
  return expandTilde(text, env.homeDirectory);
}

std::string parentFolder(const std::string& file) {
  std::filesystem::path path =
      std::filesystem::absolute(std::filesystem::path(file)).lexically_normal();
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  path = std::filesystem::path(text).parent_path();
  return path.empty() ? std::string("/") : path.string();
}

std::string errorMessage(sqlite3* db) {
  return db ? sqlite3_errmsg(db) : "unknown";
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// Keeps the two trimming rules of the guard: white space first, then
// semicolons only.
std::string guardTrim(const std::string& text) {
  std::string result = trimmed(text);
  const auto first = result.find_first_not_of(';');
  if (first == std::string::npos) return {};
  const auto last = result.find_last_not_of(';');
  return result.substr(first, last - first + 1);
}

struct Statement {
  sqlite3_stmt* handle = nullptr;
  ~Statement() { sqlite3_finalize(handle); }
};

}  // namespace

DataPaths resolveDataPaths(const CliEnvironment& env) {
  DataPaths paths;
  const auto dataDir = variable(env, "KELVRA_DATA_DIR");
  const auto dbPath = variable(env, "SCREENTIME_DB_PATH");
  if (dataDir) {
    paths.dataDirectory = *dataDir;
  } else if (dbPath) {
    paths.dataDirectory = parentFolder(*dbPath);
  } else {
    // As the application resolves it: an absolute $XDG_DATA_HOME, else the
    // home folder's .local/share (a relative value is invalid).
    auto xdg = env.variable ? env.variable("XDG_DATA_HOME") : std::nullopt;
    std::string base = xdg ? *xdg : std::string();
    if (base.empty() || base.front() != '/') base = env.homeDirectory + "/.local/share";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    paths.dataDirectory = base + "/kelvra";
  }
  paths.screenTimeDatabasePath = dbPath ? *dbPath : paths.dataDirectory + "/screentime.db";
  paths.categoryDatabasePath = paths.dataDirectory + "/category-mappings.db";
  paths.inputDatabasePath = paths.dataDirectory + "/input-tracking.db";
  paths.currentSessionPath = paths.dataDirectory + "/current_session.json";
  paths.instanceLockPath = paths.dataDirectory + "/instance.lock";
  return paths;
}

DatabaseError DatabaseError::openFailed(const std::string& path, const std::string& message) {
  return {Kind::openFailed, "Failed to open database at " + path + ": " + message};
}
DatabaseError DatabaseError::prepareFailed(const std::string& sql, const std::string& message) {
  return {Kind::prepareFailed, "SQL prepare failed: " + message + "\nSQL: " + sql};
}
DatabaseError DatabaseError::bindFailed(int index, const std::string& message) {
  return {Kind::bindFailed, "Bind failed at index " + std::to_string(index) + ": " + message};
}
DatabaseError DatabaseError::stepFailed(const std::string& message) {
  return {Kind::stepFailed, "SQL step failed: " + message};
}
DatabaseError DatabaseError::notReadOnly(const std::string& sql) {
  return {Kind::notReadOnly, "Only SELECT/WITH/EXPLAIN queries are allowed: " + sql};
}

Database::Database(const DataPaths& paths) {
  const int rc = sqlite3_open_v2(paths.screenTimeDatabasePath.c_str(), &m_handle,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = errorMessage(m_handle);
    sqlite3_close(m_handle);
    m_handle = nullptr;
    throw DatabaseError::openFailed(paths.screenTimeDatabasePath, message);
  }
  // Hardening: a hostile file must not be able to run schema-embedded code
  // or corrupt anything, and extensions stay off.
  sqlite3_db_config(m_handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(m_handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(m_handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_busy_timeout(m_handle, 5000);

  auto attach = [this](const std::string& path, const char* sql) {
    if (!fileExists(path)) return;
    Statement statement;
    if (sqlite3_prepare_v2(m_handle, sql, -1, &statement.handle, nullptr) != SQLITE_OK) return;
    if (sqlite3_bind_text(statement.handle, 1, path.c_str(), -1, SQLITE_TRANSIENT) != SQLITE_OK)
      return;
    sqlite3_step(statement.handle);  // a failed attach leaves the schema out
  };
  attach(paths.categoryDatabasePath, "ATTACH DATABASE ? AS cat");
  attach(paths.inputDatabasePath, "ATTACH DATABASE ? AS inp");
}

Database::~Database() {
  sqlite3_close(m_handle);
}

Json Database::query(const std::string& sql, const std::vector<SQLValue>& params) {
  return run(sql, params, false, sql);
}

Json Database::run(const std::string& sql, const std::vector<SQLValue>& params,
                   bool requireReadOnly, const std::string& userText) {
  Statement statement;
  if (sqlite3_prepare_v2(m_handle, sql.c_str(), -1, &statement.handle, nullptr) != SQLITE_OK ||
      statement.handle == nullptr) {
    throw DatabaseError::prepareFailed(sql, errorMessage(m_handle));
  }
  if (requireReadOnly && !sqlite3_stmt_readonly(statement.handle)) {
    throw DatabaseError::notReadOnly(userText);
  }
  for (size_t i = 0; i < params.size(); ++i) {
    const int index = static_cast<int>(i + 1);
    int rc = SQLITE_OK;
    const SQLValue& value = params[i];
    if (std::holds_alternative<std::int64_t>(value)) {
      rc = sqlite3_bind_int64(statement.handle, index, std::get<std::int64_t>(value));
    } else if (std::holds_alternative<double>(value)) {
      rc = sqlite3_bind_double(statement.handle, index, std::get<double>(value));
    } else if (std::holds_alternative<std::string>(value)) {
      const auto& text = std::get<std::string>(value);
      rc = sqlite3_bind_text(statement.handle, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_null(statement.handle, index);
    }
    if (rc != SQLITE_OK) throw DatabaseError::bindFailed(index, errorMessage(m_handle));
  }
  const int columns = sqlite3_column_count(statement.handle);
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    const char* name = sqlite3_column_name(statement.handle, c);
    names.emplace_back(name ? name : "");
  }
  Json rows = Json::array();
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
    Json row = Json::object();
    for (int c = 0; c < columns; ++c) {
      Json& cell = row[names[static_cast<size_t>(c)]];
      switch (sqlite3_column_type(statement.handle, c)) {
        case SQLITE_INTEGER:
          cell = static_cast<std::int64_t>(sqlite3_column_int64(statement.handle, c));
          break;
        case SQLITE_FLOAT:
          cell = sqlite3_column_double(statement.handle, c);
          break;
        case SQLITE_TEXT: {
          const auto* text = sqlite3_column_text(statement.handle, c);
          const int bytes = sqlite3_column_bytes(statement.handle, c);
          if (text) {
            cell = sanitizeUtf8(
                std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)));
          } else {
            cell = nullptr;
          }
          break;
        }
        default:
          cell = nullptr;  // NULL, and BLOBs never reach the output
      }
    }
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) throw DatabaseError::stepFailed(errorMessage(m_handle));
  return rows;
}

Json Database::readOnlyQuery(const std::string& sql) {
  const std::string text = guardTrim(sql);
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const bool startsLikeQuery = upper.rfind("SELECT", 0) == 0 || upper.rfind("WITH", 0) == 0 ||
                               upper.rfind("EXPLAIN", 0) == 0;
  if (!startsLikeQuery || text.find(';') != std::string::npos)
    throw DatabaseError::notReadOnly(sql);
  return run(text, {}, true, sql);
}

bool Database::hasInputTable(const std::string& name) {
  Statement statement;
  if (sqlite3_prepare_v2(
          m_handle, "SELECT name FROM inp.sqlite_master WHERE type='table' AND name = ? LIMIT 1",
          -1, &statement.handle, nullptr) != SQLITE_OK) {
    return false;
  }
  sqlite3_bind_text(statement.handle, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  return sqlite3_step(statement.handle) == SQLITE_ROW;
}

bool Database::categoryTableExists() {
  Statement statement;
  if (sqlite3_prepare_v2(
          m_handle,
          "SELECT name FROM cat.sqlite_master WHERE type='table' AND name='app_category_map'", -1,
          &statement.handle, nullptr) != SQLITE_OK) {
    return false;
  }
  return sqlite3_step(statement.handle) == SQLITE_ROW;
}

bool Database::isHardened() const {
  auto flag = [this](int op) {
    int value = -1;
    sqlite3_db_config(m_handle, op, -1, &value);
    return value;
  };
  if (flag(SQLITE_DBCONFIG_DEFENSIVE) != 1 || flag(SQLITE_DBCONFIG_TRUSTED_SCHEMA) != 0 ||
      flag(SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION) != 0) {
    return false;
  }
  for (const char* schema : {"main", "cat", "inp"}) {
    // -1: not attached; 0: writable.
    if (sqlite3_db_readonly(m_handle, schema) == 0) return false;
  }
  return true;
}

namespace {

constexpr std::size_t kMaximumSessionFileSize = 64 * 1024;

std::optional<std::string> readSmallRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size > static_cast<off_t>(kMaximumSessionFileSize)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text(kMaximumSessionFileSize + 1, '\0');
  std::size_t size = 0;
  while (size < text.size()) {
    const ssize_t got = ::read(fd, text.data() + size, text.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (size > kMaximumSessionFileSize) return std::nullopt;
  text.resize(size);
  return text;
}

std::string firstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// Field 22 of /proc/<pid>/stat, counted after the command name, which may
// itself hold blanks and parentheses.
std::uint64_t processStartTicks(std::int64_t pid) {
  const std::string stat = firstLine("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int index = 3; index <= 22 && fields >> field; ++index) {
    if (index == 22) return std::strtoull(field.c_str(), nullptr, 10);
  }
  return 0;
}

// The file name of the program `pid` runs, a replaced binary's " (deleted)"
// left off; empty when /proc does not say (another user's process, one gone).
std::string programName(std::int64_t pid) {
  std::error_code error;
  std::string target =
      std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
  if (error) return {};
  constexpr std::string_view kDeleted = " (deleted)";
  if (target.size() > kDeleted.size() && target.ends_with(kDeleted))
    target.resize(target.size() - kDeleted.size());
  return std::filesystem::path(target).filename().string();
}

}  // namespace

std::optional<LiveSession> readCurrentSession(const DataPaths& paths) {
  const auto text = readSmallRegularFile(paths.currentSessionPath);
  if (!text) return std::nullopt;
  const Json json = Json::parse(*text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  const auto app = json.find("app_name");
  const auto start = json.find("start_timestamp");
  if (app == json.end() || !app->is_string() || start == json.end() || !start->is_number()) {
    return std::nullopt;
  }
  const double timestamp = start->get<double>();
  if (!(timestamp > 0) || !std::isfinite(timestamp)) return std::nullopt;
  LiveSession session{app->get<std::string>(), timestamp, "app_usage", {}};
  if (const auto stream = json.find("stream_type"); stream != json.end() && stream->is_string()) {
    session.streamType = stream->get<std::string>();
  }
  if (const auto pid = json.find("pid"); pid != json.end() && pid->is_number_integer()) {
    session.writer.pid = pid->get<std::int64_t>();
  }
  if (const auto boot = json.find("boot_id"); boot != json.end() && boot->is_string()) {
    session.writer.bootId = boot->get<std::string>();
  }
  if (const auto since = json.find("process_start");
      since != json.end() && since->is_number_unsigned()) {
    session.writer.processStart = since->get<std::uint64_t>();
  }
  // A reading is a finite number of 0 or more; anything else is none.
  const auto reading = [&json](const char* key) -> std::optional<double> {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number()) return std::nullopt;
    const double value = it->get<double>();
    if (!std::isfinite(value) || value < 0) return std::nullopt;
    return value;
  };
  session.startMonotonic = reading("start_monotonic");
  session.lastSeenTimestamp = reading("last_seen_timestamp");
  session.lastSeenMonotonic = reading("last_seen_monotonic");
  return session;
}

InstanceLock instanceLockState(const DataPaths& paths) {
  const int fd =
      ::open(paths.instanceLockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? InstanceLock::free : InstanceLock::unusable;
  struct stat st {};
  // The application opens it for writing: a file it cannot write, it cannot lock.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::faccessat(AT_FDCWD, paths.instanceLockPath.c_str(), W_OK, AT_EACCESS) != 0) {
    ::close(fd);
    return InstanceLock::unusable;
  }
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // The application's lock belongs to its open file, so this asks about
  // every holder, this process included.
  const bool asked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0;
  ::close(fd);
  if (!asked) return InstanceLock::unusable;
  return lock.l_type != F_UNLCK ? InstanceLock::held : InstanceLock::free;
}

double clockTicksPerSecond() {
  const long ticks = ::sysconf(_SC_CLK_TCK);
  return ticks > 0 ? static_cast<double>(ticks) : 100.0;
}

bool isRunningApplication(const SessionWriter& writer, const std::string& applicationProgram) {
  if (writer.pid <= 0 || writer.pid > std::numeric_limits<pid_t>::max()) return false;
  // Without its start tick a pid names whatever runs under that number now.
  if (writer.processStart == 0) return false;
  const std::string boot = firstLine("/proc/sys/kernel/random/boot_id");
  if (!writer.bootId.empty() && !boot.empty() && writer.bootId != boot) return false;
  if (::kill(static_cast<pid_t>(writer.pid), 0) != 0 && errno != EPERM) return false;
  // The number may have gone to another process since, or never been the
  // application's.
  return processStartTicks(writer.pid) == writer.processStart &&
         programName(writer.pid) == applicationProgram;
}

}  // namespace kelvra::cli
