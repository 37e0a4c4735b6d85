#include "cli/cli_environment.h"

#include <langinfo.h>
#include <pwd.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace kelvra::cli {
namespace {

// $HOME, then the user database's entry: the application's order, so both
// find the same data folder when HOME points elsewhere.
std::string userHome() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) {
    return entry->pw_dir;
  }
  return "/";
}

double clockSeconds(clockid_t clock) {
  timespec value{};
  ::clock_gettime(clock, &value);
  return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_nsec) / 1e9;
}

int localeFirstWeekday() {
#ifdef _NL_TIME_FIRST_WEEKDAY
  // glibc: _NL_TIME_WEEK_1STDAY is a date (19971130 was a Sunday) and
  // _NL_TIME_FIRST_WEEKDAY counts from that day, starting at 1.
  const int firstDay = static_cast<unsigned char>(nl_langinfo(_NL_TIME_FIRST_WEEKDAY)[0]);
  // A word value: only the low 32 bits of the returned pointer carry it.
  const auto weekStart = static_cast<std::uint32_t>(
      reinterpret_cast<std::uintptr_t>(nl_langinfo(_NL_TIME_WEEK_1STDAY)));
  const int base = weekStart == 19971201 ? 1 : 0;
  if (firstDay >= 1 && firstDay <= 7) return (base + firstDay - 1) % 7;
#endif
  return 0;
}

}  // namespace

CliEnvironment CliEnvironment::system() {
  CliEnvironment env;
  env.variable = [](const std::string& name) -> std::optional<std::string> {
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    return std::nullopt;
  };
  env.homeDirectory = userHome();
  env.now = [] {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
  };
  env.monotonicNow = [] { return clockSeconds(CLOCK_MONOTONIC); };
  env.bootNow = [] { return clockSeconds(CLOCK_BOOTTIME); };
  env.firstWeekday = localeFirstWeekday();
  return env;
}

}  // namespace kelvra::cli
