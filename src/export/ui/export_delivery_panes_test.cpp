// The delivery panes of the export screen over fakes: the Destination pane
// (folder, external API form, secret, connection test), Automation (the
// schedule and the live auto-export switch) and Run (texts and results).

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTest>
#include <filesystem>

#include "base/paths.h"
#include "export/settings/loopback_http_server.h"
#include "export/ui/export_ui_test_support.h"
#include "export/ui/exports_view_model.h"

namespace kelvra {
namespace {

using testing::answer;
using testing::ExportScreenWorld;
using testing::LoopbackServer;
using testing::waitUntil;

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
  EXPECT_EQ(viewModel->destination()->folderName(), QStringLiteral("kelvra Exports"));
  EXPECT_TRUE(viewModel->destination()->folderPath().startsWith(QStringLiteral("~/")));
  EXPECT_FALSE(viewModel->destination()->hasChosenFolder());
  viewModel->destination()->setDeliveryKind(QStringLiteral("externalAPI"));
  EXPECT_FALSE(world.settingsStored());  // switching saves nothing

  const QString folder = QString::fromStdString(homeDirectory().string() + "/Reports/Exports");
  viewModel->destination()->setExportDirectory(folder);
  EXPECT_EQ(viewModel->destination()->deliveryKind(), QStringLiteral("localFolder"));
  EXPECT_EQ(viewModel->destination()->folderName(), QStringLiteral("Exports"));
  EXPECT_EQ(viewModel->destination()->folderPath(), QStringLiteral("~/Reports/Exports"));
  EXPECT_EQ(world.settings().defaultExportDirectoryPath, folder.toStdString());
  EXPECT_EQ(world.settings().deliveryDestination,
            ExportDeliveryDestination::localFolder(folder.toStdString()));
  EXPECT_EQ(world.snapshotWrites, std::vector<double>{1.0});

  viewModel->destination()->resetExportDirectory();
  EXPECT_FALSE(world.settings().defaultExportDirectoryPath);
  EXPECT_FALSE(viewModel->destination()->hasChosenFolder());
  EXPECT_EQ(world.snapshotWrites.size(), 2u);
}

// A typed folder is looked at off the main thread; a bad one leaves the
// chosen folder as it was and says why, a good one is taken like a chosen one.
TEST(ExportsViewModelDelivery, TypingAFolder) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  std::filesystem::create_directories(homeDirectory() / "Reports");

  viewModel->destination()->submitTypedFolder(QStringLiteral("~/Nowhere"));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !viewModel->destination()->folderError().isEmpty(); }, 5000));
  EXPECT_EQ(viewModel->destination()->folderError(),
            QStringLiteral("There is no folder at ~/Nowhere."));
  EXPECT_FALSE(viewModel->destination()->hasChosenFolder());
  EXPECT_FALSE(world.settingsStored());

  viewModel->destination()->submitTypedFolder(
      QStringLiteral("~/Nowhere"));  // superseded before it is looked at
  viewModel->destination()->submitTypedFolder(QStringLiteral("~/Reports"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewModel->destination()->hasChosenFolder(); }, 5000));
  QTest::qWait(50);
  EXPECT_EQ(viewModel->destination()->folderPath(), QStringLiteral("~/Reports"));
  EXPECT_TRUE(viewModel->destination()->folderError().isEmpty());
  EXPECT_EQ(world.settings().defaultExportDirectoryPath, (homeDirectory() / "Reports").string());

  viewModel->destination()->reportFolderProblem(
      QStringLiteral("No folder dialog could be opened here."));
  EXPECT_EQ(viewModel->destination()->folderError(),
            QStringLiteral("No folder dialog could be opened here."));
  viewModel->destination()->resetExportDirectory();
  EXPECT_TRUE(viewModel->destination()->folderError().isEmpty());
}

