#include "settings/application_restart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace kelvra::settings {

ApplicationRestart& ApplicationRestart::shared() {
  static ApplicationRestart instance;
  return instance;
}

void ApplicationRestart::recordLaunch(LaunchCommand command) {
  m_launch = std::move(command);
}

void ApplicationRestart::recordCurrentProcess(int argc, char** argv) {
  LaunchCommand command;
  std::error_code error;
  command.executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error && argc > 0) command.executable = argv[0];
  for (int i = 0; i < argc; ++i) command.arguments.emplace_back(argv[i]);
  recordLaunch(std::move(command));
}

std::string ApplicationRestart::request() {
  const std::string path = m_launch ? m_launch->executable : std::string();
  struct stat status {};
  // A binary replaced on disk reads "<path> (deleted)" and fails here too.
  if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      ::access(path.c_str(), X_OK) != 0) {
    m_requested = false;
    return "kelvra could not be restarted: " + (path.empty() ? std::string("the program") : path) +
           " cannot be run.";
  }
  m_requested = true;
  return {};
}

std::optional<LaunchCommand> ApplicationRestart::takeRequest() {
  if (!m_requested || !m_launch) return std::nullopt;
  m_requested = false;
  return m_launch;
}

void ApplicationRestart::reset() {
  m_launch.reset();
  m_requested = false;
}

int executeLaunchCommand(const LaunchCommand& command) {
  std::vector<char*> argv;
  for (const std::string& argument : command.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>(command.executable.c_str()));
  argv.push_back(nullptr);
  ::execv(command.executable.c_str(), argv.data());
  return errno;
}

}  // namespace kelvra::settings
