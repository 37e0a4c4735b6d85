#include "web_history/history_database_cache.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/data_refresh_generation.h"
#include "base/file_error.h"
#include "base/paths.h"
#include "web_history/browser_settings.h"
#include "web_history/browsing_history_error.h"

namespace kelvra::web_history {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCopyPrefix = "kelvra-BH-";

void removeFolderQuietly(const fs::path& folder) {
  std::error_code error;
  fs::remove_all(folder, error);
}

// Copies a file into a new file created 0600 before the first byte.
bool copyFilePrivately(const fs::path& from, const fs::path& to, int& errorNumber) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    errorNumber = errno;
    return false;
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out < 0) {
    errorNumber = errno;
    ::close(in);
    return false;
  }
  char buffer[1 << 16];
  bool ok = true;
  for (;;) {
    const ssize_t count = ::read(in, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      errorNumber = errno;
      ok = false;
      break;
    }
    ssize_t written = 0;
    while (written < count) {
      const ssize_t n = ::write(out, buffer + written, static_cast<size_t>(count - written));
      if (n < 0) {
        if (errno == EINTR) continue;
        errorNumber = errno;
        ok = false;
        break;
      }
      written += n;
    }
    if (!ok) break;
  }
  ::close(in);
  if (::close(out) != 0 && ok) {
    errorNumber = errno;
    ok = false;
  }
  return ok;
}

HistoryFilesStamp::File fileStamp(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true, std::int64_t(st.st_size), std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
          std::uint64_t(st.st_ino)};
}

// Coarser than any file system's clock tick (FAT's two seconds included).
constexpr std::int64_t kSettledNs = 2'000'000'000;

// The side files a copy must carry: the write-ahead log holds commits not
// yet in the main file, a rollback journal the pages a writer is replacing.
// The shared-memory index is not copied; SQLite rebuilds it.
constexpr const char* kSideSuffixes[] = {"-wal", "-journal"};

// Copies the main file and its side files into `target`. The browser may
// write meanwhile: when any of them changed during the copy, the copy is
// made again, a few times at most, without waiting.
void copyFilesConsistently(const fs::path& source, const fs::path& target) {
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    const auto before = HistoryFilesStamp::of(source).files;
    std::error_code ignored;
    fs::remove(target, ignored);
    int errorNumber = 0;
    if (!copyFilePrivately(source, target, errorNumber)) throw FileError("copy", source, errorNumber);
    for (const char* suffix : kSideSuffixes) {
      const fs::path side = source.string() + suffix;
      const fs::path sideTarget = target.string() + suffix;
      fs::remove(sideTarget, ignored);
      int sideError = 0;
      if (fs::exists(side, ignored)) copyFilePrivately(side, sideTarget, sideError);
    }
    if (before == HistoryFilesStamp::of(source).files || attempt == kAttempts) return;
  }
}

// The file-copy fallback: the main file with its write-ahead log or
// rollback journal, opened and folded into one file. A rollback journal
// copied with a half-written main file rolls the copy back to the last
// committed state when SQLite opens it.
sql::Database copyDatabaseFiles(const fs::path& source, const fs::path& target) {
  copyFilesConsistently(source, target);
  try {
    sql::OpenOptions options;
    options.mode = sql::OpenMode::ReadWrite;
    auto copy = sql::Database::open(target, options);
    // A private, throw-away copy: rolling back a copied journal or folding
    // in a copied log needs no flush to disk.
    copy.execute("PRAGMA synchronous = OFF");
    // SQLite opens lazily; reading the schema proves the file is a database.
    copy.prepare("SELECT COUNT(*) FROM sqlite_master").step();
    try {
      copy.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const sql::SqlError&) {
      // A log that cannot be folded in still leaves a readable copy.
    }
    return copy;
  } catch (const sql::SqlError& error) {
    throw BrowsingHistoryError::sqlite(target.string(),
                                       "Failed to open copied database (code " + std::to_string(error.code()) + ")");
  }
}

// Whether the file's header says write-ahead logging. SQLite opening such
// a file, even read-only, creates its -wal and -shm files beside it when
// they are missing (a browser that is closed leaves none): these files are
// therefore only ever copied, never opened where they lie.
bool usesWriteAheadLog(const fs::path& path) {
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  unsigned char header[20] = {};
  const ssize_t count = ::pread(in, header, sizeof header, 0);
  ::close(in);
  // Bytes 18 and 19: the file format's write and read versions, 2 for WAL.
  return count == static_cast<ssize_t>(sizeof header) && (header[18] == 2 || header[19] == 2);
}

