#include "export/ui/exports_view_model.h"

#include <QTest>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <fstream>

#include "base/paths.h"
#include "export/formatted_auto_exporter.h"
#include "export/settings/loopback_http_server.h"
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
  EXPECT_EQ(viewModel->scheduleHour(), 8);
  EXPECT_EQ(viewModel->scheduleMinute(), 0);
  EXPECT_EQ(viewModel->scheduleRange(), RelativeDateRange::today);
  EXPECT_FALSE(viewModel->isFormattedAutoExportEnabled());
  EXPECT_EQ(viewModel->exportFilenameTemplate(), QStringLiteral("kelvra-export"));
  EXPECT_EQ(viewModel->autoExportFilenameTemplate(), QStringLiteral("screen-time-auto"));
  EXPECT_EQ(viewModel->selectedDeliveryKind(), ExportDeliveryKind::localFolder);
  EXPECT_EQ(viewModel->apiDestination().apiKeyHeaderName, "X-API-Key");
  EXPECT_EQ(viewModel->apiDestination().timeoutSeconds, 30);
  EXPECT_EQ(viewModel->apiDestination().retryCount, 2);
  EXPECT_EQ(viewModel->hydratedAutomationState(), viewModel->automationFormState());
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
    EXPECT_EQ(viewModel->scheduleRange(), RelativeDateRange::lastWeek);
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
  EXPECT_EQ(viewModel->scheduleHour(), 2);
  EXPECT_EQ(viewModel->scheduleMinute(), 30);
  EXPECT_EQ(viewModel->scheduleRange(), RelativeDateRange::thisMonth);
  EXPECT_EQ(world.settings().autoSaveExportFormat, ExportFormat::yaml);  // hydration saved nothing
}

TEST(ExportsViewModel, FormAndSectionEditsSaveTheAutomationSettings) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  viewModel->toggleFormat(QStringLiteral("json"));  // an additional format only
  EXPECT_FALSE(world.settingsStored());
  viewModel->toggleFormat(QStringLiteral("csv"));  // JSON becomes the primary format
  ASSERT_TRUE(world.settingsStored());
  EXPECT_EQ(world.settings().autoSaveExportFormat, ExportFormat::json);
  EXPECT_EQ(world.settings().autoSaveFilenameTemplate, "screen-time-auto");
  EXPECT_EQ(world.settings().autoSaveFormattedExportEnabled, false);
  EXPECT_TRUE(world.snapshotWrites.empty());

  // With the live auto-export on, each save asks for a write after 1 s.
  viewModel->persistAutomationSettings(true, false, true);
  viewModel->toggleSection(QStringLiteral("heatmap"));
  EXPECT_EQ(world.settings().autoSaveExportSections->sections.back(), ExportSection::heatmap);
  EXPECT_EQ(world.snapshotWrites, (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(viewModel->mode(), ExportMode::custom);

  viewModel->selectExportMode(QStringLiteral("extensive"));
  EXPECT_EQ(viewModel->sectionCount(), 18);
  viewModel->selectExportMode(QStringLiteral("custom"));
  EXPECT_EQ(viewModel->sectionCount(), 18);
  EXPECT_EQ(viewModel->mode(), ExportMode::custom);
}

TEST(ExportsViewModel, FailedSettingsWritesShowInTheNoticeAndKeepTheForm) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  world.preferences->failWith("No space left on device");
  viewModel->toggleSection(QStringLiteral("summary"));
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
  viewModel->commitAutoExportFilenameTemplate(
      QStringLiteral("screen-time-auto"));  // unchanged: nothing
  EXPECT_TRUE(world.snapshotWrites.empty());
  viewModel->commitExportFilenameTemplate(QStringLiteral("  my export  "));
  EXPECT_EQ(world.settings().exportFilenameTemplate, "my export");
  EXPECT_EQ(world.snapshotWrites, std::vector<double>{2.0});

  viewModel->commitAutoExportFilenameTemplate(QStringLiteral("daily"));
  EXPECT_EQ(world.settings().autoSaveFilenameTemplate, "daily");
  ASSERT_TRUE(waitUntil([&] {
    return world.preferences->stringListValue(FormattedAutoExporter::kWrittenFilesKey) ==
           std::vector<std::string>{};
  }));
  EXPECT_FALSE(std::filesystem::exists(folder / "screen-time-auto.csv"));
  EXPECT_TRUE(std::filesystem::exists(folder / "screen-time-auto.json"));

  // With the live auto-export off nothing is removed and no write is asked for.
  viewModel->persistAutomationSettings(true, false, false);
  world.snapshotWrites.clear();
  writeFile(folder / "daily.csv", "ours");
  world.preferences->setStringList(FormattedAutoExporter::kWrittenFilesKey,
                                   {(folder / "daily.csv").string()});
  viewModel->commitAutoExportFilenameTemplate(QStringLiteral("weekly"));
  pumpFor(50);
  EXPECT_TRUE(std::filesystem::exists(folder / "daily.csv"));
  EXPECT_TRUE(world.snapshotWrites.empty());
}

