#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "tests/support/temp_dir.h"

namespace kelvra::cli::testing {

// 2024-05-15T15:30:00 UTC, a Wednesday; the tests run with TZ=UTC.
inline constexpr double kFixedNow = 1715787000;
// The monotonic clock at kFixedNow: the boot began a day before.
inline constexpr double kFixedMonotonic = 86400;

std::filesystem::path fixtureDir();

// Creates (or extends) a database by running a SQL script on it.
void buildDatabase(const std::filesystem::path& database, const std::string& script);
std::string fixtureScript(const std::string& name);

// A data folder with the fixture databases and a pinned environment.
class FixtureWorld {
 public:
  // Which of the side files to create.
  struct Options {
    bool categories = true;
    bool input = true;
  };
  FixtureWorld() : FixtureWorld(Options{}) {}
  explicit FixtureWorld(Options options);
  ~FixtureWorld();
  FixtureWorld(const FixtureWorld&) = delete;
  FixtureWorld& operator=(const FixtureWorld&) = delete;

  const std::filesystem::path& dataDir() const { return m_dataDir; }
  std::filesystem::path file(const std::string& name) const { return m_dataDir / name; }
  // current_session.json as the running application writes it (naming this
  // process, the application of environment(), as its writer unless the
  // text names one), holding its instance lock; with `writerRunning` false,
  // as a dead process left it.
  void writeCurrentSession(const std::string& json, bool writerRunning = true) const;

  // Variables seen by the tool (nothing from the real process).
  std::map<std::string, std::string> variables;
  double now = kFixedNow;
  // How long this process, the writer of writeCurrentSession, has run when
  // the tool reads: its start tick is real, so the boot clock is pinned
  // this far after it.
  double writerLife = 86400;

  CliEnvironment environment() const;
  CommandResult run(const std::vector<std::string>& arguments) const;

 private:
  kelvra::testing::TempDir m_temp;
  std::filesystem::path m_dataDir;
  mutable int m_lockFd = -1;
};

}  // namespace kelvra::cli::testing