TEST(ExportsViewModelDelivery, SavingTheAPIDestinationAndItsSecret) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  viewModel->destination()->setDeliveryKind(QStringLiteral("externalAPI"));
  viewModel->destination()->setApiAuthMode(QStringLiteral("apiKeyHeader"));
  viewModel->destination()->setApiKeyHeaderName(QString());
  viewModel->destination()->saveAPIDestination();  // the endpoint is checked first
  EXPECT_EQ(viewModel->destination()->apiStatusMessage(),
            QStringLiteral("External API endpoint is invalid: missing URL"));
  viewModel->destination()->setApiEndpoint(
      QStringLiteral("  https://hooks.example.test/kelvra/exports  "));
  viewModel->destination()->saveAPIDestination();
  EXPECT_EQ(viewModel->destination()->apiStatusMessage(),
            QStringLiteral("API key header name is required."));
  EXPECT_TRUE(viewModel->destination()->apiStatusIsError());
  EXPECT_FALSE(world.settingsStored());

  viewModel->destination()->setApiKeyHeaderName(QStringLiteral("X-API-Key"));
  viewModel->destination()->setApiSecretInput(QStringLiteral("  s3cret\n"));
  viewModel->destination()->saveAPIDestination();
  ASSERT_TRUE(waitUntil([&] { return !viewModel->destination()->isSecretBusy(); }));
  EXPECT_EQ(viewModel->destination()->apiStatusMessage(), QStringLiteral("Saved"));
  EXPECT_TRUE(viewModel->destination()->apiSecretInput().isEmpty());
  EXPECT_TRUE(viewModel->destination()->apiHasSavedSecret());
  const auto id = viewModel->form().apiDestination.credentialID;
  EXPECT_EQ(world.credentials->readSecret(id), "s3cret");
  EXPECT_EQ(viewModel->destination()->apiEndpoint(),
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
  viewModel->destination()->setApiSecretInput(QStringLiteral("next"));
  world.credentials->failNextWith(5);
  viewModel->destination()->saveAPIDestination();
  ASSERT_TRUE(waitUntil([&] { return !viewModel->destination()->isSecretBusy(); }));
  EXPECT_EQ(viewModel->destination()->apiStatusMessage(),
            QStringLiteral("Could not save external API credential in the keyring (error 5)."));
  EXPECT_EQ(viewModel->destination()->apiSecretInput(), QStringLiteral("next"));
  world.preferences->failWith("Read-only file system");
  viewModel->destination()->saveAPIDestination();
  EXPECT_EQ(viewModel->destination()->apiStatusMessage(),
            QStringLiteral("Export settings could not be saved: Read-only file system"));
  EXPECT_EQ(world.credentials->readSecret(id), "s3cret");
  world.preferences->succeed();

  viewModel->destination()->clearAPISecret();
  ASSERT_TRUE(waitUntil([&] { return !viewModel->destination()->isSecretBusy(); }));
  EXPECT_EQ(viewModel->destination()->apiStatusMessage(), QStringLiteral("Secret cleared"));
  viewModel->destination()->clearAPISecret();  // nothing stored: still cleared
  ASSERT_TRUE(waitUntil([&] { return !viewModel->destination()->isSecretBusy(); }));
  EXPECT_EQ(viewModel->destination()->apiStatusMessage(), QStringLiteral("Secret cleared"));
  EXPECT_FALSE(viewModel->destination()->apiHasSavedSecret());
}

TEST(ExportsViewModelDelivery, SaveSecretOnAFreshFormKeepsItsDestination) {
  ExportScreenWorld world;
  std::string id;
  {
    auto viewModel = world.open();
    viewModel->destination()->setDeliveryKind(QStringLiteral("externalAPI"));
    viewModel->destination()->setApiAuthMode(QStringLiteral("bearerToken"));
    viewModel->destination()->setApiSecretInput(QStringLiteral("token"));
    id = viewModel->form().apiDestination.credentialID;
    viewModel->destination()->saveAPISecret();
    ASSERT_TRUE(waitUntil([&] { return !viewModel->destination()->isSecretBusy(); }));
    EXPECT_EQ(viewModel->destination()->apiStatusMessage(), QStringLiteral("Secret saved"));
  }
  auto viewModel = world.open();
  EXPECT_EQ(viewModel->form().apiDestination.credentialID, id);
  EXPECT_TRUE(viewModel->destination()->apiHasSavedSecret());
  EXPECT_EQ(viewModel->destination()->deliveryKind(),
            QStringLiteral("localFolder"));  // not made active
}