TEST(ExportsViewModel, AvailableDataLoadsBothListsAndSortsAppsByShortName) {
  ExportScreenWorld world;
  world.data->apps = {{"org.example.Zeta", 9, 1}, {"Alpha", 5, 1}, {"org.example.beta", 3, 1}};
  world.data->categories = {{"Work", 9}, {"Uncategorized", 1}};
  auto viewModel = world.open();
  EXPECT_EQ(viewModel->availableApps(),
            (QStringList{QStringLiteral("org.example.Zeta"), QStringLiteral("Alpha"),
                         QStringLiteral("org.example.beta")}));
  EXPECT_EQ(viewModel->availableCategories(),
            (QStringList{QStringLiteral("Work"), QStringLiteral("Uncategorized")}));
  const auto& rows = viewModel->appSelectionRows()->rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].key, QStringLiteral("Alpha"));
  EXPECT_EQ(rows[1].title, QStringLiteral("beta"));
  EXPECT_EQ(rows[2].title, QStringLiteral("Zeta"));
  EXPECT_EQ(world.data->queries().front().second, 500);

  // A failed load keeps the lists.
  world.data->error = "database is locked";
  world.context->environmentDidChange();
  waitUntil([&] { return world.context->pendingWork() == 0; });
  EXPECT_EQ(viewModel->availableApps().size(), 3);
}

TEST(ExportsViewModel, SelectionSheetsAndSummaries) {
  ExportScreenWorld world;
  world.data->apps = {
      {"com.a.One", 1, 1}, {"com.a.Two", 1, 1}, {"com.a.Three", 1, 1}, {"com.a.Four", 1, 1}};
  world.data->categories = {{"Work", 1}};
  auto viewModel = world.open();
  viewModel->toggleApp(QStringLiteral("com.a.Two"));
  EXPECT_EQ(viewModel->appsStatusText(), QStringLiteral("1 app selected"));
  viewModel->toggleApp(QStringLiteral("gone.app"));  // selected earlier, no longer offered; a host keeps its name
  viewModel->toggleApp(QStringLiteral("com.a.One"));
  viewModel->toggleApp(QStringLiteral("com.a.Four"));
  EXPECT_EQ(viewModel->appSelectionCountText(), QStringLiteral("4 of 4 selected"));
  EXPECT_EQ(viewModel->selectedAppsSummary(), QStringLiteral("Four, gone.app, One +1 more"));
  viewModel->selectAllApps();
  EXPECT_FALSE(viewModel->selectedApps().contains("gone.app"));
  EXPECT_EQ(viewModel->selectedAppCount(), 4);
  viewModel->clearSelectedApps();
  EXPECT_EQ(viewModel->appsStatusText(), QStringLiteral("All apps included"));

  viewModel->toggleCategory(QStringLiteral("Work"));
  viewModel->toggleCategory(QStringLiteral("Play"));
  EXPECT_EQ(viewModel->categoriesStatusText(), QStringLiteral("2 categories selected"));
  EXPECT_EQ(viewModel->selectedCategoriesSummary(), QStringLiteral("Play, Work"));
  viewModel->toggleCategory(QStringLiteral("Play"));
  EXPECT_EQ(viewModel->categoriesStatusText(), QStringLiteral("1 category selected"));
}

