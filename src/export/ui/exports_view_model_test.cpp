#include "export/ui/exports_view_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <fstream>

#include "base/paths.h"
#include "export/formatted_auto_exporter.h"
#include "export/ui/export_automation_pane.h"
#include "export/ui/export_ui_test_support.h"
#include "ui/kit/icons/symbol_icon.h"

namespace kelvra {
namespace {

using testing::ExportScreenWorld;
using testing::Gate;
using testing::pumpFor;
using testing::waitUntil;

std::vector<ExportSection> generalList() {
  return generalSections();
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(ExportsViewModel, FirstOpeningWithoutSettingsStoresNothing) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  EXPECT_EQ(viewModel->formats(), (ExportFormatSelection{ExportFormat::csv, {}}));
  EXPECT_EQ(viewModel->sectionSelection().sections, generalList());
  EXPECT_EQ(viewModel->mode(), ExportMode::general);
  EXPECT_EQ(viewModel->automation()->scheduleHour(), 8);
  EXPECT_EQ(viewModel->automation()->scheduleMinute(), 0);
  EXPECT_EQ(viewModel->automation()->scheduleRange(), RelativeDateRange::today);
  EXPECT_FALSE(viewModel->automation()->isFormattedAutoExportEnabled());
  EXPECT_EQ(viewModel->destination()->exportFilenameTemplate(), QStringLiteral("kelvra-export"));
  EXPECT_EQ(viewModel->destination()->autoExportFilenameTemplate(),
            QStringLiteral("screen-time-auto"));
  EXPECT_EQ(viewModel->form().deliveryKind, ExportDeliveryKind::localFolder);
  EXPECT_EQ(viewModel->form().apiDestination.apiKeyHeaderName, "X-API-Key");
  EXPECT_EQ(viewModel->form().apiDestination.timeoutSeconds, 30);
  EXPECT_EQ(viewModel->form().apiDestination.retryCount, 2);
  EXPECT_EQ(viewModel->automation()->hydratedAutomationState(),
            viewModel->automation()->automationFormState());
  EXPECT_FALSE(world.settingsStored());
  EXPECT_TRUE(world.snapshotWrites.empty());
  EXPECT_EQ(viewModel->sectionCountText(), QStringLiteral("4 selected"));
  EXPECT_EQ(viewModel->exportButtonTitle(), QStringLiteral("Export CSV"));
}

TEST(ExportsViewModel, HydrationPrefersTheScheduleAndDerivesTheModeByOrder) {
  ExportScreenWorld world;
  ExportSettings settings;
  settings.autoSaveExportFormat = ExportFormat::yaml;
  settings.autoSaveExportSections = ExportSectionSelection{allExportSections()};
  settings.autoSaveRelativeDateRange = RelativeDateRange::lastWeek;
  ASSERT_TRUE(settings.save(*world.preferences));
  {
    auto viewModel = world.open();
    EXPECT_EQ(viewModel->formats().primary, ExportFormat::yaml);
    EXPECT_EQ(viewModel->mode(), ExportMode::extensive);
    EXPECT_EQ(viewModel->automation()->scheduleRange(), RelativeDateRange::lastWeek);
  }
  auto reordered = allExportSections();
  std::swap(reordered[0], reordered[1]);
  ExportSchedule schedule;
  schedule.hour = 2;
  schedule.minute = 30;
  schedule.format = ExportFormat::json;
  schedule.sections = ExportSectionSelection{reordered};
  schedule.relativeDateRange = RelativeDateRange::thisMonth;
  world.scheduleStore->setSchedule(schedule);
  auto viewModel = world.open();
  EXPECT_EQ(viewModel->formats().primary, ExportFormat::json);
  EXPECT_EQ(viewModel->mode(), ExportMode::custom);
  EXPECT_EQ(viewModel->automation()->scheduleHour(), 2);
  EXPECT_EQ(viewModel->automation()->scheduleMinute(), 30);
  EXPECT_EQ(viewModel->automation()->scheduleRange(), RelativeDateRange::thisMonth);
  EXPECT_EQ(world.settings().autoSaveExportFormat, ExportFormat::yaml);  // hydration saved nothing
}

TEST(ExportsViewModel, FormAndSectionEditsSaveTheAutomationSettings) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  viewModel->configure()->toggleFormat(QStringLiteral("json"));  // an additional format only
  EXPECT_FALSE(world.settingsStored());
  viewModel->configure()->toggleFormat(QStringLiteral("csv"));  // JSON becomes the primary format
  ASSERT_TRUE(world.settingsStored());
  EXPECT_EQ(world.settings().autoSaveExportFormat, ExportFormat::json);
  EXPECT_EQ(world.settings().autoSaveFilenameTemplate, "screen-time-auto");
  EXPECT_EQ(world.settings().autoSaveFormattedExportEnabled, false);
  EXPECT_TRUE(world.snapshotWrites.empty());