TEST(ExportsViewModelDelivery, TestConnectionThroughTheClientAndALoopbackServer) {
  ExportScreenWorld world;
  LoopbackServer server;
  storeAPIDestination(world, server.url("/hook"), ExternalAPIAuthMode::none);
  auto viewModel = world.open();
  const auto test = [&] {
    viewModel->destination()->testConnection();
    EXPECT_TRUE(viewModel->destination()->isTestingAPI());
    waitUntil([&] { return !viewModel->destination()->isTestingAPI(); });
    return viewModel->destination()->apiStatusMessage();
  };
  server.script = {answer(201)};
  EXPECT_EQ(test(), QStringLiteral("HTTP 201"));
  EXPECT_FALSE(viewModel->destination()->apiStatusIsError());
  server.script = {answer(404, "no such hook")};
  EXPECT_TRUE(test().startsWith(QStringLiteral("External API returned HTTP 404")));
  EXPECT_TRUE(viewModel->destination()->apiStatusIsError());
  server.script = {answer(503), answer(503), answer(200)};
  EXPECT_EQ(test(), QStringLiteral("HTTP 200"));

  // A disabled header with a name no request may carry does not fail.
  viewModel->destination()->addCustomHeader();
  const QString header = viewModel->destination()->customHeaders()->keyAt(0);
  viewModel->destination()->setCustomHeaderName(header, QStringLiteral("Bad Name:"));
  viewModel->destination()->setCustomHeaderValue(header, QStringLiteral("x"));
  viewModel->destination()->setCustomHeaderEnabled(header, false);
  server.script = {answer(200)};
  EXPECT_EQ(test(), QStringLiteral("HTTP 200"));
  viewModel->destination()->setCustomHeaderEnabled(header, true);
  EXPECT_TRUE(test().startsWith(QStringLiteral("External API header is invalid: ")));

  // Pasting a secret and testing stores it first.
  viewModel->destination()->setApiAuthMode(QStringLiteral("bearerToken"));
  viewModel->destination()->removeCustomHeader(header);
  viewModel->destination()->setApiSecretInput(QStringLiteral("tok"));
  server.script = {answer(200)};
  EXPECT_EQ(test(), QStringLiteral("HTTP 200"));
  EXPECT_TRUE(viewModel->destination()->apiSecretInput().isEmpty());
  EXPECT_EQ(server.seen.back().headers.at("authorization"), "Bearer tok");
}

TEST(ExportsViewModelDelivery, TestConnectionTimesOut) {
  ExportScreenWorld world;
  QTcpServer silent;  // accepts and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  storeAPIDestination(world, "http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/hook",
                      ExternalAPIAuthMode::none, 1, 0);
  auto viewModel = world.open();
  viewModel->destination()->testConnection();
  ASSERT_TRUE(waitUntil([&] { return !viewModel->destination()->isTestingAPI(); }, 30'000));
  EXPECT_TRUE(viewModel->destination()->apiStatusMessage().startsWith(
      QStringLiteral("External API request failed: ")));
}

TEST(ExportsViewModelDelivery, AValidationFailureNeverReachesTheCoordinator) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  viewModel->destination()->setDeliveryKind(QStringLiteral("externalAPI"));
  viewModel->startExport();
  EXPECT_FALSE(world.run->isExporting());
  EXPECT_TRUE(world.run->showError());
  EXPECT_EQ(world.run->errorMessage(),
            QStringLiteral("External API endpoint is invalid: missing URL"));
  EXPECT_EQ(world.run->progress().totalRows(), 0);
  EXPECT_TRUE(world.coordinator->runs().empty());
  EXPECT_TRUE(viewModel->runPane()->showResultsCard());
}