TEST(ExportsViewModel, PresetCardsSelectionDuplicateAndDelete) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  const auto& cards = viewModel->presetCards()->rows();
  ASSERT_EQ(cards.size(), 6u);
  EXPECT_TRUE(cards[0].selected);
  EXPECT_EQ(cards[3].symbol, QStringLiteral("sun.max"));

  viewModel->selectPreset(cards[3].key);  // Weekends Only
  EXPECT_TRUE(viewModel->showPresetSummary());
  EXPECT_EQ(viewModel->presetSummary(), QStringLiteral("Weekends"));
  viewModel->selectPreset(QString());
  EXPECT_FALSE(viewModel->showPresetSummary());

  viewModel->createNewPreset();
  ASSERT_TRUE(viewModel->editingPreset());
  auto focus = *viewModel->editingPreset();
  focus.name = "Focus";
  viewModel->savePreset(focus);
  EXPECT_FALSE(viewModel->editingPreset());
  EXPECT_EQ(viewModel->selectedPresetId().toStdString(), focus.id);
  EXPECT_FALSE(viewModel->showPresetSummary());  // filters nothing
  ASSERT_EQ(cards.size(), 7u);
  EXPECT_TRUE(cards[6].flag);  // the selected saved preset's menu

  viewModel->duplicatePreset(QString::fromStdString(focus.id));
  ASSERT_EQ(cards.size(), 8u);
  EXPECT_EQ(cards[7].title, QStringLiteral("Focus Copy"));
  EXPECT_FALSE(cards[7].flag);
  EXPECT_EQ(viewModel->selectedPresetId().toStdString(), focus.id);

  // A preset file that cannot be written shows in the notice; the list keeps the change.
  std::filesystem::remove(world.folder.path() / "data" / ExportFilterPresetStore::kFileName);
  std::filesystem::create_directories(world.folder.path() / "data" /
                                      ExportFilterPresetStore::kFileName / "x");
  viewModel->deletePreset(QString::fromStdString(focus.id));
  EXPECT_TRUE(
      viewModel->noticeText().startsWith(QStringLiteral("Filter presets could not be saved: ")));
  EXPECT_EQ(cards.size(), 7u);
  EXPECT_TRUE(viewModel->selectedPresetId().isEmpty());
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
    viewModel->toggleSection(QString::fromStdString(rawValue(section)));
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
  viewModel->toggleFormat(QStringLiteral("json"));
  viewModel->toggleFormat(QStringLiteral("yaml"));
  viewModel->toggleApp(QStringLiteral("Mail"));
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
  viewModel->toggleFormat(QStringLiteral("json"));
  viewModel->startPreview();
  EXPECT_TRUE(viewModel->showPreview());
  EXPECT_TRUE(viewModel->isLoadingPreview());
  EXPECT_FALSE(viewModel->canPreview());
  ASSERT_TRUE(waitUntil([&] { return !viewModel->isLoadingPreview(); }));
  ASSERT_TRUE(viewModel->exportPreview());
  const QVariantList files = viewModel->previewFiles();
  ASSERT_EQ(files.size(), 2);
  const QVariantMap csv = files[0].toMap();
  EXPECT_TRUE(csv.value(QStringLiteral("isTruncated")).toBool());
  EXPECT_TRUE(csv.value(QStringLiteral("truncationNote"))
                  .toString()
                  .startsWith(QStringLiteral("Preview is showing the start and end of a ")));
  EXPECT_LE(csv.value(QStringLiteral("content")).toString().toUtf8().size(), 66'000);
  EXPECT_TRUE(viewModel->previewSummaryLine().startsWith(
      QStringLiteral("2 files \u2022 4 sections \u2022 ")));
  EXPECT_EQ(viewModel->previewSubtitle(),
            QStringLiteral("Expected CSV, JSON output for the current export settings."));

  const QString a = csv.value(QStringLiteral("id")).toString();
  const QString b = files[1].toMap().value(QStringLiteral("id")).toString();
  viewModel->copyPreviewFile(a);
  EXPECT_EQ(world.clipboard->text(), csv.value(QStringLiteral("content")).toString());
  pumpFor(700);
  viewModel->copyPreviewFile(b);
  pumpFor(900);  // A's timer has run out
  EXPECT_EQ(viewModel->copiedPreviewFileID(), b);
  ASSERT_TRUE(waitUntil([&] { return viewModel->copiedPreviewFileID().isEmpty(); }));
}

