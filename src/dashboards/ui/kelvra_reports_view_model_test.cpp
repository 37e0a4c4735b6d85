#include "dashboards/ui/kelvra_reports_view_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "export/export_coordinator.h"
#include "store/empty_screen_time_data_service.h"
#include "tests/support/temp_dir.h"
#include "ui/screen/testing/dashboard_test_world.h"
#include "ui/screen/testing/fake_export_coordinator.h"

namespace kelvra {
namespace {

using testing::DashboardTestWorld;
using testing::HeldExportCoordinator;
using testing::startViewModel;
using testing::waitUntil;

ReportScreenData report(int apps, int days = 0) {
  ReportScreenData data;
  for (int i = 0; i < apps; ++i)
    data.topApps.push_back({"org.example.App" + std::to_string(i), 3600.0 - 60 * i, 1234});
  data.topCategories = {{"Development", 90 * 60}, {"Communication", 30 * 60}};
  for (int i = 0; i < days; ++i)
    data.trendPoints.push_back({"", dateFromSeconds(1'773'014'400 + 86'400.0 * i), 600});
  data.periodSummary.totalSeconds = 4 * 3600;
  if (apps > 0) {
    data.periodSummary.topAppName = data.topApps.front().appName;
    data.periodSummary.topAppSeconds = data.topApps.front().totalSeconds;
  }
  data.weekdayAverages = {{1, 3600, "a"}, {3, 1800, "b"}, {9, 60, "c"}};
  return data;
}

class ReportsViewModelTest : public ::testing::Test {
 protected:
  ReportsViewModelTest() { world.exporter = exporter; }
  ~ReportsViewModelTest() override { exporter->calls.releaseAll(); }

  std::shared_ptr<HeldExportCoordinator> exporter = std::make_shared<HeldExportCoordinator>();
  DashboardTestWorld world;
};

TEST_F(ReportsViewModelTest, NewestLoadWinsAndAReloadKeepsTheSections) {
  auto vm = startViewModel<KelvraReportsViewModel>(world);
  auto first = world.data->calls.next("fetchReportCore");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->limit, 50);
  EXPECT_EQ(first->app, "20");
  EXPECT_EQ(first->scope->description(), "screen:reports");
  EXPECT_TRUE(vm->showsProgress());
  world.filter.shiftDays(-7);
  first->answer(report(1));
  auto second = world.data->calls.next("fetchReportCore");
  ASSERT_TRUE(second);
  EXPECT_TRUE(vm->showsProgress());
  second->answer(report(11, 7));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  EXPECT_EQ(vm->appsTrackedText(), QStringLiteral("11"));
  EXPECT_EQ(vm->categoriesText(), QStringLiteral("2 categories"));
  EXPECT_EQ(vm->chartBars().size(), 10);  // the card counts all 11
  EXPECT_EQ(vm->topAppText(), QStringLiteral("App0"));

