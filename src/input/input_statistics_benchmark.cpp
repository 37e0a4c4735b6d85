// The input screen's queries on a heavy week: 5,000,000 pointer events at the
// Full event trail level over 7 days (two monitors, 25 apps), 30 days of
// typing, aggregated by the real aggregator. The fixture is made once in
// $TMPDIR/kelvra-input-bench (or named by KELVRA_BENCH_INPUT_DIR) and kept.
//
// Goals on a quiet machine: the heat-map card's four queries, run at once as
// the card runs them, within 250 ms for the 7 days; top keys within 75 ms,
// top words within 50 ms and hourly intensity within 100 ms for the 30 days.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <mutex>
#include <random>

#include "base/preferences.h"
#include "input/input_aggregator.h"
#include "input/input_database.h"
#include "input/input_statistics_queries.h"
#include "sql/database.h"
#include "store/local_calendar.h"
#include "tests/support/benchmark_size.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvra;

constexpr double kEnd = 1719705600;  // 2024-06-30 00:00 UTC
constexpr double kDay = 86400;
const int kMouseEvents = bench::sized(5'000'000, 5'000);
const int kKeystrokesPerDay = bench::sized(25'000, 100);

const char* const kWords[] = {"the",    "refactor", "query",  "focus",  "timeline", "export",
                              "review", "merge",    "build",  "kelvra", "screen",   "heatmap",
                              "cursor", "typing",   "window", "commit", "test",     "release",
                              "branch", "design",   "report", "data",   "input",    "select"};

fs::path fixtureFolder() {
  if (const char* given = std::getenv("KELVRA_BENCH_INPUT_DIR"); given && *given) return given;
  return bench::fixtureFolder("kelvra-input-bench");
}

void generate(const fs::path& path) {
  auto db = sql::Database::open(path, {.mode = sql::OpenMode::ReadWrite});
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<std::string> apps;
  for (int i = 0; i < 25; ++i) apps.push_back("org.example.App" + std::to_string(i));
  std::vector<double> weights;
  for (int i = 0; i < 25; ++i) weights.push_back(1.0 / (i + 1));
  std::discrete_distribution<int> appChoice(weights.begin(), weights.end());
  {
    sql::Transaction transaction(db);
    auto insert = db.prepare(
        "INSERT INTO mouse_events (ts, bundle_id, app_name, kind, button, x, y, screen_id, "
        "scroll_dx, scroll_dy, "
        "device_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'bench')");
    const double start = kEnd - 7 * kDay;
    // The pointer wanders: small steps, now and then a jump, on one of two
    // monitors (1920 x 1080, and 2560 x 1440 to its right); the app in front
    // changes every few hundred events.
    std::normal_distribution<double> step(0, 24);
    double x = 900, y = 500;
    bool second = false;
    std::optional<std::string> bundle = apps[0];
    for (int i = 0; i < kMouseEvents; ++i) {
      const double ts = start + (7 * kDay) * i / kMouseEvents;
      if (unit(random) < 0.004) {
        second = unit(random) < 0.3;
        x = (second ? 1920 : 0) + unit(random) * (second ? 2560 : 1920);
        y = unit(random) * (second ? 1440 : 1080);
      } else {
        x = std::clamp(x + step(random), second ? 1920.0 : 0.0, second ? 4479.0 : 1919.0);
        y = std::clamp(y + step(random), 0.0, second ? 1439.0 : 1079.0);
      }
      if (unit(random) < 0.003) {
        bundle =
            unit(random) < 0.02
                ? std::nullopt
                : std::optional<std::string>(apps[static_cast<std::size_t>(appChoice(random))]);
      }
      const double pick = unit(random);
      const int kind = pick < 0.88 ? 0 : pick < 0.93 ? 4 : pick < 0.96 ? 1 : pick < 0.99 ? 2 : 3;
      insert.bind(1, ts).bind(2, bundle).bind(3, bundle).bind(4, kind).bind(
          5, kind == 1 || kind == 2 ? 1 : 0);
      insert.bind(6, x).bind(7, y).bind(8, second ? 1 : 0);
      insert.bind(9, kind == 3 ? std::optional<double>(0.0) : std::nullopt);
      insert.bind(10, kind == 3 ? std::optional<double>(-1.0) : std::nullopt);
      insert.run();
      insert.reset();
    }
    transaction.commit();
  }
  {
    sql::Transaction transaction(db);
    auto insert = db.prepare(
        "INSERT INTO keystroke_events (ts, bundle_id, app_name, key_code, modifiers, char, "
        "is_word_boundary, "
        "secure_input, device_id) VALUES (?, ?, ?, ?, 0, ?, ?, 0, 'bench')");
    const double start = kEnd - 30 * kDay;
    const int total = 30 * kKeystrokesPerDay;
    std::string word;
    std::size_t letter = 0;
    for (int i = 0; i < total; ++i) {
      const double ts = start + (30 * kDay) * i / total;
      if (letter >= word.size()) {
        word = std::string(kWords[random() % std::size(kWords)]) + " ";
        letter = 0;
      }
      const std::string character(1, word[letter++]);
      const bool boundary = character == " ";
      const auto bundle = apps[static_cast<std::size_t>(appChoice(random))];
      insert.bind(1, ts).bind(2, bundle).bind(3, bundle).bind(
          4, boundary ? 49 : 4 + (character[0] % 40));
      insert.bind(5, character).bind(6, boundary ? 1 : 0);
      insert.run();
      insert.reset();
    }
    transaction.commit();
  }
  db.execute("ANALYZE");
}

struct Fixture {
  fs::path folder;
  InMemoryPreferencesStore preferences;
  std::unique_ptr<InputStatisticsQueries> queries;
};

Fixture& fixture() {
  static Fixture f;
  static std::once_flag once;
  std::call_once(once, [] {
    f.folder = fixtureFolder();
    fs::create_directories(f.folder);
    // The legacy move has nothing to do here.
    f.preferences.setBool("inputTrackingMigratedToSeparateDB_v1", true);
    const auto path = f.folder / "input-tracking.db";
    if (!fs::exists(path)) {
      std::cerr << "generating the input fixture in " << f.folder << " (once)\n";
      const auto prepared = InputDatabase::prepare(f.folder, &f.preferences);
      generate(prepared);
      const LocalCalendar calendar("UTC");
      InputAggregator(calendar).runOnce(prepared);
    }
    // A fixture made by an earlier build gets the later schema steps once,
    // as the application's first write after an update does.
    const auto started = std::chrono::steady_clock::now();
    InputDatabase::prepare(f.folder, &f.preferences);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (seconds > 0.5) std::cerr << "schema steps applied to the fixture in " << seconds << " s\n";
    f.queries = std::make_unique<InputStatisticsQueries>(InputStatisticsQueries::Dependencies{
        [] { return fixtureFolder(); }, std::make_shared<LocalCalendar>("UTC"), &f.preferences});
  });
  return f;
}

Date at(double seconds) {
  return dateFromSeconds(seconds);
}

void BM_HeatmapCardQueries7Days(benchmark::State& state) {
  const auto& q = *fixture().queries;
  const Date from = at(kEnd - 7 * kDay), to = at(kEnd);
  for (auto _ : state) {
    auto screens = std::async(std::launch::async, [&] { return q.fetchInputScreenIDs(from, to); });
    auto apps = std::async(std::launch::async, [&] { return q.fetchInputBundleIDs(from, to); });
    auto bins = std::async(std::launch::async, [&] {
      return q.fetchCursorHeatmapBins(from, to, std::nullopt, std::nullopt);
    });
    auto clicks = std::async(std::launch::async, [&] {
      return q.fetchClickLocations(from, to, std::nullopt, std::nullopt, 5000);
    });
    benchmark::DoNotOptimize(screens.get());
    benchmark::DoNotOptimize(apps.get());
    benchmark::DoNotOptimize(bins.get());
    benchmark::DoNotOptimize(clicks.get());
  }
}
BENCHMARK(BM_HeatmapCardQueries7Days)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply([](benchmark::internal::Benchmark* b) {
      if (!bench::smokeRun()) b->MinTime(2);
    });

void BM_ScreenIDs7Days(benchmark::State& state) {
  const auto& q = *fixture().queries;
  for (auto _ : state)
    benchmark::DoNotOptimize(q.fetchInputScreenIDs(at(kEnd - 7 * kDay), at(kEnd)));
}
BENCHMARK(BM_ScreenIDs7Days)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BundleIDs7Days(benchmark::State& state) {
  const auto& q = *fixture().queries;
  for (auto _ : state)
    benchmark::DoNotOptimize(q.fetchInputBundleIDs(at(kEnd - 7 * kDay), at(kEnd)));
}
BENCHMARK(BM_BundleIDs7Days)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeatmapBins7Days(benchmark::State& state) {
  const auto& q = *fixture().queries;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        q.fetchCursorHeatmapBins(at(kEnd - 7 * kDay), at(kEnd), std::nullopt, std::nullopt));
  }
}
BENCHMARK(BM_HeatmapBins7Days)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickLocations7Days(benchmark::State& state) {
  const auto& q = *fixture().queries;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        q.fetchClickLocations(at(kEnd - 7 * kDay), at(kEnd), std::nullopt, std::nullopt, 5000));
  }
}
BENCHMARK(BM_ClickLocations7Days)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TopTypedWords30Days(benchmark::State& state) {
  const auto& q = *fixture().queries;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        q.fetchTopTypedWords(at(kEnd - 30 * kDay), at(kEnd), std::nullopt, 50));
}
BENCHMARK(BM_TopTypedWords30Days)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TopKeyCodes30Days(benchmark::State& state) {
  const auto& q = *fixture().queries;
  for (auto _ : state)
    benchmark::DoNotOptimize(q.fetchTopKeyCodes(at(kEnd - 30 * kDay), at(kEnd), 50));
}
BENCHMARK(BM_TopKeyCodes30Days)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TypingIntensityHourly30Days(benchmark::State& state) {
  const auto& q = *fixture().queries;
  for (auto _ : state)
    benchmark::DoNotOptimize(q.fetchTypingIntensity(at(kEnd - 30 * kDay), at(kEnd), true));
}
BENCHMARK(BM_TypingIntensityHourly30Days)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