TEST(ExportsViewModel, ANewerPreviewWinsAndDoneCancelsABuild) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  world.coordinator->buildGate = std::make_shared<Gate>();
  viewModel->startPreview();
  ASSERT_TRUE(waitUntil([&] { return world.coordinator->builds.load() == 1; }));
  viewModel->toggleFormat(QStringLiteral("json"));
  viewModel->buildPreview();  // supersedes the first
  world.coordinator->buildGate->open();
  ASSERT_TRUE(waitUntil([&] { return !viewModel->isLoadingPreview(); }));
  ASSERT_TRUE(viewModel->exportPreview());
  EXPECT_EQ(viewModel->exportPreview()->files.size(), 2u);

  world.coordinator->buildGate = std::make_shared<Gate>();
  viewModel->buildPreview();
  ASSERT_TRUE(waitUntil([&] { return world.coordinator->builds.load() == 3; }));
  viewModel->setShowPreview(false);  // Done
  EXPECT_FALSE(viewModel->isLoadingPreview());
  world.coordinator->buildGate->open();
  waitUntil([&] { return world.context->pendingWork() == 0; });
  EXPECT_FALSE(viewModel->exportPreview());
  EXPECT_FALSE(viewModel->hasPreviewError());

  world.coordinator->buildGate.reset();
  world.coordinator->buildError = "The data could not be read.";
  viewModel->startPreview();
  ASSERT_TRUE(waitUntil([&] { return !viewModel->isLoadingPreview(); }));
  EXPECT_EQ(viewModel->previewErrorMessage(), QStringLiteral("The data could not be read."));
}

TEST(ExportsViewModel, EverySymbolItHandsOutIsInTheSet) {
  EXPECT_TRUE(kit::SymbolIcon::missingSymbols(ExportsViewModel::symbolNames()).isEmpty())
      << kit::SymbolIcon::missingSymbols(ExportsViewModel::symbolNames())
             .join(QStringLiteral(", "))
             .toStdString();
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

using testing::answer;
using testing::LoopbackServer;

// Settings with an external API destination that may talk plain http to the
// loopback test server.
void storeAPIDestination(ExportScreenWorld& world, const std::string& endpoint,
                         ExternalAPIAuthMode auth, double timeout = 5, int retries = 2) {
  auto destination = ExternalAPIExportDestination::makeNew();
  destination.endpointURLString = endpoint;
  destination.allowInsecureHTTP = true;
  destination.authMode = auth;
  destination.timeoutSeconds = timeout;
  destination.retryCount = retries;
  ExportSettings settings;
  settings.deliveryDestination = ExportDeliveryDestination::externalAPI(destination);
  settings.externalAPIDestination = destination;
  ASSERT_TRUE(settings.save(*world.preferences));
}

TEST(ExportsViewModelDelivery, ChoosingAndResettingTheFolder) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  EXPECT_EQ(viewModel->folderName(), QStringLiteral("kelvra Exports"));
  EXPECT_TRUE(viewModel->folderPath().startsWith(QStringLiteral("~/")));
  EXPECT_FALSE(viewModel->hasChosenFolder());
  viewModel->setDeliveryKind(QStringLiteral("externalAPI"));
  EXPECT_FALSE(world.settingsStored());  // switching saves nothing

  const QString folder = QString::fromStdString(homeDirectory().string() + "/Reports/Exports");
  viewModel->setExportDirectory(folder);
  EXPECT_EQ(viewModel->deliveryKind(), QStringLiteral("localFolder"));
  EXPECT_EQ(viewModel->folderName(), QStringLiteral("Exports"));
  EXPECT_EQ(viewModel->folderPath(), QStringLiteral("~/Reports/Exports"));
  EXPECT_EQ(world.settings().defaultExportDirectoryPath, folder.toStdString());
  EXPECT_EQ(world.settings().deliveryDestination,
            ExportDeliveryDestination::localFolder(folder.toStdString()));
  EXPECT_EQ(world.snapshotWrites, std::vector<double>{1.0});

  viewModel->resetExportDirectory();
  EXPECT_FALSE(world.settings().defaultExportDirectoryPath);
  EXPECT_FALSE(viewModel->hasChosenFolder());
  EXPECT_EQ(world.snapshotWrites.size(), 2u);
}

