// Benchmarks of the screen-time store on a year of realistic usage, made by
// scripts/generate-usage.py (or the database named by KELVRA_BENCH_DB).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>

#include "categories/category_mapping_store.h"
#include "sql/database.h"
#include "store/history_store.h"
#include "store/internal/daily_rollups.h"
#include "store/sqlite_screen_time_data_service.h"
#include "tests/support/benchmark_size.h"

namespace {

namespace fs = std::filesystem;

fs::path benchFolder() { return kelvra::bench::fixtureFolder("kelvra-store-bench"); }

// The year database, generated once and kept between runs.
const fs::path& yearDatabase() {
  static fs::path path;
  static std::once_flag once;
  std::call_once(once, [] {
    fs::create_directories(benchFolder());  // also holds the working copies
    if (const char* given = std::getenv("KELVRA_BENCH_DB"); given && *given) {
      path = given;
    } else {
      path = benchFolder() / "screentime-year.db";
    }
    if (!fs::exists(path)) {
      const std::string command = "python3 '" KELVRA_SOURCE_DIR "/scripts/generate-usage.py' '" + path.string() +
                                  "' --days " + std::to_string(kelvra::bench::sized(365, 3)) +
                                  " --sessions-per-day " + std::to_string(kelvra::bench::sized(2000, 40)) +
                                  " --end 2024-06-30 --seed 7";
      if (std::system(command.c_str()) != 0) {
        std::cerr << "generating the benchmark database failed\n";
        std::exit(1);
      }
    }
    kelvra::HistoryStore::ensureScreenTimeSchema(path);  // builds the roll-ups once
  });
  return path;
}

void removeDatabaseFiles(const fs::path& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path.string() + suffix);
}

// A private copy for benchmarks that write, removed again when they end: a
// copy of the year is a third of a gigabyte.
class WorkingCopy {
 public:
  explicit WorkingCopy(const std::string& name) : m_path(benchFolder() / name) {
    removeDatabaseFiles(m_path);
    auto source =
        kelvra::sql::Database::open(yearDatabase(), {.mode = kelvra::sql::OpenMode::ReadOnly});
    auto target =
        kelvra::sql::Database::open(m_path, {.mode = kelvra::sql::OpenMode::ReadWriteCreate});
    source.backupTo(target);
  }
  ~WorkingCopy() { removeDatabaseFiles(m_path); }
  WorkingCopy(const WorkingCopy&) = delete;
  WorkingCopy& operator=(const WorkingCopy&) = delete;

  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

void BM_EnsureSchemaUpToDate(benchmark::State& state) {
  const WorkingCopy copy("schema.db");
  const auto& path = copy.path();
  for (auto _ : state) kelvra::HistoryStore::ensureScreenTimeSchema(path);
}
BENCHMARK(BM_EnsureSchemaUpToDate)->Unit(benchmark::kMicrosecond);

// The same while another connection keeps the database open, as the running
// application does: the WAL and shared-memory files then outlive each call.
void BM_EnsureSchemaUpToDateWhileOpen(benchmark::State& state) {
  const WorkingCopy copy("schema-open.db");
  const auto& path = copy.path();
  kelvra::HistoryStore::ensureScreenTimeSchema(path);
  auto holder = kelvra::sql::Database::open(path, {.mode = kelvra::sql::OpenMode::ReadOnly});
  holder.execute("SELECT 1 FROM usage LIMIT 1");
  for (auto _ : state) kelvra::HistoryStore::ensureScreenTimeSchema(path);
}
BENCHMARK(BM_EnsureSchemaUpToDateWhileOpen)->Unit(benchmark::kMicrosecond);

void BM_InsertUsageRowWithTriggers(benchmark::State& state) {
  const WorkingCopy copy("insert.db");
  const auto& path = copy.path();
  auto db = kelvra::sql::Database::open(path, {.mode = kelvra::sql::OpenMode::ReadWrite});
  auto insert = db.prepare(
      "INSERT OR IGNORE INTO usage (app_name, duration_seconds, start_time, stream_type, source_timestamp, "
      "device_id, metadata_hash) VALUES (?, ?, ?, 'app_usage', ?, 'bench', 'direct_observation')");
  std::int64_t n = 0;
  for (auto _ : state) {
    ++n;
    insert.reset();
    insert.bind(1, "org.gnome.Terminal").bind(2, 1800.0 + static_cast<double>(n % 7))
        .bind(3, "2024-06-30T10:40:00").bind(4, 1719744000.0 + static_cast<double>(n));
    insert.run();
  }
}
BENCHMARK(BM_InsertUsageRowWithTriggers)->Unit(benchmark::kMicrosecond);

// The one-time migration of a year from before the day-level roll-ups:
// tables, indexes, triggers and their backfill in one write transaction.
void BM_MigrateToDailyRollups(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<WorkingCopy> copy(std::in_place, "migrate.db");
    kelvra::sql::Database::open(copy->path(), {.mode = kelvra::sql::OpenMode::ReadWrite})
        .execute(kelvra::internal::dailyRollupRemoval());
    state.ResumeTiming();
    kelvra::HistoryStore::ensureScreenTimeSchema(copy->path());
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MigrateToDailyRollups)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- queries on the year ---------------------------------------------------

kelvra::SQLiteScreenTimeDataService& yearService() {
  static kelvra::SQLiteScreenTimeDataService* service = [] {
    ::setenv("SCREENTIME_CATEGORY_MAPPINGS_DB_PATH", (benchFolder() / "category-mappings.db").c_str(), 1);
    kelvra::CategoryMappingStore::setCategory("code", "Development");
    kelvra::CategoryMappingStore::setCategory("org.gnome.Terminal", "Development");
    kelvra::CategoryMappingStore::setCategory("slack", "Communication");
    kelvra::SQLiteScreenTimeDataService::Dependencies deps;
    deps.categories = std::make_shared<kelvra::CategoryMappingStoreSource>();
    return new kelvra::SQLiteScreenTimeDataService(yearDatabase().string(), deps);
  }();
  return *service;
}

// The last `days` days of the generated year (it ends on 2024-06-30).
kelvra::FilterSnapshot lastDays(int days, kelvra::TimeGranularity granularity) {
  const auto& calendar = yearService().calendar();
  const auto end = *calendar.dateFromComponents(2024, 6, 30);
  kelvra::FilterSnapshot filter;
  filter.endDate = end;
  filter.startDate = *calendar.addDays(end, -(days - 1));
  filter.granularity = granularity;
  return filter;
}

// The filters the screens apply on top of a range: none, two apps, one
// category, and the advanced time filters (office hours on weekdays).
enum FilterKind { kNoFilter, kAppFilter, kCategoryFilter, kTimeFilter };

kelvra::FilterSnapshot filtered(kelvra::FilterSnapshot filter, benchmark::State& state,
                                int argument) {
  switch (static_cast<FilterKind>(state.range(argument))) {
    case kNoFilter:
      state.SetLabel("no filter");
      break;
    case kAppFilter:
      filter.selectedApps = {"code", "firefox-esr"};
      state.SetLabel("apps");
      break;
    case kCategoryFilter:
      filter.selectedCategories = {"Development"};
      state.SetLabel("category");
      break;
    case kTimeFilter:
      filter.timeOfDayRanges = {kelvra::TimeOfDayRange{.startHour = 9, .endHour = 17}};
      filter.weekdayFilter = {1, 2, 3, 4, 5};
      state.SetLabel("time of day and weekdays");
      break;
  }
  return filter;
}

void filterKinds(benchmark::internal::Benchmark* benchmark) {
  for (int kind : {kAppFilter, kCategoryFilter, kTimeFilter}) benchmark->Arg(kind);
}

kelvra::TimeGranularity granularityFor(int days) {
  return days <= 7    ? kelvra::TimeGranularity::week
         : days <= 31 ? kelvra::TimeGranularity::month
                      : kelvra::TimeGranularity::year;
}

void BM_DashboardComposite(benchmark::State& state) {
  const int days = static_cast<int>(state.range(0));
  const auto filter = lastDays(days, granularityFor(days));
  for (auto _ : state) benchmark::DoNotOptimize(yearService().fetchDashboardComposite(filter, 10));
}
BENCHMARK(BM_DashboardComposite)->Arg(7)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);

