// Benchmarks of the export screen's timed paths: sorting and filtering the
// offered apps, and, on a year of usage made by scripts/generate-usage.py (or
// the database named by KELVRA_BENCH_DB), the Filters lists and a General
// preview as the screen's workers run them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <mutex>

#include "base/data_access.h"
#include "base/preference_types.h"
#include "categories/category_mapping_store.h"
#include "export/export_coordinator.h"
#include "export/kelvra_export_preview.h"
#include "export/ui/app_display_order.h"
#include "export/ui/export_filter_choice.h"
#include "export/ui/export_form.h"
#include "export/ui/preset_editor_model.h"
#include "store/history_store.h"
#include "store/sqlite_screen_time_data_service.h"
#include "tests/support/benchmark_size.h"

namespace {

namespace fs = std::filesystem;

QStringList fiveHundredApps() {
  QStringList apps;
  for (int i = 0; i < 500; ++i)
    apps.append(i % 3 == 0 ? QStringLiteral("App %1").arg(i)
                           : QStringLiteral("org.vendor%1.Tool%2").arg(i % 17).arg(i));
  return apps;
}

QString shortName(const QString& app) {
  return QString::fromStdString(
      kelvra::appDisplayName(kelvra::AppNameDisplayMode::shortName, app.toStdString(), {}, {}));
}

void BM_SortFiveHundredApps(benchmark::State& state) {
  const QStringList apps = fiveHundredApps();
  for (auto _ : state) benchmark::DoNotOptimize(kelvra::sortedByAppDisplayName(apps, shortName));
}
BENCHMARK(BM_SortFiveHundredApps)->Unit(benchmark::kMillisecond);

// Opening the preset editor's app picker: names, keys and order once.
void BM_OpenAppPicker(benchmark::State& state) {
  kelvra::PresetEditorModel editor(kelvra::blankPreset({}), fiveHundredApps(), shortName);
  for (auto _ : state) {
    editor.openAppPicker();
    benchmark::DoNotOptimize(editor.appPicker());
    editor.closeAppPicker();
  }
}
BENCHMARK(BM_OpenAppPicker)->Unit(benchmark::kMillisecond);

// One keystroke in the picker's search.
void BM_AppPickerKeystroke(benchmark::State& state) {
  kelvra::PresetEditorModel editor(kelvra::blankPreset({}), fiveHundredApps(), shortName);
  editor.openAppPicker();
  const QStringList typed{QStringLiteral("t"), QStringLiteral("to"), QStringLiteral("too"),
                          QString()};
  int n = 0;
  for (auto _ : state) editor.appPicker()->setSearchText(typed[n++ % typed.size()]);
}
BENCHMARK(BM_AppPickerKeystroke)->Unit(benchmark::kMicrosecond);

// ---- on a year of usage ----------------------------------------------------

fs::path benchFolder() { return kelvra::bench::fixtureFolder("kelvra-export-ui-bench"); }

kelvra::SQLiteScreenTimeDataService& yearService() {
  static kelvra::SQLiteScreenTimeDataService* service = [] {
    fs::path path;
    if (const char* given = std::getenv("KELVRA_BENCH_DB"); given && *given) {
      path = given;
    } else {
      fs::create_directories(benchFolder());
      path = benchFolder() / "screentime-year.db";
      if (!fs::exists(path)) {
        const std::string command = "python3 '" KELVRA_SOURCE_DIR "/scripts/generate-usage.py' '" +
                                    path.string() + "' --days " + std::to_string(kelvra::bench::sized(365, 3)) +
                                  " --sessions-per-day " + std::to_string(kelvra::bench::sized(2000, 40)) +
                                  " --end 2024-06-30 --seed 7";
        if (std::system(command.c_str()) != 0) {
          std::cerr << "generating the benchmark database failed\n";
          std::exit(1);
        }
      }
    }
    kelvra::HistoryStore::ensureScreenTimeSchema(path);
    ::setenv("SCREENTIME_CATEGORY_MAPPINGS_DB_PATH",
             (benchFolder() / "category-mappings.db").c_str(), 1);
    kelvra::SQLiteScreenTimeDataService::Dependencies deps;
    deps.categories = std::make_shared<kelvra::CategoryMappingStoreSource>();
    return new kelvra::SQLiteScreenTimeDataService(path.string(), deps);
  }();
  return *service;
}

kelvra::FilterSnapshot theYear() {
  const auto& calendar = yearService().calendar();
  kelvra::FilterSnapshot filter;
  filter.endDate = *calendar.dateFromComponents(2024, 6, 30, 23, 59, 59);
  filter.startDate = *calendar.dateFromComponents(2023, 7, 1);
  filter.granularity = kelvra::TimeGranularity::year;
  return filter;
}

// The scope the screen's workers query in.
kelvra::DataAccessScope exportScope() {
  return kelvra::DataAccessScope::screen(kelvra::NavigationDestination::exportData);
}

// The Filters pane's load: 500 apps and 100 categories at once, as the screen runs them.
void BM_FiltersListsForAYear(benchmark::State& state) {
  auto& service = yearService();
  const auto filter = theYear();
  for (auto _ : state) {
    auto categories = std::async(std::launch::async, [&] {
      return kelvra::DataAccessContext::withScope(
          exportScope(), [&] { return service.fetchTopCategories(filter, 100); });
    });
    kelvra::DataAccessContext::withScope(
        exportScope(), [&] { benchmark::DoNotOptimize(service.fetchTopApps(filter, 500)); });
    benchmark::DoNotOptimize(categories.get());
  }
}
BENCHMARK(BM_FiltersListsForAYear)->Unit(benchmark::kMillisecond)->UseRealTime();

// A General preview of the year in CSV: the combined export, then its texts.
void BM_GeneralPreviewForAYear(benchmark::State& state) {
  kelvra::ExportCoordinator::Dependencies dependencies;
  dependencies.dataService = &yearService();
  dependencies.appDisplayName = [](const std::string& name) { return name; };
  const kelvra::ExportCoordinator coordinator(std::move(dependencies));
  const kelvra::CombinedExportRequest request{kelvra::generalSections(), kelvra::ExportFormat::csv,
                                              "kelvra-export", true};
  const auto filter = theYear();
  for (auto _ : state) {
    kelvra::DataAccessContext::withScope(exportScope(), [&] {
      const auto [record, baseName] = coordinator.buildCombinedExport(request, filter, {}, nullptr);
      benchmark::DoNotOptimize(
          kelvra::makeExportPreview(record, {kelvra::ExportFormat::csv}, baseName));
    });
  }
}
BENCHMARK(BM_GeneralPreviewForAYear)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