bool processIsGone(long pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

HistoryFilesStamp HistoryFilesStamp::of(const fs::path& source) {
  // The clock first: a file modified after this reading is never settled.
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  HistoryFilesStamp stamp;
  stamp.files[0] = fileStamp(source);
  for (std::size_t i = 0; i < std::size(kSideSuffixes); ++i)
    stamp.files[i + 1] = fileStamp(source.string() + kSideSuffixes[i]);
  stamp.settled = true;
  for (const auto& file : stamp.files) {
    if (file.exists && file.modifiedNs > now - kSettledNs) stamp.settled = false;
  }
  return stamp;
}

CachedDatabase::CachedDatabase(sql::Database db, fs::path copyPath, Clock::TimePoint createdAt)
    : m_db(std::move(db)), m_copyPath(std::move(copyPath)), m_createdAt(createdAt) {}

CachedDatabase::~CachedDatabase() {
  m_db.reset();  // close before the files go
  removeFolderQuietly(m_copyPath.parent_path());
}

CachedDatabaseHandle makeDatabaseCopy(BrowserSource browser, const fs::path& source, const fs::path& copiesRoot,
                                      const Clock& clock) {
  std::error_code existsError;
  if (!fs::exists(source, existsError)) throw BrowsingHistoryError::databaseNotFound(std::string(rawValue(browser)));
  if (::access(source.c_str(), R_OK) != 0 && (errno == EACCES || errno == EPERM))
    throw BrowsingHistoryError::permissionDenied(source.string());

  ensurePrivateDirectory(copiesRoot);
  std::string pattern = (copiesRoot / (std::string(kCopyPrefix) + std::string(rawValue(browser)) + "-" +
                                       std::to_string(::getpid()) + "-XXXXXX"))
                            .string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) throw FileError("create folder", pattern, errno);
  const fs::path folder(buffer.data());  // mkdtemp makes it 0700
  const fs::path copyPath = folder / source.filename();

  // From here on, a failure must not leave the folder behind.
  try {
    std::optional<sql::Database> copy;
    if (usesWriteAheadLog(source)) {
      copy.emplace(copyDatabaseFiles(source, copyPath));
    } else {
      std::optional<sql::Database> sourceDb;
      try {
        sql::OpenOptions sourceOptions;
        sourceOptions.mode = sql::OpenMode::ReadOnly;
        sourceOptions.busyTimeoutMs = 0;  // a browser holding its lock is copied as files, at once
        sourceDb.emplace(sql::Database::open(source, sourceOptions));
      } catch (const sql::SqlError& error) {
        if (error.isPermission()) throw BrowsingHistoryError::permissionDenied(source.string());
        throw BrowsingHistoryError::sqlite(source.string(),
                                           "Cannot open source database (code " + std::to_string(error.code()) + ")");
      }
      try {
        sql::OpenOptions copyOptions;
        copyOptions.mode = sql::OpenMode::ReadWriteCreate;
        copy.emplace(sql::Database::open(copyPath, copyOptions));
        // Nothing to recover should this process die mid-copy: no journal,
        // and no flush to disk at the end of the copy.
        copy->execute("PRAGMA synchronous = OFF");
        copy->execute("PRAGMA journal_mode = OFF");
      } catch (const sql::SqlError&) {
        throw BrowsingHistoryError::sqlite(copyPath.string(), "Cannot create temp database");
      }
      // One step, no retries: a running browser holds its history locked
      // for as long as it runs, so waiting would only delay the file copy.
      bool copied = false;
      if (sqlite3_backup* backup = sqlite3_backup_init(copy->handle(), "main", sourceDb->handle(), "main")) {
        const int code = sqlite3_backup_step(backup, -1);
        const int finish = sqlite3_backup_finish(backup);
        copied = code == SQLITE_DONE && finish == SQLITE_OK;
      }
      sourceDb.reset();
      if (!copied) {
        copy.reset();
        copy.emplace(copyDatabaseFiles(source, copyPath));
      }
    }
    // The copy is only ever read, and by this process alone: mapping it
    // spares a system call per page its readers touch.
    try {
      copy->execute("PRAGMA query_only = 1");
      copy->execute("PRAGMA mmap_size = 1073741824");
    } catch (const sql::SqlError&) {
    }
    return std::make_shared<CachedDatabase>(std::move(*copy), copyPath, clock.now());
  } catch (...) {
    removeFolderQuietly(folder);
    throw;
  }
}

int removeStaleCopies(const fs::path& copiesRoot) {
  int removed = 0;
  std::error_code error;
  for (fs::directory_iterator it(copiesRoot, error), end; !error && it != end; it.increment(error)) {
    const auto name = it->path().filename().string();
    if (name.rfind(kCopyPrefix, 0) != 0) continue;
    // kelvra-BH-<browser>-<pid>-XXXXXX
    const auto last = name.rfind('-');
    if (last == std::string::npos || last == 0) continue;
    const auto previous = name.rfind('-', last - 1);
    if (previous == std::string::npos) continue;
    char* parsedEnd = nullptr;
    const std::string pidText = name.substr(previous + 1, last - previous - 1);
    const long pid = std::strtol(pidText.c_str(), &parsedEnd, 10);
    if (parsedEnd == pidText.c_str() || *parsedEnd != '\0') continue;
    if (!processIsGone(pid)) continue;
    removeFolderQuietly(it->path());
    ++removed;
  }
  return removed;
}