  // With the live auto-export on, each save asks for a write after 1 s.
  viewModel->automation()->persistAutomationSettings(true, false, true);
  viewModel->configure()->toggleSection(QStringLiteral("heatmap"));
  EXPECT_EQ(world.settings().autoSaveExportSections->sections.back(), ExportSection::heatmap);
  EXPECT_EQ(world.snapshotWrites, (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(viewModel->mode(), ExportMode::custom);

  viewModel->configure()->selectExportMode(QStringLiteral("extensive"));
  EXPECT_EQ(viewModel->sectionCount(), 18);
  viewModel->configure()->selectExportMode(QStringLiteral("custom"));
  EXPECT_EQ(viewModel->sectionCount(), 18);
  EXPECT_EQ(viewModel->mode(), ExportMode::custom);
}

TEST(ExportsViewModel, FailedSettingsWritesShowInTheNoticeAndKeepTheForm) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  world.preferences->failWith("No space left on device");
  viewModel->configure()->toggleSection(QStringLiteral("summary"));
  EXPECT_EQ(viewModel->noticeText(),
            QStringLiteral("Export settings could not be saved: No space left on device"));
  EXPECT_EQ(viewModel->sectionCount(), 3);
  viewModel->dismissNotice();
  EXPECT_TRUE(viewModel->noticeText().isEmpty());
}

TEST(ExportsViewModel, TemplatesCommitOnFinishAndDeleteOnlyTheAutoExportsOwnFiles) {
  ExportScreenWorld world;
  const auto folder = world.folder.path() / "exports";
  ExportSettings settings;
  settings.defaultExportDirectoryPath = folder.string();
  settings.autoSaveFormattedExportEnabled = true;
  ASSERT_TRUE(settings.save(*world.preferences));
  writeFile(folder / "screen-time-auto.csv", "ours");
  writeFile(folder / "screen-time-auto.json", "the user's");
  world.preferences->setStringList(FormattedAutoExporter::kWrittenFilesKey,
                                   {(folder / "screen-time-auto.csv").string()});

  auto viewModel = world.open();
  viewModel->destination()->commitAutoExportFilenameTemplate(
      QStringLiteral("screen-time-auto"));  // unchanged: nothing
  EXPECT_TRUE(world.snapshotWrites.empty());
  viewModel->destination()->commitExportFilenameTemplate(QStringLiteral("  my export  "));
  EXPECT_EQ(world.settings().exportFilenameTemplate, "my export");
  EXPECT_EQ(world.snapshotWrites, std::vector<double>{2.0});

  QSignalSpy automationTexts(viewModel->automation(), &ExportAutomationPane::automationChanged);
  viewModel->destination()->commitAutoExportFilenameTemplate(QStringLiteral("daily"));
  EXPECT_EQ(world.settings().autoSaveFilenameTemplate, "daily");
  EXPECT_GE(automationTexts.count(), 1);
  EXPECT_TRUE(viewModel->automation()->automationNote().contains(QStringLiteral("daily.csv")));
  ASSERT_TRUE(waitUntil([&] {
    return world.preferences->stringListValue(FormattedAutoExporter::kWrittenFilesKey) ==
           std::vector<std::string>{};
  }));
  EXPECT_FALSE(std::filesystem::exists(folder / "screen-time-auto.csv"));
  EXPECT_TRUE(std::filesystem::exists(folder / "screen-time-auto.json"));

  // With the live auto-export off nothing is removed and no write is asked for.
  viewModel->automation()->persistAutomationSettings(true, false, false);
  world.snapshotWrites.clear();
  writeFile(folder / "daily.csv", "ours");
  world.preferences->setStringList(FormattedAutoExporter::kWrittenFilesKey,
                                   {(folder / "daily.csv").string()});
  viewModel->destination()->commitAutoExportFilenameTemplate(QStringLiteral("weekly"));
  pumpFor(50);
  EXPECT_TRUE(std::filesystem::exists(folder / "daily.csv"));
  EXPECT_TRUE(world.snapshotWrites.empty());
}

TEST(ExportsViewModel, AvailableDataLoadsBothListsAndSortsAppsByShortName) {
  ExportScreenWorld world;
  world.data->apps = {{"org.example.Zeta", 9, 1}, {"Alpha", 5, 1}, {"org.example.beta", 3, 1}};
  world.data->categories = {{"Work", 9}, {"Uncategorized", 1}};
  auto viewModel = world.open();
  EXPECT_EQ(viewModel->filters()->availableApps(),
            (QStringList{QStringLiteral("org.example.Zeta"), QStringLiteral("Alpha"),
                         QStringLiteral("org.example.beta")}));
  EXPECT_EQ(viewModel->filters()->availableCategories(),
            (QStringList{QStringLiteral("Work"), QStringLiteral("Uncategorized")}));
  const auto& rows = viewModel->filters()->appSelectionRows()->rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].key, QStringLiteral("Alpha"));
  EXPECT_EQ(rows[1].title, QStringLiteral("beta"));
  EXPECT_EQ(rows[2].title, QStringLiteral("Zeta"));
  EXPECT_EQ(world.data->queries().front().second, 500);

