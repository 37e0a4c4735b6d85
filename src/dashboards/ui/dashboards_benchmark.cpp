// What the dashboards do with a period's data outside the query: turning a
// composite into the screens' texts and series on the worker, and switching
// the reports' table between groupings on the main thread.

#include <benchmark/benchmark.h>

#include "dashboards/ui/kelvra_details_view_model.h"
#include "dashboards/ui/overview_content.h"
#include "dashboards/ui/ranked_table_model.h"
#include "dashboards/ui/report_content.h"

namespace {

using namespace kelvra;

constexpr double kFirstDay = 1'735'689'600;  // 2025-01-01

std::vector<AppUsageSummary> apps(int count) {
  std::vector<AppUsageSummary> list;
  for (int i = 0; i < count; ++i)
    list.push_back({"org.example.App" + std::to_string(i), 36000.0 / (i + 1), 40 + i});
  return list;
}

DashboardCompositeData yearComposite() {
  DashboardCompositeData data;
  data.topApps = apps(30);
  for (int day = 0; day < 365; ++day)
    data.sparklinePoints.push_back({dateFromSeconds(kFirstDay + 86'400.0 * day), 20000});
  for (int weekday = 0; weekday < 7; ++weekday) {
    for (int hour = 0; hour < 24; ++hour)
      data.heatmapCells.push_back({weekday, hour, 3600.0 * hour});
  }
  data.periodSummary.totalSeconds = 365 * 20000.0;
  data.longestSession = LongestSession{"org.example.App0", 7200, {}};
  return data;
}

ReportScreenData yearReport() {
  ReportScreenData data;
  data.topApps = apps(50);
  for (int i = 0; i < 20; ++i)
    data.topCategories.push_back({"Category " + std::to_string(i), 1000.0 * (20 - i)});
  for (int day = 0; day < 365; ++day)
    data.trendPoints.push_back({"", dateFromSeconds(kFirstDay + 86'400.0 * day), 20000});
  for (int weekday = 0; weekday < 7; ++weekday)
    data.weekdayAverages.push_back({weekday, 18000, "a"});
  data.periodSummary.totalSeconds = 365 * 20000.0;
  return data;
}

void BM_OverviewContentYear(benchmark::State& state) {
  const DashboardCompositeData data = yearComposite();
  for (auto _ : state) benchmark::DoNotOptimize(makeOverviewContent(data, TimeGranularity::year));
}
BENCHMARK(BM_OverviewContentYear);

void BM_ReportContentYear(benchmark::State& state) {
  const ReportScreenData data = yearReport();
  for (auto _ : state) benchmark::DoNotOptimize(makeReportContent(data));
}
BENCHMARK(BM_ReportContentYear);

// By App (50 rows) to By Day (365 rows) and back: the model's part of a switch.
void BM_ReportsTableGroupingSwitchYear(benchmark::State& state) {
  const ReportContent content = makeReportContent(yearReport());
  RankedTableModel table;
  for (auto _ : state) {
    table.setRows(content.dayRows);
    table.setRows(content.appRows);
  }
}
BENCHMARK(BM_ReportsTableGroupingSwitchYear);

void BM_DetailsContent2000Sessions(benchmark::State& state) {
  DetailsScreenData data;
  for (int i = 0; i < 2000; ++i) {
    RawSession session;
    session.appName = "org.example.App" + std::to_string(i % 30);
    session.startTime = dateFromSeconds(kFirstDay + 300.0 * i);
    session.endTime = dateFromSeconds(kFirstDay + 300.0 * i + 240);
    session.durationSeconds = 240;
    data.sessions.push_back(session);
  }
  data.totalSessionCount = 2000;
  data.appFilterOptions = apps(30);
  for (auto _ : state) benchmark::DoNotOptimize(makeDetailsContent(data));
}
BENCHMARK(BM_DetailsContent2000Sessions);

}  // namespace