// Arguments: days, filter kind.
void BM_DashboardCompositeFiltered(benchmark::State& state) {
  const int days = static_cast<int>(state.range(0));
  const auto filter = filtered(lastDays(days, granularityFor(days)), state, 1);
  for (auto _ : state) benchmark::DoNotOptimize(yearService().fetchDashboardComposite(filter, 10));
}
BENCHMARK(BM_DashboardCompositeFiltered)
    ->ArgsProduct({{7, 30, 365}, {kAppFilter, kCategoryFilter, kTimeFilter}})
    ->Unit(benchmark::kMillisecond);

void BM_ReportCoreMonth(benchmark::State& state) {
  const auto filter = lastDays(30, kelvra::TimeGranularity::month);
  for (auto _ : state) benchmark::DoNotOptimize(yearService().fetchReportCore(filter, 10, 10));
}
BENCHMARK(BM_ReportCoreMonth)->Unit(benchmark::kMillisecond);

// Argument: filter kind.
void BM_ReportCoreYear(benchmark::State& state) {
  const auto filter = filtered(lastDays(365, kelvra::TimeGranularity::year), state, 0);
  for (auto _ : state) benchmark::DoNotOptimize(yearService().fetchReportCore(filter, 10, 10));
}
BENCHMARK(BM_ReportCoreYear)->Arg(kNoFilter)->Apply(filterKinds)->Unit(benchmark::kMillisecond);

void BM_ReviewYear(benchmark::State& state) {
  const auto filter = filtered(lastDays(365, kelvra::TimeGranularity::year), state, 0);
  for (auto _ : state) benchmark::DoNotOptimize(yearService().fetchReviewData(filter, 10, 10, 5));
}
BENCHMARK(BM_ReviewYear)->Arg(kNoFilter)->Apply(filterKinds)->Unit(benchmark::kMillisecond);