  // A failed load keeps the lists.
  world.data->error = "database is locked";
  world.context->environmentDidChange();
  waitUntil([&] { return world.context->pendingWork() == 0; });
  EXPECT_EQ(viewModel->filters()->availableApps().size(), 3);
}

TEST(ExportsViewModel, SelectionSheetsAndSummaries) {
  ExportScreenWorld world;
  world.data->apps = {
      {"com.a.One", 1, 1}, {"com.a.Two", 1, 1}, {"com.a.Three", 1, 1}, {"com.a.Four", 1, 1}};
  world.data->categories = {{"Work", 1}};
  auto viewModel = world.open();
  viewModel->filters()->toggleApp(QStringLiteral("com.a.Two"));
  EXPECT_EQ(viewModel->filters()->appsStatusText(), QStringLiteral("1 app selected"));
  viewModel->filters()->toggleApp(
      QStringLiteral("gone.app"));  // selected earlier, no longer offered; a host keeps its name
  viewModel->filters()->toggleApp(QStringLiteral("com.a.One"));
  viewModel->filters()->toggleApp(QStringLiteral("com.a.Four"));
  EXPECT_EQ(viewModel->filters()->appSelectionCountText(), QStringLiteral("4 of 4 selected"));
  EXPECT_EQ(viewModel->filters()->selectedAppsSummary(),
            QStringLiteral("Four, gone.app, One +1 more"));
  viewModel->filters()->selectAllApps();
  EXPECT_FALSE(viewModel->form().selectedApps.contains("gone.app"));
  EXPECT_EQ(viewModel->filters()->selectedAppCount(), 4);
  viewModel->filters()->clearSelectedApps();
  EXPECT_EQ(viewModel->filters()->appsStatusText(), QStringLiteral("All apps included"));

  viewModel->filters()->toggleCategory(QStringLiteral("Work"));
  viewModel->filters()->toggleCategory(QStringLiteral("Play"));
  EXPECT_EQ(viewModel->filters()->categoriesStatusText(), QStringLiteral("2 categories selected"));
  EXPECT_EQ(viewModel->filters()->selectedCategoriesSummary(), QStringLiteral("Play, Work"));
  viewModel->filters()->toggleCategory(QStringLiteral("Play"));
  EXPECT_EQ(viewModel->filters()->categoriesStatusText(), QStringLiteral("1 category selected"));
}

