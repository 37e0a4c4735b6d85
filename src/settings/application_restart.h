#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvra::settings {

// The binary of this process as it was started, and its arguments.
struct LaunchCommand {
  std::string executable;
  std::vector<std::string> arguments;  // argv, argv[0] included
  friend bool operator==(const LaunchCommand&, const LaunchCommand&) = default;
};

// "Restart kelvra": the settings window asks for it and quits through the
// application's one shutdown path; main, once everything of the run is
// gone (services stopped, the single-instance socket released), runs the
// recorded binary again in place of this process. No shell is involved, so
// a path holding spaces or quotes needs no quoting.
class ApplicationRestart {
 public:
  // The process-wide instance main records into and the settings use.
  static ApplicationRestart& shared();

  void recordLaunch(LaunchCommand command);
  // /proc/self/exe and argv.
  void recordCurrentProcess(int argc, char** argv);
  const std::optional<LaunchCommand>& launch() const { return m_launch; }

  // Sets the request when the recorded binary is a file this process may
  // execute and returns ""; otherwise returns the sentence to show
  // ("kelvra could not be restarted: <path> cannot be run.") and leaves
  // nothing requested.
  std::string request();
  bool isRequested() const { return m_requested; }
  // The command to run, once; none when no restart was asked for.
  std::optional<LaunchCommand> takeRequest();
  void reset();

 private:
  std::optional<LaunchCommand> m_launch;
  bool m_requested = false;
};

// Replaces this process with `command`. Returns only when that failed, with
// the errno.
int executeLaunchCommand(const LaunchCommand& command);

}  // namespace kelvra::settings