// A typed folder is looked at off the main thread; a bad one leaves the
// chosen folder as it was and says why, a good one is taken like a chosen one.
TEST(ExportsViewModelDelivery, TypingAFolder) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  std::filesystem::create_directories(homeDirectory() / "Reports");

  viewModel->submitTypedFolder(QStringLiteral("~/Nowhere"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !viewModel->folderError().isEmpty(); }, 5000));
  EXPECT_EQ(viewModel->folderError(), QStringLiteral("There is no folder at ~/Nowhere."));
  EXPECT_FALSE(viewModel->hasChosenFolder());
  EXPECT_FALSE(world.settingsStored());

  viewModel->submitTypedFolder(QStringLiteral("~/Nowhere"));  // superseded before it is looked at
  viewModel->submitTypedFolder(QStringLiteral("~/Reports"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewModel->hasChosenFolder(); }, 5000));
  QTest::qWait(50);
  EXPECT_EQ(viewModel->folderPath(), QStringLiteral("~/Reports"));
  EXPECT_TRUE(viewModel->folderError().isEmpty());
  EXPECT_EQ(world.settings().defaultExportDirectoryPath, (homeDirectory() / "Reports").string());

  viewModel->reportFolderProblem(QStringLiteral("No folder dialog could be opened here."));
  EXPECT_EQ(viewModel->folderError(), QStringLiteral("No folder dialog could be opened here."));
  viewModel->resetExportDirectory();
  EXPECT_TRUE(viewModel->folderError().isEmpty());
}

