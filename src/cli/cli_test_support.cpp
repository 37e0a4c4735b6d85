#include "cli/cli_test_support.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/process_identity.h"
#include "tests/support/temp_dir.h"

namespace kelvra::cli::testing {

std::filesystem::path fixtureDir() {
  return KELVRA_CLI_FIXTURE_DIR;
}

std::string fixtureScript(const std::string& name) {
  return kelvra::testing::readFile(fixtureDir() / name);
}

void buildDatabase(const std::filesystem::path& database, const std::string& script) {
  sqlite3* db = nullptr;
  if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot create " + database.string());
  }
  char* error = nullptr;
  if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown";
    sqlite3_free(error);
    sqlite3_close(db);
    throw std::runtime_error("fixture script failed: " + message);
  }
  sqlite3_close(db);
}

FixtureWorld::FixtureWorld(Options options) : m_dataDir(m_temp.path() / "data") {
  std::filesystem::create_directories(m_dataDir);
  buildDatabase(m_dataDir / "screentime.db", fixtureScript("screentime.sql"));
  if (options.categories)
    buildDatabase(m_dataDir / "category-mappings.db", fixtureScript("category-mappings.sql"));
  if (options.input)
    buildDatabase(m_dataDir / "input-tracking.db", fixtureScript("input-tracking.sql"));
  variables["KELVRA_DATA_DIR"] = m_dataDir.string();
}

FixtureWorld::~FixtureWorld() {
  if (m_lockFd >= 0) ::close(m_lockFd);
}

void FixtureWorld::writeCurrentSession(const std::string& json, bool writerRunning) const {
  // Written as the application writes it: naming its writer, this process.
  auto object = nlohmann::json::parse(json, nullptr, false);
  if (object.is_object() && !object.contains("pid")) {
    const auto self = ProcessIdentity::current();
    object["pid"] = self.pid;
    object["boot_id"] = self.bootId;
    object["process_start"] = self.processStart;
    kelvra::testing::writeFile(m_dataDir / "current_session.json", object.dump());
  } else {
    kelvra::testing::writeFile(m_dataDir / "current_session.json", json);
  }
  if (writerRunning && m_lockFd < 0) {
    m_lockFd = ::open((m_dataDir / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (m_lockFd < 0 || ::fcntl(m_lockFd, F_OFD_SETLK, &lock) != 0)
      throw std::runtime_error("cannot lock");
  } else if (!writerRunning && m_lockFd >= 0) {
    ::close(m_lockFd);  // the lock goes with the writer; the file stays
    m_lockFd = -1;
  }
}

CliEnvironment FixtureWorld::environment() const {
  CliEnvironment env;
  const auto vars = variables;
  env.variable = [vars](const std::string& name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
  env.homeDirectory = (m_temp.path() / "home").string();
  const double fixed = now;
  env.now = [fixed] { return fixed; };
  env.monotonicNow = [] { return kFixedMonotonic; };
  const double bootNow =
      static_cast<double>(ProcessIdentity::current().processStart) / clockTicksPerSecond() + writerLife;
  env.bootNow = [bootNow] { return bootNow; };
  // The writer of writeCurrentSession: this test's own program.
  env.applicationProgram = processProgramName(::getpid()).value_or("");
  env.firstWeekday = 1;
  return env;
}

CommandResult FixtureWorld::run(const std::vector<std::string>& arguments) const {
  return dispatchCommandLine(arguments, environment());
}

}  // namespace kelvra::cli::testing