TEST(ExportsViewModel, PresetCardsSelectionDuplicateAndDelete) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  const auto& cards = viewModel->filters()->presetCards()->rows();
  ASSERT_EQ(cards.size(), 6u);
  EXPECT_TRUE(cards[0].selected);
  EXPECT_EQ(cards[3].symbol, QStringLiteral("sun.max"));

  viewModel->filters()->selectPreset(cards[3].key);  // Weekends Only
  EXPECT_TRUE(viewModel->filters()->showPresetSummary());
  EXPECT_EQ(viewModel->filters()->presetSummary(), QStringLiteral("Weekends"));
  viewModel->filters()->selectPreset(QString());
  EXPECT_FALSE(viewModel->filters()->showPresetSummary());

  viewModel->filters()->createNewPreset();
  ASSERT_TRUE(viewModel->filters()->editingPreset());
  auto focus = *viewModel->filters()->editingPreset();
  focus.name = "Focus";
  viewModel->filters()->savePreset(focus);
  EXPECT_FALSE(viewModel->filters()->editingPreset());
  EXPECT_EQ(viewModel->filters()->selectedPresetId().toStdString(), focus.id);
  EXPECT_FALSE(viewModel->filters()->showPresetSummary());  // filters nothing
  ASSERT_EQ(cards.size(), 7u);
  EXPECT_TRUE(cards[6].flag);  // the selected saved preset's menu

  viewModel->filters()->duplicatePreset(QString::fromStdString(focus.id));
  ASSERT_EQ(cards.size(), 8u);
  EXPECT_EQ(cards[7].title, QStringLiteral("Focus Copy"));
  EXPECT_FALSE(cards[7].flag);
  EXPECT_EQ(viewModel->filters()->selectedPresetId().toStdString(), focus.id);

  // A preset file that cannot be written shows in the notice; the list keeps the change.
  std::filesystem::remove(world.folder.path() / "data" / ExportFilterPresetStore::kFileName);
  std::filesystem::create_directories(world.folder.path() / "data" /
                                      ExportFilterPresetStore::kFileName / "x");
  viewModel->filters()->deletePreset(QString::fromStdString(focus.id));
  EXPECT_TRUE(
      viewModel->noticeText().startsWith(QStringLiteral("Filter presets could not be saved: ")));
  EXPECT_EQ(cards.size(), 7u);
  EXPECT_TRUE(viewModel->filters()->selectedPresetId().isEmpty());
  EXPECT_TRUE(cards[0].selected);
}

TEST(ExportsViewModel, PaneSearchButtonsAndRange) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  viewModel->setExportSearchText(QStringLiteral("schedule"));
  const auto& rows = viewModel->paneRows()->rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0].flag);
  EXPECT_EQ(rows[0].title, QStringLiteral("DELIVER"));
  EXPECT_EQ(rows[1].key, QStringLiteral("automation"));
  EXPECT_EQ(viewModel->selectedExportPane(), QStringLiteral("configure"));  // kept while hidden

  EXPECT_TRUE(viewModel->canPreview());
  for (const auto section : generalList())
    viewModel->configure()->toggleSection(QString::fromStdString(rawValue(section)));
  EXPECT_EQ(viewModel->sectionCount(), 0);
  EXPECT_FALSE(viewModel->canPreview());
  EXPECT_FALSE(viewModel->canExport());

  // Opening the picker copies the window's range; Reset follows it again.
  EXPECT_FALSE(viewModel->hasCustomDateRange());
  viewModel->beginDateRangeEditing();
  EXPECT_TRUE(viewModel->showDatePicker());
  EXPECT_EQ(viewModel->customStartDate(), world.filter.start());
  EXPECT_EQ(viewModel->customEndDate(), world.filter.end());
  world.filter.setRange(world.filter.start() - std::chrono::hours(48), world.filter.end());
  EXPECT_EQ(viewModel->exportSnapshotBase().startDate, *viewModel->customStartDate());
  viewModel->setRangeEndDay(QStringLiteral("2026-03-03"));
  EXPECT_EQ(viewModel->customEndDate(),
            std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} - std::chrono::seconds(1));
  EXPECT_EQ(viewModel->dateRangeSummary(), QStringLiteral("Mar 2, 2026 \u2013 Mar 3, 2026"));
  viewModel->resetDateRange();
  EXPECT_FALSE(viewModel->hasCustomDateRange());
  EXPECT_EQ(viewModel->exportSnapshotBase().startDate, world.filter.start());
  viewModel->applyQuickSelect(QStringLiteral("last7Days"));
  EXPECT_EQ(viewModel->customStartDate(), std::chrono::sys_days{std::chrono::year{2026} / 2 / 26});
  EXPECT_EQ(viewModel->customEndDate(), world.clock.now());
}