  world.filter.incrementRefreshToken();
  auto third = world.data->calls.next("fetchReportCore");
  EXPECT_TRUE(vm->isReloading());
  EXPECT_FALSE(vm->showsProgress());
  third->fail(std::runtime_error("locked"));
  ASSERT_TRUE(waitUntil([&] { return vm->loadError() != nullptr; }));
  world.filter.incrementRefreshToken();
  world.data->calls.next("fetchReportCore")->answer(report(2));
  ASSERT_TRUE(waitUntil([&] { return vm->loadError() == nullptr && !vm->isLoading(); }));
  EXPECT_EQ(vm->appsTrackedText(), QStringLiteral("2"));
}

TEST_F(ReportsViewModelTest, GroupingsSwitchWithoutAQuery) {
  auto vm = startViewModel<KelvraReportsViewModel>(world);
  world.data->calls.next("fetchReportCore")->answer(report(3, 5));
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  EXPECT_EQ(vm->chartTitle(), QStringLiteral("01 / App Distribution"));
  EXPECT_EQ(vm->tableRows()->count(), 3);
  const auto& app = vm->tableRows()->rows().first();
  EXPECT_EQ(app.rank, QStringLiteral("01"));
  EXPECT_EQ(app.sessionsText, QStringLiteral("1234"));
  EXPECT_EQ(app.shareText, QStringLiteral("25.0%"));  // 1 h of the period's 4 h
  // n rows, n - 1 rules: only the last row has none.
  auto* rows = vm->tableRows();
  for (int i = 0; i < rows->count(); ++i) {
    EXPECT_EQ(rows->data(rows->index(i), RankedTableModel::IsLastRole).toBool(),
              i == rows->count() - 1);
  }

  QSignalSpy chart(vm.get(), &KelvraReportsViewModel::chartChanged);
  vm->setGrouping(QStringLiteral("category"));
  EXPECT_EQ(chart.count(), 1);
  EXPECT_EQ(vm->chartTitle(), QStringLiteral("01 / Category Distribution"));
  const QList<kit::ChartBar> categories = vm->chartBars();
  ASSERT_EQ(categories.size(), 2);
  EXPECT_EQ(categories[0].key, QStringLiteral("Development"));
  EXPECT_EQ(categories[1].colorName, QStringLiteral("Communication"));
  EXPECT_EQ(vm->tableRows()->rows().at(0).shareText, QStringLiteral("75.0%"));
  EXPECT_EQ(vm->tableRows()->rows().at(1).shareText, QStringLiteral("25.0%"));

  vm->setGrouping(QStringLiteral("day"));
  EXPECT_EQ(vm->chartTitle(), QStringLiteral("01 / Daily Time"));
  const QList<kit::ChartBar> days = vm->chartBars();
  ASSERT_EQ(days.size(), 5);
  EXPECT_EQ(days.first().tooltipTitle, QStringLiteral("Mar 9, 2026"));
  EXPECT_EQ(vm->tableRows()->count(), 5);
  EXPECT_EQ(vm->tableRows()->rows().first().dateText, QStringLiteral("Mar 9, 2026"));

  vm->setExportFormat(QStringLiteral("yaml"));
  vm->setGrouping(QStringLiteral("app"));
  EXPECT_EQ(world.data->calls.count("fetchReportCore"), 1);

  // Weekday bars in weekday order; a weekday outside 0...6 has none.
  const QList<kit::ChartBar> weekdays = vm->weekdayBars();
  ASSERT_EQ(weekdays.size(), 2);
  EXPECT_EQ(weekdays[0].name, QStringLiteral("Mon"));
  EXPECT_EQ(weekdays[1].name, QStringLiteral("Wed"));
  EXPECT_EQ(weekdays[0].valueLabel, QStringLiteral("1h 0m"));
  EXPECT_EQ(weekdays[1].tooltipValue, QStringLiteral("30m"));
}

TEST_F(ReportsViewModelTest, AnEmptyRangeReadsAsZeros) {
  auto vm = startViewModel<KelvraReportsViewModel>(world);
  world.data->calls.next("fetchReportCore")->answer(ReportScreenData{});
  ASSERT_TRUE(waitUntil([&] { return !vm->isLoading(); }));
  EXPECT_EQ(vm->totalTimeText(), QStringLiteral("0m"));
  EXPECT_EQ(vm->appsTrackedText(), QStringLiteral("0"));
  EXPECT_EQ(vm->categoriesText(), QStringLiteral("0 categories"));
  EXPECT_EQ(vm->topAppText(), QStringLiteral("None"));
  EXPECT_EQ(vm->topAppDurationText(), QStringLiteral("0m"));
  EXPECT_TRUE(vm->chartBars().isEmpty());
  EXPECT_EQ(vm->chartEmptyText(), QStringLiteral("No app data available."));
  EXPECT_EQ(vm->tableRows()->count(), 0);
}

TEST_F(ReportsViewModelTest, ExportRunsOnAWorkerInTheReportsScopeAndShowsTheFile) {
  auto vm = startViewModel<KelvraReportsViewModel>(world);
  auto load = world.data->calls.next("fetchReportCore");  // still loading
  vm->setExportFormat(QStringLiteral("markdown"));
  vm->exportReport();
  EXPECT_TRUE(vm->isExporting());
  vm->exportReport();  // the button is off meanwhile
  auto call = exporter->calls.next("exportDestination");
  ASSERT_TRUE(call);
  EXPECT_NE(call->thread, std::this_thread::get_id());
  ASSERT_TRUE(call->scope);
  EXPECT_EQ(call->scope->description(), "screen:reports");
  EXPECT_EQ(call->app, "markdown/reports");
  EXPECT_EQ(call->filters.startDate, world.filter.start());

  // The export ends on its own while the load still waits.
  call->answer(std::filesystem::path("/home/ann/Downloads/kelvra Exports/report.md"));
  ASSERT_TRUE(waitUntil([&] { return !vm->isExporting(); }));
  ASSERT_EQ(world.revealer->requests.size(), 1u);
  EXPECT_EQ(world.revealer->requests[0],
            QStringList{QStringLiteral("/home/ann/Downloads/kelvra Exports/report.md")});
  EXPECT_FALSE(vm->exportFailed());
  EXPECT_EQ(exporter->calls.count("exportDestination"), 1);
  load->answer(report(1));

  // A failure shows the coordinator's text until dismissed.
  vm->exportReport();
  exporter->calls.next("exportDestination")
      ->fail(std::runtime_error("Failed to write export at /x. Disk full"));
  ASSERT_TRUE(waitUntil([&] { return !vm->isExporting(); }));
  EXPECT_TRUE(vm->exportFailed());
  EXPECT_EQ(vm->exportErrorMessage(), QStringLiteral("Failed to write export at /x. Disk full"));
  EXPECT_EQ(world.revealer->requests.size(), 1u);
  vm->dismissExportError();
  EXPECT_FALSE(vm->exportFailed());
}

TEST_F(ReportsViewModelTest, AnExportOutlivesItsScreen) {
  auto vm = startViewModel<KelvraReportsViewModel>(world);
  vm->exportReport();
  auto call = exporter->calls.next("exportDestination");
  ASSERT_TRUE(call);
  EXPECT_EQ(world.context->pendingWork(), 2);  // the load and the export
  vm.reset();
  call->answer(std::filesystem::path("/tmp/report.csv"));
  ASSERT_TRUE(waitUntil([&] { return world.revealer->requests.size() == 1; }));
  EXPECT_EQ(world.revealer->requests[0], QStringList{QStringLiteral("/tmp/report.csv")});
}

// The real coordinator writes the report in every format; the screen shows
// each written file.
TEST(ReportsExportTest, EveryFormatIsWrittenAndShown) {
  DashboardTestWorld world;
  world.data->calls.answerAutomatically("fetchReportCore",
                                        [](const testing::HeldCall&) { return report(2); });
  ::kelvra::testing::TempDir folder;
  EmptyScreenTimeDataService data;
  ExportCoordinator::Dependencies dependencies;
  dependencies.dataService = &data;
  dependencies.browsingService = world.browsing.get();
  dependencies.appDisplayName = [](const std::string&) { return std::string(); };
  dependencies.outputDirectoryOverride = folder.path();
  world.exporter = std::make_shared<ExportCoordinator>(std::move(dependencies));

  auto vm = startViewModel<KelvraReportsViewModel>(world);
  for (const QString& format : vm->formatOptions()) {
    vm->setExportFormat(format);
    const std::size_t shown = world.revealer->requests.size();
    vm->exportReport();
    ASSERT_TRUE(waitUntil([&] { return !vm->isExporting(); }));
    ASSERT_FALSE(vm->exportFailed()) << vm->exportErrorMessage().toStdString();
    ASSERT_EQ(world.revealer->requests.size(), shown + 1);
    const std::filesystem::path file = world.revealer->requests.back().first().toStdString();
    EXPECT_EQ(file.parent_path(), folder.path());
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
  }
  EXPECT_EQ(world.revealer->requests.size(), 5u);
}

}  // namespace
}  // namespace kelvra
