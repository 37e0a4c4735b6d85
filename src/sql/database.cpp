#include "sql/database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kelvra::sql {
namespace {

std::string describe(sqlite3* db, int code, std::string_view context) {
  std::string message(context);
  message += ": ";
  message += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return message;
}

// Creating the file ourselves gives it its final mode before SQLite writes.
void createPrivateFile(const std::filesystem::path& path, unsigned mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd >= 0) {
    ::close(fd);
  }
}

void restrictCompanionFiles(const std::filesystem::path& path, unsigned mode) {
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const auto companion = path.string() + suffix;
    struct stat st {};
    if (::stat(companion.c_str(), &st) == 0 && (st.st_mode & 07777) != mode) {
      ::chmod(companion.c_str(), mode);
    }
  }
}

}  // namespace

SqlError::SqlError(int code, std::string message)
    : std::runtime_error(std::move(message)), m_code(code & 0xFF), m_extendedCode(code) {}

Database Database::open(const std::filesystem::path& path, const OpenOptions& options) {
  int flags = SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
  switch (options.mode) {
    case OpenMode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case OpenMode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case OpenMode::ReadWriteCreate:
      flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      createPrivateFile(path, options.createMode);
      break;
  }
  sqlite3* db = nullptr;
  const int code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (code != SQLITE_OK) {
    std::string message = describe(db, code, "open " + path.string());
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    sqlite3_close_v2(db);
    throw SqlError(extended, std::move(message));
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, options.busyTimeoutMs);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, options.defensive ? 1 : 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, options.trustedSchema ? 1 : 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  Database database(db, path);
  if (options.mode == OpenMode::ReadWriteCreate) restrictCompanionFiles(path, options.createMode);
  return database;
}

Database Database::openInMemory() {
  sqlite3* db = nullptr;
  const int code = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (code != SQLITE_OK) {
    sqlite3_close_v2(db);
    throw SqlError(code, "open in-memory database");
  }
  sqlite3_extended_result_codes(db, 1);
  return Database(db, ":memory:");
}

Database::Database(Database&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_path(std::move(other.m_path)) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    if (m_db) sqlite3_close_v2(m_db);
    m_db = std::exchange(other.m_db, nullptr);
    m_path = std::move(other.m_path);
  }
  return *this;
}

Database::~Database() {
  if (m_db) sqlite3_close_v2(m_db);
}

void Database::throwError(int code, std::string_view context) const {
  throw SqlError(m_db ? sqlite3_extended_errcode(m_db) : code, describe(m_db, code, context));
}

void Database::execute(std::string_view sql) {
  const std::string script(sql);
  char* error = nullptr;
  const int code = sqlite3_exec(m_db, script.c_str(), nullptr, nullptr, &error);
  if (code != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errstr(code);
    sqlite3_free(error);
    throw SqlError(sqlite3_extended_errcode(m_db), "execute: " + message);
  }
}

Statement Database::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  const int code = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (code != SQLITE_OK) throwError(code, "prepare");
  return Statement(this, stmt);
}

bool Database::tableExists(std::string_view table) {
  auto statement = prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  statement.bind(1, table);
  return statement.step();
}

std::vector<std::string> Database::columnNames(std::string_view table) {
  // table_xinfo takes the name as an argument, so no identifier is spliced in.
  auto statement = prepare("SELECT name FROM pragma_table_xinfo(?) ORDER BY cid");
  statement.bind(1, table);
  std::vector<std::string> names;
  while (statement.step()) names.push_back(statement.columnText(0));
  return names;
}

bool Database::columnExists(std::string_view table, std::string_view column) {
  for (const auto& name : columnNames(table)) {
    if (name == column) return true;
  }
  return false;
}

std::int64_t Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }
int Database::changes() const { return sqlite3_changes(m_db); }
bool Database::isReadOnly() const { return sqlite3_db_readonly(m_db, "main") == 1; }

void Database::backupTo(Database& destination) {
  sqlite3_backup* backup = sqlite3_backup_init(destination.m_db, "main", m_db, "main");
  if (!backup) destination.throwError(sqlite3_errcode(destination.m_db), "start backup");
  int code;
  do {
    code = sqlite3_backup_step(backup, 256);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) sqlite3_sleep(25);
  } while (code == SQLITE_OK || code == SQLITE_BUSY || code == SQLITE_LOCKED);
  sqlite3_backup_finish(backup);
  if (code != SQLITE_DONE) throw SqlError(code, std::string("backup: ") + sqlite3_errstr(code));
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (m_stmt) sqlite3_finalize(m_stmt);
    m_db = other.m_db;
    m_stmt = std::exchange(other.m_stmt, nullptr);
  }
  return *this;
}