TEST(ExportsViewModelDelivery, SavingTheAPIDestinationAndItsSecret) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  viewModel->setDeliveryKind(QStringLiteral("externalAPI"));
  viewModel->setApiAuthMode(QStringLiteral("apiKeyHeader"));
  viewModel->setApiKeyHeaderName(QString());
  viewModel->saveAPIDestination();  // the endpoint is checked first
  EXPECT_EQ(viewModel->apiStatusMessage(),
            QStringLiteral("External API endpoint is invalid: missing URL"));
  viewModel->setApiEndpoint(QStringLiteral("  https://hooks.example.test/kelvra/exports  "));
  viewModel->saveAPIDestination();
  EXPECT_EQ(viewModel->apiStatusMessage(), QStringLiteral("API key header name is required."));
  EXPECT_TRUE(viewModel->apiStatusIsError());
  EXPECT_FALSE(world.settingsStored());

  viewModel->setApiKeyHeaderName(QStringLiteral("X-API-Key"));
  viewModel->setApiSecretInput(QStringLiteral("  s3cret\n"));
  viewModel->saveAPIDestination();
  ASSERT_TRUE(waitUntil([&] { return !viewModel->isSecretBusy(); }));
  EXPECT_EQ(viewModel->apiStatusMessage(), QStringLiteral("Saved"));
  EXPECT_TRUE(viewModel->apiSecretInput().isEmpty());
  EXPECT_TRUE(viewModel->apiHasSavedSecret());
  const auto id = viewModel->apiDestination().credentialID;
  EXPECT_EQ(world.credentials->readSecret(id), "s3cret");
  EXPECT_EQ(viewModel->apiEndpoint(),
            QStringLiteral("  https://hooks.example.test/kelvra/exports  "));
  ASSERT_TRUE(world.settings().externalAPIDestination);
  EXPECT_EQ(world.settings().externalAPIDestination->endpointURLString,
            "https://hooks.example.test/kelvra/exports");
  const auto bytes = world.preferences->dataValue(ExportSettings::kPreferencesKey);
  ASSERT_TRUE(bytes);
  const std::string stored(bytes->begin(), bytes->end());
  EXPECT_EQ(stored.find("s3cret"), std::string::npos);

  // A keyring that fails keeps the pasted text; a settings write that fails
  // stores no secret and never reads "Saved".
  viewModel->setApiSecretInput(QStringLiteral("next"));
  world.credentials->failNextWith(5);
  viewModel->saveAPIDestination();
  ASSERT_TRUE(waitUntil([&] { return !viewModel->isSecretBusy(); }));
  EXPECT_EQ(viewModel->apiStatusMessage(),
            QStringLiteral("Could not save external API credential in the keyring (error 5)."));
  EXPECT_EQ(viewModel->apiSecretInput(), QStringLiteral("next"));
  world.preferences->failWith("Read-only file system");
  viewModel->saveAPIDestination();
  EXPECT_EQ(viewModel->apiStatusMessage(),
            QStringLiteral("Export settings could not be saved: Read-only file system"));
  EXPECT_EQ(world.credentials->readSecret(id), "s3cret");
  world.preferences->succeed();

  viewModel->clearAPISecret();
  ASSERT_TRUE(waitUntil([&] { return !viewModel->isSecretBusy(); }));
  EXPECT_EQ(viewModel->apiStatusMessage(), QStringLiteral("Secret cleared"));
  viewModel->clearAPISecret();  // nothing stored: still cleared
  ASSERT_TRUE(waitUntil([&] { return !viewModel->isSecretBusy(); }));
  EXPECT_EQ(viewModel->apiStatusMessage(), QStringLiteral("Secret cleared"));
  EXPECT_FALSE(viewModel->apiHasSavedSecret());
}

TEST(ExportsViewModelDelivery, SaveSecretOnAFreshFormKeepsItsDestination) {
  ExportScreenWorld world;
  std::string id;
  {
    auto viewModel = world.open();
    viewModel->setDeliveryKind(QStringLiteral("externalAPI"));
    viewModel->setApiAuthMode(QStringLiteral("bearerToken"));
    viewModel->setApiSecretInput(QStringLiteral("token"));
    id = viewModel->apiDestination().credentialID;
    viewModel->saveAPISecret();
    ASSERT_TRUE(waitUntil([&] { return !viewModel->isSecretBusy(); }));
    EXPECT_EQ(viewModel->apiStatusMessage(), QStringLiteral("Secret saved"));
  }
  auto viewModel = world.open();
  EXPECT_EQ(viewModel->apiDestination().credentialID, id);
  EXPECT_TRUE(viewModel->apiHasSavedSecret());
  EXPECT_EQ(viewModel->deliveryKind(), QStringLiteral("localFolder"));  // not made active
}