void BM_CalendarMonth(benchmark::State& state) {
  const auto& calendar = yearService().calendar();
  kelvra::FilterSnapshot filter;
  filter.startDate = *calendar.dateFromComponents(2024, 6, 1);
  filter.endDate = *calendar.dateFromComponents(2024, 6, 30);
  filter.granularity = kelvra::TimeGranularity::month;
  filter = filtered(filter, state, 0);
  for (auto _ : state) benchmark::DoNotOptimize(yearService().fetchCalendarMonthData(filter, 5));
}
BENCHMARK(BM_CalendarMonth)->Arg(kNoFilter)->Apply(filterKinds)->Unit(benchmark::kMillisecond);

void BM_DetailsOneApp(benchmark::State& state) {
  const auto filter = lastDays(30, kelvra::TimeGranularity::month);
  for (auto _ : state) {
    benchmark::DoNotOptimize(yearService().fetchDetailsData(filter, std::string("code"), 200));
  }
}
BENCHMARK(BM_DetailsOneApp)->Unit(benchmark::kMillisecond);

// The details list of a whole year, first page of sessions.
void BM_DetailsYear(benchmark::State& state) {
  const auto filter = filtered(lastDays(365, kelvra::TimeGranularity::year), state, 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(yearService().fetchDetailsData(filter, std::nullopt, 200));
}
BENCHMARK(BM_DetailsYear)->Arg(kNoFilter)->Apply(filterKinds)->Unit(benchmark::kMillisecond);

// The export screen's Filters lists of a year: /0 every app, /1 every
// category (the screen asks for up to 500 and 100 at once).
void BM_FilterListsYear(benchmark::State& state) {
  const auto filter = lastDays(365, kelvra::TimeGranularity::year);
  for (auto _ : state) {
    if (state.range(0) == 0)
      benchmark::DoNotOptimize(yearService().fetchTopApps(filter, 500));
    else
      benchmark::DoNotOptimize(yearService().fetchTopCategories(filter, 100));
  }
}
BENCHMARK(BM_FilterListsYear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Context switches and transitions of a whole year.
void BM_DetailsAnalyticsYear(benchmark::State& state) {
  const auto filter = filtered(lastDays(365, kelvra::TimeGranularity::year), state, 0);
  for (auto _ : state) benchmark::DoNotOptimize(yearService().fetchDetailsAnalytics(filter));
}
BENCHMARK(BM_DetailsAnalyticsYear)
    ->Arg(kNoFilter)
    ->Apply(filterKinds)
    ->Unit(benchmark::kMillisecond);

// The same reads while an app is in front since an hour (the tracker's
// open session, counted as if stored): /0 without it, /1 with it.
kelvra::SQLiteScreenTimeDataService& serviceAtEndOfYear(bool openSession) {
  const auto make = [](bool open) {
    yearService();  // the year and the category map
    kelvra::SQLiteScreenTimeDataService::Dependencies deps;
    deps.categories = std::make_shared<kelvra::CategoryMappingStoreSource>();
    const auto now = *kelvra::LocalCalendar().dateFromComponents(2024, 6, 30, 14);
    deps.clock = std::make_shared<kelvra::ManualClock>(now);
    if (open)
      deps.openSession = [now] {
        return kelvra::OpenSession{"code", now - std::chrono::hours(1), 3600};
      };
    return new kelvra::SQLiteScreenTimeDataService(yearDatabase().string(), deps);
  };
  static kelvra::SQLiteScreenTimeDataService* without = make(false);
  static kelvra::SQLiteScreenTimeDataService* with = make(true);
  return openSession ? *with : *without;
}

// Arguments: days, open session.
void BM_DashboardCompositeOpenSession(benchmark::State& state) {
  const int days = static_cast<int>(state.range(0));
  auto& service = serviceAtEndOfYear(state.range(1) != 0);
  const auto filter = lastDays(days, days == 1 ? kelvra::TimeGranularity::day : granularityFor(days));
  for (auto _ : state) benchmark::DoNotOptimize(service.fetchDashboardComposite(filter, 30));
}
BENCHMARK(BM_DashboardCompositeOpenSession)->ArgsProduct({{1, 365}, {0, 1}})->Unit(benchmark::kMillisecond);

// Arguments: open session.
void BM_TodaySummaryOpenSession(benchmark::State& state) {
  auto& service = serviceAtEndOfYear(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(service.fetchTodaySummary());
}
BENCHMARK(BM_TodaySummaryOpenSession)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arguments: open session.
void BM_DetailsAnalyticsYearOpenSession(benchmark::State& state) {
  auto& service = serviceAtEndOfYear(state.range(0) != 0);
  const auto filter = lastDays(365, kelvra::TimeGranularity::year);
  for (auto _ : state) benchmark::DoNotOptimize(service.fetchDetailsAnalytics(filter));
}
BENCHMARK(BM_DetailsAnalyticsYearOpenSession)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
