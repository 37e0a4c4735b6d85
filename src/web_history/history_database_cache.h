#pragma once

#include <array>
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

// A history file with its write-ahead log and rollback journal as the file
// system describes them: whether each exists, its size, modification time
// and inode. A browser that records a visit changes one of them.
struct HistoryFilesStamp {
  struct File {
    bool exists = false;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t inode = 0;
    bool operator==(const File&) const = default;
  };
  std::array<File, 3> files;  // the file, "-wal", "-journal"
  // False when a file was modified in the two seconds before the stamp: a
  // write later in the same tick of the file system's clock could leave
  // every figure as it was.
  bool settled = false;

  static HistoryFilesStamp of(const std::filesystem::path& source);
  // Whether `now` shows the files as this stamp did, and this stamp can tell.
  bool unchangedIn(const HistoryFilesStamp& now) const { return settled && files == now.files; }
};

// Makes one private copy of `source` inside a new folder under `copiesRoot`
// ("kelvra-BH-<browser>-<pid>-XXXXXX", 0700; files 0600), without waiting
// and without writing anything beside the source: a rollback-journal file
// through one step of SQLite's online backup, a file the browser holds
// locked and a write-ahead-log file by copying it with its -wal or -journal
// (see copyDatabaseFiles). Throws BrowsingHistoryError, or FileError when
// the folder cannot be made or the source cannot be copied.
CachedDatabaseHandle makeDatabaseCopy(BrowserSource browser, const std::filesystem::path& source,
                                      const std::filesystem::path& copiesRoot, const Clock& clock);

// The process-wide cache of open copies, one per browser and history file.
// Within one data refresh and one refresh interval a copy is reused as it
// is. After a refresh, or once the interval has passed, it is reused only
// while the browser's files are as they were when it was copied (size,
// modification time and inode of the file, its write-ahead log and its
// journal): a copy is never reused once the browser's files changed, so a
// screen's reload after a refresh sees the visits recorded since, and a
// refresh of unchanged history costs no copy.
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

  // The open copy of `source`: reused within the refresh and the lifetime it
  // was made or last checked in, else while its files are unchanged.
  CachedDatabaseHandle open(BrowserSource browser, const std::filesystem::path& source);
  // Drops the entries past their refresh or lifetime whose files changed.
  void purgeExpired();
  // Drops every entry (the refresh interval changed, or shutdown).
  void invalidate();

  std::size_t entryCount() const;
  const std::filesystem::path& copiesRoot() const { return m_copiesRoot; }

 private:
  struct Entry {
    CachedDatabaseHandle copy;
    std::filesystem::path source;
    HistoryFilesStamp stamp;       // the source's files just before the copy
    std::uint64_t generation = 0;  // the data refresh it was made or last checked in
    Clock::TimePoint checkedAt;    // when it was made or last found unchanged
  };
  int lifetime() const;
  double ageSeconds(const Entry& entry) const;
  // Reusable without a look at the files: checked in this refresh, within the lifetime.
  bool isFresh(const Entry& entry) const;
  // Past that: reusable while the source's files are as they were; renews the entry.
  bool renewIfUnchanged(Entry& entry) const;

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