TEST(ExportsViewModelDelivery, TestConnectionThroughTheClientAndALoopbackServer) {
  ExportScreenWorld world;
  LoopbackServer server;
  storeAPIDestination(world, server.url("/hook"), ExternalAPIAuthMode::none);
  auto viewModel = world.open();
  const auto test = [&] {
    viewModel->testConnection();
    EXPECT_TRUE(viewModel->isTestingAPI());
    waitUntil([&] { return !viewModel->isTestingAPI(); });
    return viewModel->apiStatusMessage();
  };
  server.script = {answer(201)};
  EXPECT_EQ(test(), QStringLiteral("HTTP 201"));
  EXPECT_FALSE(viewModel->apiStatusIsError());
  server.script = {answer(404, "no such hook")};
  EXPECT_TRUE(test().startsWith(QStringLiteral("External API returned HTTP 404")));
  EXPECT_TRUE(viewModel->apiStatusIsError());
  server.script = {answer(503), answer(503), answer(200)};
  EXPECT_EQ(test(), QStringLiteral("HTTP 200"));

  // A disabled header with a name no request may carry does not fail.
  viewModel->addCustomHeader();
  const QString header = viewModel->customHeaders()->keyAt(0);
  viewModel->setCustomHeaderName(header, QStringLiteral("Bad Name:"));
  viewModel->setCustomHeaderValue(header, QStringLiteral("x"));
  viewModel->setCustomHeaderEnabled(header, false);
  server.script = {answer(200)};
  EXPECT_EQ(test(), QStringLiteral("HTTP 200"));
  viewModel->setCustomHeaderEnabled(header, true);
  EXPECT_TRUE(test().startsWith(QStringLiteral("External API header is invalid: ")));

  // Pasting a secret and testing stores it first.
  viewModel->setApiAuthMode(QStringLiteral("bearerToken"));
  viewModel->removeCustomHeader(header);
  viewModel->setApiSecretInput(QStringLiteral("tok"));
  server.script = {answer(200)};
  EXPECT_EQ(test(), QStringLiteral("HTTP 200"));
  EXPECT_TRUE(viewModel->apiSecretInput().isEmpty());
  EXPECT_EQ(server.seen.back().headers.at("authorization"), "Bearer tok");
}

TEST(ExportsViewModelDelivery, TestConnectionTimesOut) {
  ExportScreenWorld world;
  QTcpServer silent;  // accepts and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  storeAPIDestination(world, "http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/hook",
                      ExternalAPIAuthMode::none, 1, 0);
  auto viewModel = world.open();
  viewModel->testConnection();
  ASSERT_TRUE(waitUntil([&] { return !viewModel->isTestingAPI(); }, 30'000));
  EXPECT_TRUE(
      viewModel->apiStatusMessage().startsWith(QStringLiteral("External API request failed: ")));
}

TEST(ExportsViewModelDelivery, AValidationFailureNeverReachesTheCoordinator) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  viewModel->setDeliveryKind(QStringLiteral("externalAPI"));
  viewModel->startExport();
  EXPECT_FALSE(world.run->isExporting());
  EXPECT_TRUE(world.run->showError());
  EXPECT_EQ(world.run->errorMessage(),
            QStringLiteral("External API endpoint is invalid: missing URL"));
  EXPECT_EQ(world.run->progress().totalRows(), 0);
  EXPECT_TRUE(world.coordinator->runs().empty());
  EXPECT_TRUE(viewModel->showResultsCard());
}

