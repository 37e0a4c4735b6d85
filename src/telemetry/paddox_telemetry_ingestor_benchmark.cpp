// Import of a 100 000-line events file: time per import and the growth of
// the resident set during it (VmHWM after resetting it through clear_refs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/clock.h"
#include "base/data_access.h"
#include "base/preferences.h"
#include "telemetry/paddox_telemetry_ingestor.h"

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
BENCHMARK(BM_ImportEventsFile)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
