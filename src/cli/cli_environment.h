#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kelvra::cli {

// Everything the tool takes from the outside world, so that tests can pin
// the clock, the variables and the home folder.
struct CliEnvironment {
  std::function<std::optional<std::string>(const std::string&)> variable;
  std::string homeDirectory;
  std::function<double()> now;  // seconds since 1970
  // Seconds on this boot's monotonic clock (CLOCK_MONOTONIC), which is never
  // set: a live session lasts what it grew since the start the application
  // wrote on it, whatever the wall clock did meanwhile.
  std::function<double()> monotonicNow;
  // Seconds since this boot began, suspended time included (CLOCK_BOOTTIME),
  // the clock a process's start tick counts on: a live session is never
  // longer than its writer has run.
  std::function<double()> bootNow;
  // The file name of the application's program: only a running one writes
  // the live session.
  std::string applicationProgram = "Kelvra";
  int firstWeekday = 0;  // 0 = Sunday … 6 = Saturday

  // The live process: getenv, the home folder ($HOME, else the user
  // database's), the system clocks and the first weekday of the LC_TIME locale.
  static CliEnvironment system();
};

}  // namespace kelvra::cli
