#pragma once

// Helpers shared by the web-history tests.

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "sql/database.h"
#include "tests/support/temp_dir.h"
#include "web_history/browsing_history_models.h"

namespace kelvra::web_history::testing {

// Builds a browser database at `path` from a fixture script of its schema.
inline void buildFixtureDatabase(const std::string& fixture, const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  sql::OpenOptions options;
  options.mode = sql::OpenMode::ReadWriteCreate;
  auto db = sql::Database::open(path, options);
  db.execute("PRAGMA synchronous=OFF");  // test files need no durability
  db.execute(kelvra::testing::readFile(std::filesystem::path(KELVRA_WEB_HISTORY_FIXTURES) / fixture));
}

// 2024-03-01 00:00:00 UTC, the day the fixtures start (tests run in UTC).
inline Instant fixtureDay() { return timePointFromSeconds(1709251200); }
inline Instant at(double secondsAfterFixtureDay) { return timePointFromSeconds(1709251200 + secondsAfterFixtureDay); }
inline double secondsAfterFixtureDay(Instant instant) { return secondsFromTimePoint(instant) - 1709251200; }

// Another process holding a history file as a running browser does: it
// runs `sql` (exclusive locking mode, a write under way, ...) and keeps the
// connection, locks and transaction until the holder is destroyed.
class BrowserProcess {
 public:
  BrowserProcess(const std::filesystem::path& path, const std::string& sql) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe");
    m_pid = ::fork();
    if (m_pid < 0) throw std::runtime_error("fork");
    if (m_pid == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      sqlite3* db = nullptr;
      const bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
      const char answer = ok ? 'y' : 'n';
      (void)!::write(ready[1], &answer, 1);
      char ignored;
      (void)!::read(release[0], &ignored, 1);
      ::_exit(0);  // dies holding its transaction, as a killed browser would
    }
    ::close(ready[1]);
    ::close(release[0]);
    m_release = release[1];
    char answer = 'n';
    const bool heard = ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
    if (!heard || answer != 'y') {
      stop();
      throw std::runtime_error("the browser process could not run its statements");
    }
  }
  ~BrowserProcess() { stop(); }
  BrowserProcess(const BrowserProcess&) = delete;
  BrowserProcess& operator=(const BrowserProcess&) = delete;

 private:
  void stop() {
    if (m_release >= 0) ::close(m_release);
    m_release = -1;
    if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  pid_t m_pid = -1;
  int m_release = -1;
};

// Size and modification time of a history file and of each companion file
// SQLite may keep beside it (absent ones included), to show nothing wrote them.
inline std::vector<std::string> fileStates(const std::filesystem::path& path) {
  std::vector<std::string> states;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    struct stat st {};
    const std::string file = path.string() + suffix;
    if (::stat(file.c_str(), &st) != 0) {
      states.push_back(file + " absent");
      continue;
    }
    states.push_back(file + " " + std::to_string(st.st_size) + " bytes, modified " +
                     std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
  }
  return states;
}

}  // namespace kelvra::web_history::testing
