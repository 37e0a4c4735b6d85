#include "input/input_data_pruner.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "base/log.h"
#include "base/preferences.h"
#include "input/input_tracking_types.h"
#include "sql/database.h"

namespace kelvra {
namespace {

constexpr const char* kDeleteKeystrokes = "DELETE FROM keystroke_events WHERE ts < ?";
constexpr const char* kDeleteMouseEvents = "DELETE FROM mouse_events WHERE ts < ?";
constexpr const char* kReadMeta = "SELECT value FROM input_tracking_meta WHERE key = ?";
constexpr const char* kWriteMeta =
    "INSERT INTO input_tracking_meta (key, value) VALUES (?, ?)\n"
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

std::optional<double> readMetaDouble(sql::Database& db, const char* key) {
  auto statement = db.prepare(kReadMeta);
  statement.bind(1, key);
  if (!statement.step() || statement.isNull(0)) return std::nullopt;
  const std::string text = statement.columnText(0);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string shortestText(double value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

}  // namespace

InputDataPruner::InputDataPruner(const Clock& clock, PreferencesStore& preferences,
                                 std::function<std::filesystem::path()> prepareDatabase, sql::Interrupter* interrupter)
    : m_clock(clock),
      m_preferences(preferences),
      m_prepareDatabase(std::move(prepareDatabase)),
      m_interrupter(interrupter) {}

int InputDataPruner::effectiveRetentionDays(const PreferencesStore& preferences) {
  const auto stored = preferences.intValue(InputTrackingKeys::kRawRetentionDays).value_or(0);
  if (stored == 0) return 14;
  if (stored <= 1) return 1;
  return stored > 36500 ? 36500 : static_cast<int>(stored);
}

int InputDataPruner::pointerRetentionDays(int retentionDays) { return retentionDays < 3 ? 1 : retentionDays / 2; }

bool InputDataPruner::isDue() const {
  const double last = m_preferences.doubleValue(InputTrackingKeys::kLastPruneTimestamp).value_or(0);
  return last <= 0 || m_clock.secondsSince1970() - last >= kPruneInterval;
}

bool InputDataPruner::pruneIfDue() { return isDue() && pruneNow(); }

bool InputDataPruner::pruneNow() {
  const double now = m_clock.secondsSince1970();
  const int retention = effectiveRetentionDays(m_preferences);
  const double keystrokeCutoff = now - retention * 86400.0;
  const double pointerCutoff = now - pointerRetentionDays(retention) * 86400.0;
  std::filesystem::path path;
  try {
    path = m_prepareDatabase();
  } catch (const std::exception& error) {
    logLine("InputDataPruner", std::string("pruneNow failed: ") + error.what(), LogLevel::Error);
    return false;
  }
  try {
    auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite, .busyTimeoutMs = 5000});
    sql::Interrupter::Scope interruptible(m_interrupter, db);
    db.execute("PRAGMA secure_delete=ON");
    {
      sql::Transaction transaction(db);
      auto keys = db.prepare(kDeleteKeystrokes);
      keys.bind(1, keystrokeCutoff);
      keys.run();
      auto mice = db.prepare(kDeleteMouseEvents);
      mice.bind(1, pointerCutoff);
      mice.run();
      transaction.commit();
    }
    // The deletions are done: record them even when compaction fails.
    m_preferences.setDouble(InputTrackingKeys::kLastPruneTimestamp, now);
    try {
      const auto lastVacuum = readMetaDouble(db, kLastVacuumKey);
      if (!lastVacuum || now - *lastVacuum >= kVacuumInterval) {
        if (m_interrupter) m_interrupter->check();
        db.execute("VACUUM");
        auto write = db.prepare(kWriteMeta);
        write.bind(1, kLastVacuumKey).bind(2, shortestText(now));
        write.run();
      }
      db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const sql::SqlError& error) {
      // The next prune compacts instead: the record was not written.
      logLine("InputDataPruner", std::string("vacuum failed: ") + error.what(),
              error.code() == SQLITE_INTERRUPT ? LogLevel::Info : LogLevel::Warning);
    }
  } catch (const sql::SqlError& error) {
    if (error.code() == SQLITE_INTERRUPT) {
      logLine("InputDataPruner", "prune interrupted; the next one starts over", LogLevel::Info);
    } else {
      logLine("InputDataPruner", std::string("pruneNow failed: ") + error.what(), LogLevel::Error);
    }
    return false;
  }
  return true;
}

}  // namespace kelvra
