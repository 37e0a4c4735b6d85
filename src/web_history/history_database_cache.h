#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/clock.h"
#include "sql/database.h"
#include "web_history/browser_source.h"

namespace kelvra::web_history {

// One private copy of a browser's history file, open. The copy lives alone
// in a private folder; the folder goes when the last holder lets go, so a
// reader keeps its connection even after the cache dropped the entry.
class CachedDatabase {
 public:
  CachedDatabase(sql::Database db, std::filesystem::path copyPath, Clock::TimePoint createdAt);
  ~CachedDatabase();
  CachedDatabase(const CachedDatabase&) = delete;
  CachedDatabase& operator=(const CachedDatabase&) = delete;

  // The connection; hold lock() while a statement runs on it.
  sql::Database& db() { return *m_db; }
  std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(m_mutex); }
  const std::filesystem::path& copyPath() const { return m_copyPath; }
  Clock::TimePoint createdAt() const { return m_createdAt; }

 private:
  std::optional<sql::Database> m_db;
  std::filesystem::path m_copyPath;
  Clock::TimePoint m_createdAt;
  std::mutex m_mutex;
};

using CachedDatabaseHandle = std::shared_ptr<CachedDatabase>;

// Makes one private copy of `source` inside a new folder under `copiesRoot`
// ("kelvra-BH-<browser>-<pid>-XXXXXX", 0700; files 0600), without waiting
// and without writing anything beside the source: a rollback-journal file
// through one step of SQLite's online backup, a file the browser holds
// locked and a write-ahead-log file by copying it with its -wal or -journal
// (see copyDatabaseFiles). Throws BrowsingHistoryError, or FileError when
// the folder cannot be made or the source cannot be copied.
CachedDatabaseHandle makeDatabaseCopy(BrowserSource browser, const std::filesystem::path& source,
                                      const std::filesystem::path& copiesRoot, const Clock& clock);

// The process-wide cache of open copies, one per browser and history file,
// each kept for the data refresh interval and until the next data refresh:
// a copy made before the latest refresh is never reused, so a screen's
// reload after a refresh sees the visits recorded since.
class BrowserHistoryDatabaseCache {
 public:
  struct Options {
    const Clock* clock = nullptr;                  // the system clock when null
    std::function<int()> lifetimeSeconds;          // the refresh interval when empty
    std::optional<std::filesystem::path> copiesRoot;  // defaultCopiesRoot() when empty
    // The application's data refreshes so far (DataRefreshGeneration when empty).
    std::function<std::uint64_t()> refreshGeneration;
  };

  BrowserHistoryDatabaseCache();
  explicit BrowserHistoryDatabaseCache(Options options);
  ~BrowserHistoryDatabaseCache();
  BrowserHistoryDatabaseCache(const BrowserHistoryDatabaseCache&) = delete;
  BrowserHistoryDatabaseCache& operator=(const BrowserHistoryDatabaseCache&) = delete;

  // The instance every service shares; created on first use.
  static BrowserHistoryDatabaseCache& shared();

  // $XDG_RUNTIME_DIR/kelvra-browser-history, else the cache folder's
  // "browser-history"; created 0700.
  static std::filesystem::path defaultCopiesRoot();

  static std::string cacheKey(BrowserSource browser, const std::filesystem::path& source);

  // The open copy of `source`, reused while younger than the lifetime and
  // made since the latest data refresh.
  CachedDatabaseHandle open(BrowserSource browser, const std::filesystem::path& source);
  // Drops entries older than the lifetime or made before the latest refresh.
  void purgeExpired();
  // Drops every entry (the refresh interval changed, or shutdown).
  void invalidate();

  std::size_t entryCount() const;
  const std::filesystem::path& copiesRoot() const { return m_copiesRoot; }

 private:
  struct Entry {
    CachedDatabaseHandle copy;
    std::uint64_t generation = 0;  // the data refresh the copy was made in
  };
  double ageSeconds(const CachedDatabase& entry) const;
  int lifetime() const;
  // Reusable: younger than the lifetime and of the current refresh.
  bool isFresh(const Entry& entry) const;

  const Clock* m_clock;
  std::function<int()> m_lifetimeSeconds;
  std::function<std::uint64_t()> m_refreshGeneration;
  std::filesystem::path m_copiesRoot;
  mutable std::mutex m_mutex;
  std::map<std::string, Entry> m_entries;
};

// Removes copy folders left by processes that are gone (and by an earlier
// process with this id). Returns how many were removed.
int removeStaleCopies(const std::filesystem::path& copiesRoot);

}  // namespace kelvra::web_history