TEST(ExportsViewModelDelivery, SchedulingSavesADailyScheduleAndTurnsTheLiveExportOn) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  EXPECT_EQ(viewModel->scheduleButtonTitle(), QStringLiteral("Schedule This Export"));
  viewModel->setScheduleTime(2, 30);
  EXPECT_FALSE(world.settingsStored());  // the time alone saves nothing
  viewModel->setScheduleRangeRaw(QStringLiteral("lastWeek"));
  EXPECT_EQ(world.settings().autoSaveRelativeDateRange, RelativeDateRange::lastWeek);

  viewModel->saveSchedule();
  ASSERT_TRUE(world.scheduleStore->schedule());
  const ExportSchedule& saved = *world.scheduleStore->schedule();
  EXPECT_EQ(saved.hour, 2);
  EXPECT_EQ(saved.minute, 30);
  EXPECT_EQ(saved.relativeDateRange, RelativeDateRange::lastWeek);
  EXPECT_TRUE(saved.isEnabled);
  EXPECT_EQ(world.settings().autoSaveFormattedExportEnabled, true);
  EXPECT_TRUE(viewModel->isFormattedAutoExportEnabled());
  EXPECT_EQ(world.snapshotWrites, std::vector<double>{1.0});
  EXPECT_EQ(viewModel->scheduleButtonTitle(), QStringLiteral("Update Schedule"));
  EXPECT_EQ(viewModel->scheduleDescriptionLine(),
            QStringLiteral("Daily at 2:30 AM \u00b7 Last Week"));
  EXPECT_EQ(viewModel->lastRunText(), QStringLiteral("No runs yet"));

  // Run Now runs a switched-off schedule; its spinner follows the runner.
  viewModel->setScheduleEnabled(false);
  EXPECT_FALSE(world.scheduleStore->schedule()->isEnabled);
  viewModel->runScheduleNow();
  EXPECT_TRUE(viewModel->isRunningScheduleNow());
  ASSERT_TRUE(waitUntil([&] { return !viewModel->isRunningScheduleNow(); }));
  EXPECT_EQ(world.performer.runs.load(), 1);
  EXPECT_TRUE(viewModel->hasLastRun());
  EXPECT_TRUE(viewModel->lastRunSucceeded());

  // A failing destination leaves the schedule as it was.
  viewModel->setDeliveryKind(QStringLiteral("externalAPI"));
  viewModel->setScheduleTime(9, 0);
  viewModel->saveSchedule();
  EXPECT_EQ(world.scheduleStore->schedule()->hour, 2);
  EXPECT_TRUE(world.run->showError());

  // A schedule file that cannot be written: the notice, and the old schedule.
  viewModel->setDeliveryKind(QStringLiteral("localFolder"));
  const auto file = world.folder.path() / "data" / ExportScheduleStore::kFileName;
  std::filesystem::remove(file);
  std::filesystem::create_directories(file / "blocker");
  viewModel->saveSchedule();
  EXPECT_TRUE(
      viewModel->noticeText().startsWith(QStringLiteral("The schedule could not be saved: ")));
  EXPECT_EQ(world.scheduleStore->schedule()->hour, 2);
  viewModel->removeSchedule();
  EXPECT_TRUE(
      viewModel->noticeText().startsWith(QStringLiteral("The schedule could not be removed: ")));
  EXPECT_TRUE(viewModel->hasSchedule());
  std::filesystem::remove_all(file);
  viewModel->removeSchedule();
  EXPECT_FALSE(viewModel->hasSchedule());
}

TEST(ExportsViewModelDelivery, AutomationTextsAndTheSwitchThatSnapsBack) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  EXPECT_TRUE(viewModel->automationNote().contains(QStringLiteral("screen-time-auto.csv")));
  viewModel->toggleSection(QStringLiteral("trends"));
  viewModel->setLiveAutoExportEnabled(true);
  EXPECT_TRUE(viewModel->isFormattedAutoExportEnabled());
  EXPECT_TRUE(viewModel->liveAutoExportStatusLine().startsWith(
      QStringLiteral("Auto-exporting 3 sections \u00b7 Today \u00b7 ~/")));
  EXPECT_FALSE(viewModel->showRawInputWarning());
  viewModel->selectExportMode(QStringLiteral("extensive"));
  EXPECT_TRUE(viewModel->showRawInputWarning());

  world.preferences->failWith("Read-only file system");
  viewModel->setLiveAutoExportEnabled(false);
  EXPECT_TRUE(viewModel->isFormattedAutoExportEnabled());
  EXPECT_FALSE(viewModel->noticeText().isEmpty());
}

TEST(ExportsViewModelDelivery, RunPaneTextsAndShowingTheFiles) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  EXPECT_EQ(viewModel->runStatusTitle(), QStringLiteral("Ready to Export"));
  EXPECT_EQ(viewModel->runSummary(),
            QStringLiteral("Exports 4 data sections as 1 file format for the selected date range"));
  ExportDeliveryResult local;
  local.filename = "a.csv";
  local.localURL = "/out/a.csv";
  ExportDeliveryResult api;
  api.kind = ExportDeliveryKind::externalAPI;
  api.filename = "a.json";
  world.coordinator->results = {local, api};
  viewModel->startExport();
  ASSERT_TRUE(waitUntil([&] { return !world.run->isExporting(); }));
  EXPECT_TRUE(viewModel->showSuccessRow());
  EXPECT_EQ(viewModel->resultsTitle(), QStringLiteral("2 Exports Complete"));
  viewModel->showExportedFiles();
  ASSERT_EQ(world.revealer->requests.size(), 1u);
  EXPECT_EQ(world.revealer->requests[0], QStringList{QStringLiteral("/out/a.csv")});
}

}  // namespace
}  // namespace kelvra
