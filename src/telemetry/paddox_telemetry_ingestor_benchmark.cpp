// Import of a 100 000-line events file: time per import and the growth of
// the resident set during it (VmHWM after resetting it through clear_refs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <chrono>
#include <cstdio>

#include "base/clock.h"
#include "base/data_access.h"
#include "base/preferences.h"
#include "telemetry/paddox_telemetry_ingestor.h"
#include "tests/support/benchmark_size.h"

namespace {

long statusFieldKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return 0;
}

void writeEventsFile(const std::filesystem::path& path, int lines) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < lines; ++i) {
    out << R"({"type":"paddox.focus_interval.v1","id":"bulk-)" << i
        << R"(","emitted_at":"2026-03-01T10:00:00Z","repo_root":"/home/user/src/project-)" << (i % 37)
        << R"(","agent":"coder","agent_status":"idle","provider":"acme","model":"model-large-2",)"
        << R"("started_at":"2026-03-01T09:00:00Z","ended_at":"2026-03-01T10:00:00Z","duration_seconds":)"
        << (i % 600) + 1 << R"(,"cwd":"/home/user/src/project/lib"})" << "\n";
  }
}

void BM_ImportEventsFile(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvra-telemetry-bench.XXXXXX").string();
  const std::filesystem::path folder = ::mkdtemp(pattern.data());
  const auto events = folder / "events.ndjson";
  writeEventsFile(events, lines);
  kelvra::ManualClock clock(1772366400.0);
  long growth = 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto preferences = std::make_shared<kelvra::InMemoryPreferencesStore>();
    kelvra::PaddoxTelemetryIngestor ingestor(
        events, kelvra::PaddoxTelemetryStore(folder / ("data-" + std::to_string(round++))), preferences, clock);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long before = statusFieldKiB("VmRSS:");
    state.ResumeTiming();
    const auto result = kelvra::DataAccessContext::withScope(kelvra::DataAccessScope::background("benchmark"),
                                                              [&] { return ingestor.importNewEvents(); });
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    growth = std::max(growth, statusFieldKiB("VmHWM:") - before);
    state.ResumeTiming();
  }
  state.counters["lines"] = lines;
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(events)) / (1024.0 * 1024.0);
  state.counters["rss_growth_KiB"] = static_cast<double>(growth);
  state.SetItemsProcessed(state.iterations() * lines);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ImportEventsFile)->Arg(kelvra::bench::sized(100000, 500))->Unit(benchmark::kMillisecond)->Iterations(3);

// One load of the dashboard screen (status, then the dashboard of a range)
// over 100 000 intervals spread over a year; the argument is the range in days.
void BM_DashboardLoad(benchmark::State& state) {
  const int days = static_cast<int>(state.range(0));
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvra-telemetry-bench.XXXXXX").string();
  const std::filesystem::path folder = ::mkdtemp(pattern.data());
  const auto events = folder / "events.ndjson";
  {
    std::ofstream out(events, std::ios::binary);
    for (int i = 0, n = kelvra::bench::sized(100000, 500); i < n; ++i) {
      char start[32];
      char end[32];
      const int day = i % 365;
      std::snprintf(start, sizeof start, "2026-%02d-%02dT%02d:00:00Z", 1 + day / 31 % 12, 1 + day % 28, 8 + i % 10);
      std::snprintf(end, sizeof end, "2026-%02d-%02dT%02d:30:00Z", 1 + day / 31 % 12, 1 + day % 28, 8 + i % 10);
      out << R"({"type":"paddox.focus_interval.v1","id":"spread-)" << i << R"(","emitted_at":")" << end
          << R"(","repo_root":"/home/user/src/project-)" << (i % 37) << R"(","started_at":")" << start
          << R"(","ended_at":")" << end << R"(","duration_seconds":1800})" << "\n";
    }
  }
  kelvra::ManualClock clock(1772366400.0);
  kelvra::PaddoxTelemetryIngestor ingestor(events, kelvra::PaddoxTelemetryStore(folder / "data"),
                                           std::make_shared<kelvra::InMemoryPreferencesStore>(), clock);
  const kelvra::DataAccessScope scope = kelvra::DataAccessScope::background("benchmark");
  kelvra::DataAccessContext::withScope(scope, [&] { ingestor.importNewEvents(); });
  kelvra::FilterSnapshot filters;
  filters.endDate = kelvra::timePointFromSeconds(1798761600.0);  // 2027-01-01
  filters.startDate = filters.endDate - std::chrono::hours(24 * days);
  for (auto _ : state) {
    kelvra::DataAccessContext::withScope(scope, [&] {
      if (state.range(1) & 1) benchmark::DoNotOptimize(ingestor.status(true));
      if (state.range(1) & 2) benchmark::DoNotOptimize(ingestor.store().dashboardData(filters));
    });
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DashboardLoad)->Args({30, 1})->Args({30, 2})->Args({30, 3})->Args({365, 3})->Unit(benchmark::kMillisecond);

}  // namespace