Statement::~Statement() {
  if (m_stmt) sqlite3_finalize(m_stmt);
}

void Statement::check(int code, const char* context) const {
  if (code != SQLITE_OK) m_db->throwError(code, context);
}

Statement& Statement::bind(int index, std::int64_t value) {
  check(sqlite3_bind_int64(m_stmt, index, value), "bind");
  return *this;
}

Statement& Statement::bind(int index, double value) {
  check(sqlite3_bind_double(m_stmt, index, value), "bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  check(sqlite3_bind_text64(m_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8), "bind");
  return *this;
}

Statement& Statement::bindBlob(int index, const void* data, std::size_t size) {
  check(sqlite3_bind_blob64(m_stmt, index, data, size, SQLITE_TRANSIENT), "bind");
  return *this;
}

Statement& Statement::bindNull(int index) {
  check(sqlite3_bind_null(m_stmt, index), "bind");
  return *this;
}

bool Statement::step() {
  const int code = sqlite3_step(m_stmt);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  m_db->throwError(code, "step");
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() { sqlite3_reset(m_stmt); }
void Statement::clearBindings() { sqlite3_clear_bindings(m_stmt); }

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }
std::string Statement::columnName(int column) const {
  const char* name = sqlite3_column_name(m_stmt, column);
  return name ? name : "";
}
int Statement::columnType(int column) const { return sqlite3_column_type(m_stmt, column); }
bool Statement::isNull(int column) const { return columnType(column) == SQLITE_NULL; }
std::int64_t Statement::columnInt64(int column) const { return sqlite3_column_int64(m_stmt, column); }
int Statement::columnInt(int column) const { return sqlite3_column_int(m_stmt, column); }
double Statement::columnDouble(int column) const { return sqlite3_column_double(m_stmt, column); }

std::string Statement::columnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
  if (!text) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
}

std::optional<std::string> Statement::columnOptionalText(int column) const {
  if (isNull(column)) return std::nullopt;
  return columnText(column);
}

std::optional<std::int64_t> Statement::columnOptionalInt64(int column) const {
  if (isNull(column)) return std::nullopt;
  return columnInt64(column);
}

std::optional<double> Statement::columnOptionalDouble(int column) const {
  if (isNull(column)) return std::nullopt;
  return columnDouble(column);
}

std::vector<std::uint8_t> Statement::columnBlob(int column) const {
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, column));
  const int size = sqlite3_column_bytes(m_stmt, column);
  if (!data || size <= 0) return {};
  return std::vector<std::uint8_t>(data, data + size);
}

bool Statement::isReadOnly() const { return sqlite3_stmt_readonly(m_stmt) != 0; }

std::string Statement::sql() const {
  const char* text = sqlite3_sql(m_stmt);
  return text ? text : "";
}

Transaction::Transaction(Database& db, Kind kind) : m_db(db) {
  m_db.execute(kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
  if (m_open) {
    // Never throw from a destructor; a failed rollback leaves SQLite to undo
    // the transaction when the connection closes.
    sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void Transaction::commit() {
  m_db.execute("COMMIT");
  m_open = false;
}

void Transaction::rollback() {
  m_open = false;
  m_db.execute("ROLLBACK");
}

void Interrupter::interrupt() {
  std::lock_guard lock(m_mutex);
  m_interrupted = true;
  if (m_db) sqlite3_interrupt(m_db);
}

bool Interrupter::isInterrupted() const { return m_interrupted; }

int Interrupter::progress(void* interrupter) {
  return static_cast<const Interrupter*>(interrupter)->m_interrupted ? 1 : 0;
}

void Interrupter::check() const {
  if (isInterrupted()) throw SqlError(SQLITE_INTERRUPT, "interrupted");
}

Interrupter::Scope::Scope(Interrupter* interrupter, Database& db) : m_interrupter(interrupter) {
  if (!m_interrupter) return;
  std::lock_guard lock(m_interrupter->m_mutex);
  if (m_interrupter->m_interrupted) throw SqlError(SQLITE_INTERRUPT, "interrupted");
  m_db = db.handle();
  m_interrupter->m_db = m_db;
  // Every thousand virtual-machine steps: a few microseconds.
  sqlite3_progress_handler(m_db, 1000, &Interrupter::progress, m_interrupter);
}

Interrupter::Scope::~Scope() {
  if (!m_interrupter) return;
  // Under the lock: interrupt() never reaches a connection being closed.
  std::lock_guard lock(m_interrupter->m_mutex);
  if (!m_db) return;
  sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
  // Another thread's work may have attached its own connection meanwhile.
  if (m_interrupter->m_db == m_db) m_interrupter->m_db = nullptr;
}

}  // namespace kelvra::sql
