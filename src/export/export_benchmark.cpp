// Exports of the raw mouse-event section, the largest one, read from a
// generated input-tracking.db of 5,000,000 events: one format at a time and
// all five at once, for the first 500,000 and for all 5,000,000 events, and
// a run cancelled one second in. Each case reports the growth of the
// process's peak resident size over the resident size at its start, so run
// every case in a process of its own (scripts/bench/export/run_export_bench.py
// does, and times the sqlite3 shell's CSV output of the same rows beside it).
//
// The database is generated once under $TMPDIR/kelvra-export-bench/ (or
// KELVRA_EXPORT_BENCH_DIR) and kept between runs.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "base/clock.h"
#include "export/export_coordinator.h"
#include "export/export_section_builders.h"
#include "export/kelvra_export_record.h"
#include "input/input_database.h"
#include "input/input_statistics_queries.h"
#include "sql/database.h"
#include "store/empty_screen_time_data_service.h"
#include "tests/support/benchmark_size.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

const std::int64_t kEvents = bench::sized<std::int64_t>(5'000'000, 2'000);
// The application's section keeps 500,000 rows.
const std::int64_t kSectionRows = bench::sized<std::int64_t>(500'000, 1'000);
constexpr double kFirstEvent = 1735689600.0;  // 2025-01-01T00:00:00Z
constexpr double kEventSpacing = 6.0;         // seconds: a year holds them all

fs::path benchFolder() {
  if (const char* given = std::getenv("KELVRA_EXPORT_BENCH_DIR"); given && *given) return given;
  return bench::fixtureFolder("kelvra-export-bench");
}

// input-tracking.db with kEvents mouse events, generated once.
void ensureDatabase() {
  static std::once_flag once;
  std::call_once(once, [] {
    fs::create_directories(benchFolder());
    const auto path = InputDatabase::prepare(benchFolder());
    auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite});
    auto count = db.prepare("SELECT COUNT(*) FROM mouse_events");
    count.step();
    if (count.columnInt64(0) == kEvents) return;
    std::cerr << "generating " << kEvents << " mouse events in " << path << "\n";
    db.execute("DELETE FROM mouse_events");
    // Moves, clicks and scrolls over two screens in three apps, one event
    // every six seconds; scroll deltas only on scrolls.
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kEvents - 1) +
        ")\n"
        "INSERT INTO mouse_events (ts, bundle_id, app_name, kind, button, x, y, screen_id, scroll_dx, scroll_dy, "
        "device_id)\n"
        "SELECT " + std::to_string(kFirstEvent) + " + i * " + std::to_string(kEventSpacing) +
        " + (i % 1000) / 1000.0,\n"
        "  CASE i % 3 WHEN 0 THEN 'org.mozilla.firefox' WHEN 1 THEN 'org.gnome.Nautilus' ELSE 'code' END,\n"
        "  CASE i % 3 WHEN 0 THEN 'Firefox' WHEN 1 THEN 'Files' ELSE 'Visual Studio Code' END,\n"
        "  i % 4, CASE i % 4 WHEN 1 THEN 1 + i % 2 ELSE 0 END,\n"
        "  (i * 7) % 2560 + 0.25, (i * 13) % 1440 + 0.5, i % 2,\n"
        "  CASE i % 4 WHEN 3 THEN (i % 11) - 5.5 END, CASE i % 4 WHEN 3 THEN (i % 7) * 1.25 END,\n"
        "  'bench'\n"
        "FROM n");
  });
}

ExportDate rangeStart() { return dateFromSeconds(kFirstEvent); }
ExportDate rangeEnd() { return dateFromSeconds(kFirstEvent + kEventSpacing * static_cast<double>(kEvents)); }

std::int64_t statusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(key.size()));
  return 0;
}

// Peak resident growth of one case: the kernel's high-water mark is reset to
// the current resident size at the start.
class PeakMeter {
 public:
  PeakMeter() {
    std::ofstream("/proc/self/clear_refs") << "5";
    m_start = statusKilobytes("VmRSS");
  }
  double growthMB() const { return static_cast<double>(statusKilobytes("VmHWM") - m_start) / 1024.0; }

 private:
  std::int64_t m_start = 0;
};

class BenchDataService final : public EmptyScreenTimeDataService {
 public:
  std::vector<RawMouseEvent> fetchRawMouseEvents(Date from, Date to, int limit) override {
    return m_queries.fetchRawMouseEvents(from, to, limit);
  }
  void visitRawMouseEvents(Date from, Date to, int limit,
                           const std::function<void(const RawMouseEvent&)>& visit) override {
    m_queries.visitRawMouseEvents(from, to, limit, visit);
  }

 private:
  InputStatisticsQueries m_queries{InputStatisticsQueries::Dependencies{[] { return benchFolder(); }, {}, nullptr}};
};

FilterSnapshot benchFilters() {
  FilterSnapshot filters;
  filters.startDate = rangeStart();
  filters.endDate = rangeEnd();
  return filters;
}

