// Rendering the largest section (500000 raw mouse events) in each format, with
// the process's peak resident size as a counter.

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "export/export_coordinator.h"
#include "export/export_section_builders.h"
#include "export/kelvra_export_record.h"

namespace kelvra {
namespace {

KelvraExportRecord largeRecord() {
  std::vector<RawMouseEvent> events(500000);
  for (size_t i = 0; i < events.size(); ++i) {
    events[i].timestamp = std::chrono::system_clock::time_point(std::chrono::seconds(1741000000 + i));
    events[i].appName = "Firefox";
    events[i].x = static_cast<double>(i % 1920);
    events[i].y = static_cast<double>(i % 1080);
  }
  ExportReport report;
  report.title = "Raw Mouse Events";
  report.sections.push_back(rawMouseEventsSection(events, ExportTimestampFormat::iso8601Full));
  KelvraExportRecord record;
  record.id = "bench";
  record.payload = std::move(report);
  return record;
}

void BM_RenderLargeSection(benchmark::State& state) {
  static const KelvraExportRecord record = largeRecord();
  const auto format = static_cast<ExportFormat>(state.range(0));
  size_t bytes = 0;
  for (auto _ : state) {
    const auto rendered = renderExportRecord(record, format);
    bytes = rendered.content.size();
    benchmark::DoNotOptimize(rendered.content.data());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.SetLabel(rawValue(format));
}
BENCHMARK(BM_RenderLargeSection)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(1);

// A whole engine run writing the large record in every format at once, as
// the export screen does with all five selected. Run it alone
// (--benchmark_filter=AllFormats) so the peak is its own.
void BM_WriteLargeRecordAllFormats(benchmark::State& state) {
  static const KelvraExportRecord record = largeRecord();
  char pattern[] = "/tmp/kelvra-export-bench-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern);
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    const auto written = exportRecordWithExportKit(record, allExportFormats(), "bench", folder,
                                                   privateExportFileWriter());
    bytes = 0;
    for (const auto& entry : written) bytes += std::filesystem::file_size(entry.second);
  }
  std::filesystem::remove_all(folder);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_WriteLargeRecordAllFormats)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kelvra