TEST(ExportsViewModelDelivery, SchedulingSavesADailyScheduleAndTurnsTheLiveExportOn) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  EXPECT_EQ(viewModel->automation()->scheduleButtonTitle(), QStringLiteral("Schedule This Export"));
  viewModel->automation()->setScheduleTime(2, 30);
  EXPECT_FALSE(world.settingsStored());  // the time alone saves nothing
  viewModel->automation()->setScheduleRangeRaw(QStringLiteral("lastWeek"));
  EXPECT_EQ(world.settings().autoSaveRelativeDateRange, RelativeDateRange::lastWeek);

  viewModel->automation()->saveSchedule();
  ASSERT_TRUE(world.scheduleStore->schedule());
  const ExportSchedule& saved = *world.scheduleStore->schedule();
  EXPECT_EQ(saved.hour, 2);
  EXPECT_EQ(saved.minute, 30);
  EXPECT_EQ(saved.relativeDateRange, RelativeDateRange::lastWeek);
  EXPECT_TRUE(saved.isEnabled);
  EXPECT_EQ(world.settings().autoSaveFormattedExportEnabled, true);
  EXPECT_TRUE(viewModel->automation()->isFormattedAutoExportEnabled());
  EXPECT_EQ(world.snapshotWrites, std::vector<double>{1.0});
  EXPECT_EQ(viewModel->automation()->scheduleButtonTitle(), QStringLiteral("Update Schedule"));
  EXPECT_EQ(viewModel->automation()->scheduleDescriptionLine(),
            QStringLiteral("Daily at 2:30 AM \u00b7 Last Week"));
  EXPECT_EQ(viewModel->automation()->lastRunText(), QStringLiteral("No runs yet"));

  // Run Now runs a switched-off schedule; its spinner follows the runner.
  viewModel->automation()->setScheduleEnabled(false);
  EXPECT_FALSE(world.scheduleStore->schedule()->isEnabled);
  viewModel->automation()->runScheduleNow();
  EXPECT_TRUE(viewModel->automation()->isRunningScheduleNow());
  ASSERT_TRUE(waitUntil([&] { return !viewModel->automation()->isRunningScheduleNow(); }));
  EXPECT_EQ(world.performer.runs.load(), 1);
  EXPECT_TRUE(viewModel->automation()->hasLastRun());
  EXPECT_TRUE(viewModel->automation()->lastRunSucceeded());

  // A failing destination leaves the schedule as it was.
  viewModel->destination()->setDeliveryKind(QStringLiteral("externalAPI"));
  viewModel->automation()->setScheduleTime(9, 0);
  viewModel->automation()->saveSchedule();
  EXPECT_EQ(world.scheduleStore->schedule()->hour, 2);
  EXPECT_TRUE(world.run->showError());

  // A schedule file that cannot be written: the notice, and the old schedule.
  viewModel->destination()->setDeliveryKind(QStringLiteral("localFolder"));
  const auto file = world.folder.path() / "data" / ExportScheduleStore::kFileName;
  std::filesystem::remove(file);
  std::filesystem::create_directories(file / "blocker");
  viewModel->automation()->saveSchedule();
  EXPECT_TRUE(
      viewModel->noticeText().startsWith(QStringLiteral("The schedule could not be saved: ")));
  EXPECT_EQ(world.scheduleStore->schedule()->hour, 2);
  viewModel->automation()->removeSchedule();
  EXPECT_TRUE(
      viewModel->noticeText().startsWith(QStringLiteral("The schedule could not be removed: ")));
  EXPECT_TRUE(viewModel->automation()->hasSchedule());
  std::filesystem::remove_all(file);
  viewModel->automation()->removeSchedule();
  EXPECT_FALSE(viewModel->automation()->hasSchedule());
}

TEST(ExportsViewModelDelivery, AutomationTextsAndTheSwitchThatSnapsBack) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  EXPECT_TRUE(
      viewModel->automation()->automationNote().contains(QStringLiteral("screen-time-auto.csv")));
  viewModel->configure()->toggleSection(QStringLiteral("trends"));
  viewModel->automation()->setLiveAutoExportEnabled(true);
  EXPECT_TRUE(viewModel->automation()->isFormattedAutoExportEnabled());
  EXPECT_TRUE(viewModel->automation()->liveAutoExportStatusLine().startsWith(
      QStringLiteral("Auto-exporting 3 sections \u00b7 Today \u00b7 ~/")));
  EXPECT_FALSE(viewModel->automation()->showRawInputWarning());
  viewModel->configure()->selectExportMode(QStringLiteral("extensive"));
  EXPECT_TRUE(viewModel->automation()->showRawInputWarning());

  world.preferences->failWith("Read-only file system");
  viewModel->automation()->setLiveAutoExportEnabled(false);
  EXPECT_TRUE(viewModel->automation()->isFormattedAutoExportEnabled());
  EXPECT_FALSE(viewModel->noticeText().isEmpty());
}

TEST(ExportsViewModelDelivery, RunPaneTextsAndShowingTheFiles) {
  ExportScreenWorld world;
  auto viewModel = world.open();
  EXPECT_EQ(viewModel->runPane()->runStatusTitle(), QStringLiteral("Ready to Export"));
  EXPECT_EQ(viewModel->runPane()->runSummary(),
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
  EXPECT_TRUE(viewModel->runPane()->showSuccessRow());
  EXPECT_EQ(viewModel->runPane()->resultsTitle(), QStringLiteral("2 Exports Complete"));
  viewModel->runPane()->showExportedFiles();
  ASSERT_EQ(world.revealer->requests.size(), 1u);
  EXPECT_EQ(world.revealer->requests[0], QStringList{QStringLiteral("/out/a.csv")});
}

}  // namespace
}  // namespace kelvra