TEST(ExportsViewModel, RunReachesTheCoordinatorWithTheExportsChoices) {
  ExportScreenWorld world;
  world.data->apps = {{"Mail", 1, 1}, {"Editor", 1, 1}};
  auto viewModel = world.open();
  ExportDeliveryResult csv, json, yaml;
  csv.filename = "a.csv";
  json.filename = "a.json";
  yaml.filename = "a.yaml";
  world.coordinator->results = {csv, json, yaml};
  viewModel->configure()->toggleFormat(QStringLiteral("json"));
  viewModel->configure()->toggleFormat(QStringLiteral("yaml"));
  viewModel->filters()->toggleApp(QStringLiteral("Mail"));
  viewModel->startExport();
  EXPECT_EQ(viewModel->selectedExportPane(), QStringLiteral("run"));
  EXPECT_TRUE(world.run->isExporting());
  EXPECT_FALSE(viewModel->canExport());
  ASSERT_TRUE(waitUntil([&] { return !world.run->isExporting(); }));
  EXPECT_TRUE(world.run->showSuccess());
  EXPECT_EQ(world.run->lastDeliveryResults(), (std::vector<ExportDeliveryResult>{csv, json, yaml}));
  EXPECT_EQ(world.run->progressStatusText(), QStringLiteral("Export complete"));

  const auto runs = world.coordinator->runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].formats,
            (std::vector<ExportFormat>{ExportFormat::csv, ExportFormat::json, ExportFormat::yaml}));
  EXPECT_EQ(runs[0].request.baseFilename, "kelvra-export");
  EXPECT_TRUE(runs[0].request.includeTimestamp);
  EXPECT_EQ(runs[0].filters.selectedApps, std::set<std::string>{"Mail"});
  EXPECT_EQ(runs[0].destination, ExportDeliveryDestination::localFolder(std::nullopt));
  EXPECT_EQ(world.settings().deliveryDestination,
            ExportDeliveryDestination::localFolder(std::nullopt));
}

TEST(ExportsViewModel, CancelledRunIsNoFailureAndOutlivesTheScreen) {
  ExportScreenWorld world;
  world.coordinator->runGate = std::make_shared<Gate>();
  {
    auto viewModel = world.open();
    viewModel->startExport();
    ASSERT_TRUE(waitUntil([&] { return world.run->progress().totalRows() == 4; }));
    EXPECT_EQ(world.run->progressStatusText(), QStringLiteral("Exporting 0 of 4..."));
    viewModel->cancelExport();
    EXPECT_TRUE(world.run->isCancelling());
  }  // the screen goes; the run does not
  world.coordinator->runGate->open();
  ASSERT_TRUE(waitUntil([&] { return !world.run->isExporting(); }));
  EXPECT_TRUE(world.run->wasCancelled());
  EXPECT_FALSE(world.run->showError());
  EXPECT_FALSE(world.run->showSuccess());
  EXPECT_EQ(world.run->progressStatusText(), QStringLiteral("Export cancelled"));

  // A failing run after it shows the failure; a new run clears it first.
  world.coordinator->runGate.reset();
  world.coordinator->runError = "The folder is full.";
  auto viewModel = world.open();
  viewModel->startExport();
  ASSERT_TRUE(waitUntil([&] { return !world.run->isExporting(); }));
  EXPECT_TRUE(world.run->showError());
  EXPECT_EQ(world.run->errorMessage(), QStringLiteral("The folder is full."));
  world.coordinator->runError.clear();
  viewModel->startExport();
  EXPECT_FALSE(world.run->showError());
  EXPECT_EQ(world.run->errorMessage(), QStringLiteral("The folder is full."));
  ASSERT_TRUE(waitUntil([&] { return !world.run->isExporting(); }));
}