BrowserHistoryDatabaseCache::BrowserHistoryDatabaseCache() : BrowserHistoryDatabaseCache(Options{}) {}

BrowserHistoryDatabaseCache::BrowserHistoryDatabaseCache(Options options)
    : m_clock(options.clock ? options.clock : &Clock::system()),
      m_lifetimeSeconds(std::move(options.lifetimeSeconds)),
      m_refreshGeneration(std::move(options.refreshGeneration)),
      m_copiesRoot(options.copiesRoot ? *options.copiesRoot : defaultCopiesRoot()) {
  if (!m_lifetimeSeconds) {
    m_lifetimeSeconds = [] { return BrowserSettings().refreshIntervalSeconds(); };
  }
  if (!m_refreshGeneration) m_refreshGeneration = [] { return DataRefreshGeneration::current(); };
  removeStaleCopies(m_copiesRoot);
}

BrowserHistoryDatabaseCache::~BrowserHistoryDatabaseCache() { invalidate(); }

BrowserHistoryDatabaseCache& BrowserHistoryDatabaseCache::shared() {
  static BrowserHistoryDatabaseCache cache;
  return cache;
}

fs::path BrowserHistoryDatabaseCache::defaultCopiesRoot() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    std::error_code error;
    if (fs::is_directory(runtime, error)) return fs::path(runtime) / "kelvra-browser-history";
  }
  return cacheDirectory() / "browser-history";
}

std::string BrowserHistoryDatabaseCache::cacheKey(BrowserSource browser, const fs::path& source) {
  return std::string(rawValue(browser)) + "|" + source.string();
}

int BrowserHistoryDatabaseCache::lifetime() const { return m_lifetimeSeconds(); }

double BrowserHistoryDatabaseCache::ageSeconds(const Entry& entry) const {
  return std::chrono::duration<double>(m_clock->now() - entry.checkedAt).count();
}

bool BrowserHistoryDatabaseCache::isFresh(const Entry& entry) const {
  return entry.generation == m_refreshGeneration() && ageSeconds(entry) < lifetime();
}

bool BrowserHistoryDatabaseCache::renewIfUnchanged(Entry& entry) const {
  if (!entry.stamp.unchangedIn(HistoryFilesStamp::of(entry.source))) return false;
  entry.generation = m_refreshGeneration();
  entry.checkedAt = m_clock->now();
  return true;
}

void BrowserHistoryDatabaseCache::purgeExpired() {
  std::vector<CachedDatabaseHandle> dropped;  // released outside the lock
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    const std::uint64_t generation = m_refreshGeneration();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      // Exactly as old as the lifetime is not yet past it (though no longer fresh).
      const bool current = it->second.generation == generation && ageSeconds(it->second) <= lifetime();
      if (!current && !renewIfUnchanged(it->second)) {
        dropped.push_back(std::move(it->second.copy));
        it = m_entries.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void BrowserHistoryDatabaseCache::invalidate() {
  std::map<std::string, Entry> dropped;
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    dropped.swap(m_entries);
  }
}

std::size_t BrowserHistoryDatabaseCache::entryCount() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_entries.size();
}

CachedDatabaseHandle BrowserHistoryDatabaseCache::open(BrowserSource browser, const fs::path& source) {
  purgeExpired();
  const std::string key = cacheKey(browser, source);
  CachedDatabaseHandle stale;
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (auto it = m_entries.find(key); it != m_entries.end()) {
      if (isFresh(it->second) || renewIfUnchanged(it->second)) return it->second.copy;
      stale = std::move(it->second.copy);
      m_entries.erase(it);
    }
  }
  stale.reset();
  // Read before copying: a refresh that comes during the copy makes it
  // stale, and a write during it shows in the files at the next look.
  const std::uint64_t generation = m_refreshGeneration();
  const auto checkedAt = m_clock->now();
  auto stamp = HistoryFilesStamp::of(source);
  auto fresh = makeDatabaseCopy(browser, source, m_copiesRoot, *m_clock);
  CachedDatabaseHandle loser;
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    auto& slot = m_entries[key];
    // Two misses raced: keep the copy stored first, drop this one.
    if (slot.copy && isFresh(slot)) {
      loser = std::move(fresh);
      return slot.copy;
    }
    loser = std::move(slot.copy);
    slot = Entry{fresh, source, std::move(stamp), generation, checkedAt};
  }
  return fresh;
}

}  // namespace kelvra::web_history
