// Fixture sizes for benchmarks. ctest runs every benchmark once as a smoke
// run (KELVRA_BENCH_SMOKE=1, one iteration of each case): the point there is
// that each case still runs to its end, so fixtures shrink to their smallest
// useful size and are kept apart from the full-size ones a real run caches.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kelvra::bench {

inline bool smokeRun() {
  static const bool smoke = [] {
    const char* value = std::getenv("KELVRA_BENCH_SMOKE");
    return value && *value && std::string(value) != "0";
  }();
  return smoke;
}

// `full` in a measuring run, `smoke` in ctest's smoke run.
template <typename T>
T sized(T full, T smoke) {
  return smokeRun() ? smoke : full;
}

// $TMPDIR/<name> (with a "-smoke" suffix in smoke runs), where a benchmark
// keeps a generated fixture between runs.
inline std::filesystem::path fixtureFolder(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path base = tmp && *tmp ? tmp : "/tmp";
  return base / (smokeRun() ? name + "-smoke" : name);
}

}  // namespace kelvra::bench