// The combined record of the one section as a run builds it, its raw events
// limited to `rows` (the application's section keeps 500,000).
KelvraExportRecord sectionRecord(BenchDataService& data, std::int64_t rows) {
  const ExportDataSources sources{&data, nullptr, {}, &Clock::system()};
  CombinedExportPayload combined;
  combined.reports[ExportSection::inputRawMouseEvents] = buildStreamedSectionReport(
      sources, ExportSection::inputRawMouseEvents, benchFilters(), ExportSettings{}, static_cast<int>(rows));
  combined.sections = {ExportSection::inputRawMouseEvents};
  KelvraExportRecord record;
  record.id = "bench";
  record.title = "kelvra Data Export";
  record.generatedAt = rangeEnd();
  record.filters = benchFilters();
  record.payload = std::move(combined);
  return record;
}

// The largest number of rows between two progress reports of one file.
struct ProgressGaps {
  std::mutex mutex;
  std::map<int, std::int64_t> last;
  std::int64_t maxGap = 0;
  std::int64_t reports = 0;
  void report(const ExportFileProgress& progress) {
    const std::lock_guard lock(mutex);
    maxGap = std::max(maxGap, progress.rows - last[progress.fileIndex]);
    last[progress.fileIndex] = progress.rows;
    ++reports;
  }
};

// One per process: cases may run side by side.
fs::path freshOutputFolder() {
  const auto folder = benchFolder() / ("out-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::uintmax_t folderBytes(const fs::path& folder, int* files = nullptr) {
  std::uintmax_t bytes = 0;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    bytes += entry.file_size();
    ++count;
  }
  if (files) *files = count;
  return bytes;
}

// Format arguments: an ExportFormat, or 5 for all five at once.
std::vector<ExportFormat> formatsOf(std::int64_t argument) {
  if (argument == 5) return allExportFormats();
  return {static_cast<ExportFormat>(argument)};
}

// A five-format run cancelled some time after it starts (while its first
// file is written, and while a later one is): how long the run takes to
// return after the cancel, and how many files (staged ones included) it
// leaves. It comes first and reports every counter of this file: CSV output
// takes its columns from the first case.
void BM_CancelExport(benchmark::State& state) {
  ensureDatabase();
  const auto rows = state.range(0);
  const auto delay = std::chrono::milliseconds(state.range(1));
  BenchDataService data;
  const auto folder = freshOutputFolder();
  double latency = 0;
  double growth = 0;
  ProgressGaps gaps;
  for (auto _ : state) {
    std::atomic<bool> cancelled{false};
    const ExportProgressSink progress{[&] { return cancelled.load(); }, {},
                                      [&](const ExportFileProgress& file) { gaps.report(file); }};
    const PeakMeter meter;
    std::thread run([&] {
      try {
        const auto record = sectionRecord(data, rows);
        exportRecordWithExportKit(record, allExportFormats(), "bench", folder, privateExportFileWriter(), &progress);
      } catch (const ExportCancelledError&) {
      }
    });
    std::this_thread::sleep_for(delay);
    const auto requested = std::chrono::steady_clock::now();
    cancelled = true;
    run.join();
    latency = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requested).count();
    growth = meter.growthMB();
  }
  int files = 0;
  state.counters["output_MB"] = static_cast<double>(folderBytes(folder, &files)) / 1e6;
  state.counters["peak_growth_MB"] = growth;
  state.counters["max_progress_gap_rows"] = static_cast<double>(gaps.maxGap);
  state.counters["progress_reports"] = static_cast<double>(gaps.reports);
  state.counters["cancel_latency_ms"] = latency;
  state.counters["files_left"] = files;
  fs::remove_all(folder);
}
BENCHMARK(BM_CancelExport)
    ->Args({kSectionRows, bench::sized(1000, 1)})
    ->Args({kSectionRows, bench::sized(6000, 2)})
    ->Args({kEvents, bench::sized(1000, 1)})
    ->Args({kEvents, bench::sized(40000, 3)})
    ->ArgNames({"rows", "after_ms"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Query, build and write the section in the given formats.
void BM_ExportRawMouseEvents(benchmark::State& state) {
  ensureDatabase();
  const auto formats = formatsOf(state.range(0));
  const auto rows = state.range(1);
  BenchDataService data;
  const auto folder = freshOutputFolder();
  double growth = 0;
  ProgressGaps gaps;
  ExportProgressSink progress{[] { return false; }, {}, [&](const ExportFileProgress& file) { gaps.report(file); }};
  for (auto _ : state) {
    const PeakMeter meter;
    const auto record = sectionRecord(data, rows);
    exportRecordWithExportKit(record, formats, "bench", folder, privateExportFileWriter(), &progress);
    growth = meter.growthMB();
  }
  state.counters["peak_growth_MB"] = growth;
  state.counters["output_MB"] = static_cast<double>(folderBytes(folder)) / 1e6;
  state.counters["max_progress_gap_rows"] = static_cast<double>(gaps.maxGap);
  state.counters["progress_reports"] = static_cast<double>(gaps.reports);
  state.SetLabel(formats.size() == 1 ? rawValue(formats.front()) : "all formats");
  fs::remove_all(folder);
}
BENCHMARK(BM_ExportRawMouseEvents)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {kSectionRows, kEvents}})
    ->ArgNames({"format", "rows"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace kelvra