TEST(ExportsViewModel, PreviewShowsTheFilesAndMarksTheNewestCopy) {
  ExportScreenWorld world;
  for (int i = 0; i < 3000; ++i)
    world.data->apps.push_back({"org.example.app" + std::to_string(i), 60, 1});
  auto viewModel = world.open();
  viewModel->configure()->toggleFormat(QStringLiteral("json"));
  viewModel->startPreview();
  EXPECT_TRUE(viewModel->preview()->showPreview());
  EXPECT_TRUE(viewModel->preview()->isLoadingPreview());
  EXPECT_FALSE(viewModel->canPreview());
  ASSERT_TRUE(waitUntil([&] { return !viewModel->preview()->isLoadingPreview(); }));
  ASSERT_TRUE(viewModel->preview()->exportPreview());
  const QVariantList files = viewModel->preview()->previewFiles();
  ASSERT_EQ(files.size(), 2);
  const QVariantMap csv = files[0].toMap();
  EXPECT_TRUE(csv.value(QStringLiteral("isTruncated")).toBool());
  EXPECT_TRUE(csv.value(QStringLiteral("truncationNote"))
                  .toString()
                  .startsWith(QStringLiteral("Preview is showing the start and end of a ")));
  EXPECT_LE(csv.value(QStringLiteral("content")).toString().toUtf8().size(), 66'000);
  EXPECT_TRUE(viewModel->preview()->previewSummaryLine().startsWith(
      QStringLiteral("2 files \u2022 4 sections \u2022 ")));
  EXPECT_EQ(viewModel->preview()->previewSubtitle(),
            QStringLiteral("Expected CSV, JSON output for the current export settings."));

  const QString a = csv.value(QStringLiteral("id")).toString();
  const QString b = files[1].toMap().value(QStringLiteral("id")).toString();
  viewModel->preview()->copyPreviewFile(a);
  EXPECT_EQ(world.clipboard->text(), csv.value(QStringLiteral("content")).toString());
  pumpFor(700);
  viewModel->preview()->copyPreviewFile(b);
  pumpFor(900);  // A's timer has run out
  EXPECT_EQ(viewModel->preview()->copiedPreviewFileID(), b);
  ASSERT_TRUE(waitUntil([&] { return viewModel->preview()->copiedPreviewFileID().isEmpty(); }));
}

TEST(ExportsViewModel, ANewerPreviewWinsAndDoneCancelsABuild) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  world.coordinator->buildGate = std::make_shared<Gate>();
  viewModel->startPreview();
  ASSERT_TRUE(waitUntil([&] { return world.coordinator->builds.load() == 1; }));
  viewModel->configure()->toggleFormat(QStringLiteral("json"));
  viewModel->preview()->buildPreview();  // supersedes the first
  world.coordinator->buildGate->open();
  ASSERT_TRUE(waitUntil([&] { return !viewModel->preview()->isLoadingPreview(); }));
  ASSERT_TRUE(viewModel->preview()->exportPreview());
  EXPECT_EQ(viewModel->preview()->exportPreview()->files.size(), 2u);

  world.coordinator->buildGate = std::make_shared<Gate>();
  viewModel->preview()->buildPreview();
  ASSERT_TRUE(waitUntil([&] { return world.coordinator->builds.load() == 3; }));
  viewModel->preview()->setShowPreview(false);  // Done
  EXPECT_FALSE(viewModel->preview()->isLoadingPreview());
  world.coordinator->buildGate->open();
  waitUntil([&] { return world.context->pendingWork() == 0; });
  EXPECT_FALSE(viewModel->preview()->exportPreview());
  EXPECT_FALSE(viewModel->preview()->hasPreviewError());

  world.coordinator->buildGate.reset();
  world.coordinator->buildError = "The data could not be read.";
  viewModel->startPreview();
  ASSERT_TRUE(waitUntil([&] { return !viewModel->preview()->isLoadingPreview(); }));
  EXPECT_EQ(viewModel->preview()->previewErrorMessage(),
            QStringLiteral("The data could not be read."));
}

TEST(ExportsViewModel, EverySymbolItHandsOutIsInTheSet) {
  EXPECT_TRUE(kit::SymbolIcon::missingSymbols(ExportsViewModel::symbolNames()).isEmpty())
      << kit::SymbolIcon::missingSymbols(ExportsViewModel::symbolNames())
             .join(QStringLiteral(", "))
             .toStdString();
}

}  // namespace
}  // namespace kelvra
