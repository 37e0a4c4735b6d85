#include "store/sqlite_runner.h"

#include <cstdio>
#include <sstream>

#include "base/clock.h"
#include "base/data_access.h"
#include "base/perf_trace.h"
#include "store/internal/sqlite_message.h"
#include "store/screen_time_data_error.h"

namespace kelvra::SQLiteRunner {

std::string databaseName(sql::Database& db) {
  const char* name = db.handle() ? sqlite3_db_filename(db.handle(), "main") : nullptr;
  if (!name || !*name) return "<unknown sqlite database>";
  return name;
}

void bind(const SQLiteBindings& bindings, sql::Statement& statement) {
  int index = 1;
  for (const auto& binding : bindings) {
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::nullptr_t>) {
            statement.bindNull(index);
          } else {
            statement.bind(index, value);
          }
        },
        binding.value);
    ++index;
  }
}

void queryRows(sql::Database& db, std::string_view sqlText, const SQLiteBindings& bindings, const RowVisitor& visit) {
  KELVRA_CHECK_DATA_SCOPE("SQLiteRunner.query");
  std::optional<sql::Statement> statement;
  try {
    statement.emplace(db.prepare(sqlText));
    if (!statement->handle()) throw ScreenTimeDataError::sqlite(databaseName(db), "Unknown SQLite error");
    bind(bindings, *statement);
  } catch (const sql::SqlError& error) {
    throw ScreenTimeDataError::sqlite(databaseName(db), internal::sqliteMessage(error));
  }
  const double start = Clock::system().secondsSince1970();
  int rows = 0;
  try {
    while (statement->step()) {
      visit(*statement);
      ++rows;
    }
  } catch (const sql::SqlError& error) {
    throw ScreenTimeDataError::sqlite(databaseName(db), internal::sqliteMessage(error));
  }
  logSlowQuery(sqlText, rows, start);
}

std::optional<std::string> slowQueryLine(std::string_view sqlText, int rows, double elapsedMilliseconds,
                                         const std::string& scope) {
  if (!(elapsedMilliseconds >= 100.0)) return std::nullopt;
  std::istringstream words{std::string(sqlText)};
  std::string collapsed;
  for (std::string word; words >> word;) {
    if (!collapsed.empty()) collapsed += ' ';
    collapsed += word;
  }
  if (collapsed.size() > 500) collapsed.resize(500);
  char head[96];
  std::snprintf(head, sizeof head, "SLOW SQLite %.1fms rows=%d scope=", elapsedMilliseconds, rows);
  return std::string(head) + scope + " sql=" + collapsed;
}

void logSlowQuery(std::string_view sqlText, int rows, double startSeconds) {
  if (!PerfTrace::isEnabled()) return;
  const double elapsed = (Clock::system().secondsSince1970() - startSeconds) * 1000.0;
  if (auto line = slowQueryLine(sqlText, rows, elapsed, describeScope(DataAccessContext::current()))) {
    PerfTrace::log(*line);
  }
}

bool tableExists(sql::Database& db, std::string_view table) {
  try {
    bool found = false;
    queryRows(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? LIMIT 1",
              {SQLiteBinding::text(std::string(table))}, [&](const sql::Statement&) { found = true; });
    return found;
  } catch (const std::exception&) {
    return false;
  }
}

std::set<std::string> columnNames(sql::Database& db, std::string_view table) {
  std::set<std::string> names;
  // table_info as a table-valued function takes the name as a parameter.
  queryRows(db, "SELECT name FROM pragma_table_info(?) ORDER BY cid", {SQLiteBinding::text(std::string(table))},
            [&](const sql::Statement& statement) {
              auto name = statement.columnText(0);
              if (!name.empty()) names.insert(std::move(name));
            });
  return names;
}

}  // namespace kelvra::SQLiteRunner
