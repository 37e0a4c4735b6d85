#include "export/service/export_services.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "export/export_test_support.h"
#include "export/fake_export_data_service.h"
#include "export/settings/loopback_http_server.h"
#include "export/settings/test_secret_service.h"
#include "tests/support/gate.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using ::kelvra::testing::answer;
using ::kelvra::testing::LoopbackServer;
using ::kelvra::testing::sampleDate;

class ExportServicesTest : public ::testing::Test {
 protected:
  ExportServicesTest() {
    data->apps = {{"Mail", 90, 3}};
    ExportServices::Options options;
    options.dataService = data;
    options.browsingService = std::make_shared<FakeExportBrowsingService>();
    options.preferences = preferences;
    options.dataDirectory = dir / "data";
    options.clock = &clock;
    options.credentialStore = secrets;  // the real Qt Network transport stays
    services = std::make_unique<ExportServices>(std::move(options));
  }

  ::kelvra::testing::TempDir dir;
  ManualClock clock{sampleDate(2025, 3, 2, 10)};
  std::shared_ptr<FakeExportDataService> data = std::make_shared<FakeExportDataService>();
  std::shared_ptr<InMemoryPreferencesStore> preferences = std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<InMemoryExternalAPIExportCredentialStore> secrets =
      std::make_shared<InMemoryExternalAPIExportCredentialStore>();
  std::unique_ptr<ExportServices> services;
};

// Exports reach an HTTP endpoint with their credential: the whole road from
// the coordinator through the client and Qt Network to a socket.
TEST_F(ExportServicesTest, ExternalAPIRunReachesTheEndpointWithTheBearerSecret) {
  LoopbackServer server;
  server.script = {answer(201, "stored\n", "X-Request-Id: r-1\r\n"), answer(202), answer(200)};
  auto destination = ExternalAPIExportDestination::makeNew();
  destination.endpointURLString = server.url("/ingest");
  destination.allowInsecureHTTP = true;
  destination.authMode = ExternalAPIAuthMode::bearerToken;
  secrets->saveSecret("s3cret", destination.credentialID);

  const CombinedExportRequest request{{ExportSection::apps}, ExportFormat::csv, "kelvra-export", false};
  FilterSnapshot filters = ::kelvra::testing::sampleFilters();
  const auto results = services->coordinator()->runExport(request, {ExportFormat::json, ExportFormat::csv}, filters,
                                                          ExportSettings{},
                                                          ExportDeliveryDestination::externalAPI(destination), nullptr);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].statusCode, 201);
  EXPECT_EQ(results[0].responseIdentifier, "r-1");
  EXPECT_EQ(results[0].statusText(), "HTTP 201 · r-1");
  EXPECT_EQ(results[1].statusCode, 202);

  ASSERT_EQ(server.seen.size(), 2u);
  for (const auto& seen : server.seen) {
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/ingest");
    EXPECT_EQ(seen.headers.at("authorization"), "Bearer s3cret");
  }
  EXPECT_EQ(results[0].bytesDelivered, static_cast<std::int64_t>(server.seen[0].body.size()));
  const auto csv = nlohmann::json::parse(server.seen[0].body);
  EXPECT_EQ(csv.at("filename"), "kelvra-export.csv");
  EXPECT_EQ(csv.at("test"), false);
  EXPECT_NE(csv.at("content").get<std::string>().find("Mail,90.000,3"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(server.seen[1].body).at("filename"), "kelvra-export.json");

  // The connection test goes the same way with the test flag.
  EXPECT_EQ(services->coordinator()->testAPIConnection(destination).statusCode, 200);
  ASSERT_EQ(server.seen.size(), 3u);
  EXPECT_EQ(server.seen[2].headers.at("x-kelvra-test"), "true");
  const auto probe = nlohmann::json::parse(server.seen[2].body);
  EXPECT_EQ(probe.at("filename"), "kelvra-api-test.json");
  EXPECT_EQ(probe.at("content"), R"({"source":"kelvra","test":true})");
}

// The application's own wiring: no store injected, so the secret comes from
// the Secret Service.
TEST(ExportServicesSecretService, TheSecretTravelsFromTheSecretServiceToTheEndpoint) {
  if (const auto reason = ::kelvra::testing::startTestSecretService(); !reason.empty()) GTEST_SKIP() << reason;
  ::kelvra::testing::TempDir dir;
  ManualClock clock{sampleDate(2025, 3, 2, 10)};
  auto data = std::make_shared<FakeExportDataService>();
  data->apps = {{"Mail", 90, 3}};
  ExportServices::Options options;
  options.dataService = data;
  options.browsingService = std::make_shared<FakeExportBrowsingService>();
  options.preferences = std::make_shared<InMemoryPreferencesStore>();
  options.dataDirectory = dir / "data";
  options.clock = &clock;
  ExportServices services(std::move(options));

  LoopbackServer server;
  server.script = {answer(200)};
  auto destination = ExternalAPIExportDestination::makeNew();
  destination.endpointURLString = server.url("/ingest");
  destination.allowInsecureHTTP = true;
  destination.authMode = ExternalAPIAuthMode::bearerToken;
  try {
    services.credentialStore().saveSecret("from-the-keyring", destination.credentialID);
    const CombinedExportRequest request{{ExportSection::apps}, ExportFormat::csv, "kelvra-export", false};
    const auto results = services.coordinator()->runExport(request, {ExportFormat::csv},
                                                           ::kelvra::testing::sampleFilters(), ExportSettings{},
                                                           ExportDeliveryDestination::externalAPI(destination), nullptr);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(server.seen.size(), 1u);
    EXPECT_EQ(server.seen[0].headers.at("authorization"), "Bearer from-the-keyring");
    services.credentialStore().deleteSecret(destination.credentialID);
  } catch (const ExternalAPIExportError& error) {
    ADD_FAILURE() << error.description();
  }
}

TEST_F(ExportServicesTest, ADueScheduleWritesItsFileAndRecordsTheRun) {
  ExportSchedule schedule;
  schedule.hour = 9;
  schedule.sections.sections = {ExportSection::apps};
  schedule.outputPath = (dir / "scheduled").string();
  services->scheduleStore().setSchedule(schedule);
  ASSERT_TRUE(services->scheduleStore().save());

  QSignalSpy finished(&services->scheduledRunnerService(), &ScheduledExportRunnerService::runFinished);
  services->start();
  ASSERT_TRUE(finished.wait(10000));
  const auto& recorded = *services->scheduleStore().schedule();
  EXPECT_EQ(recorded.lastRunSuccess, true) << recorded.lastRunError.value_or("");
  EXPECT_EQ(recorded.lastRunAt, clock.now());
  const auto file = dir / "scheduled" / "kelvra-export-20250302-100000.csv";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(::kelvra::testing::permissionsOf(file), 0600u);
  EXPECT_NE(::kelvra::testing::readFile(file).find("Mail,90.000,3"), std::string::npos);

  // The auto-export functions for the snapshot writer read the same settings.
  EXPECT_FALSE(services->shouldRunFormattedAutoExport()());
}

// The quit never waits on a delivery: a scheduled run to an endpoint that
// took the request and never answers ends at once, nothing is recorded (it
// is due again at the next launch), and no new run starts.
TEST_F(ExportServicesTest, CancellingEndsAHangingScheduledDeliveryUnrecorded) {
  LoopbackServer server;
  server.script = {::kelvra::testing::kNeverAnswer};
  auto destination = ExternalAPIExportDestination::makeNew();
  destination.endpointURLString = server.url("/ingest");
  destination.allowInsecureHTTP = true;
  destination.timeoutSeconds = 120;
  destination.retryCount = 5;
  ExportSchedule schedule;
  schedule.hour = 9;
  schedule.sections.sections = {ExportSection::apps};
  schedule.deliveryDestination = ExportDeliveryDestination::externalAPI(destination);
  services->scheduleStore().setSchedule(schedule);
  ASSERT_TRUE(services->scheduleStore().save());

  QSignalSpy finished(&services->scheduledRunnerService(), &ScheduledExportRunnerService::runFinished);
  services->start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.seen.size() == 1; }, 10000));
  services->cancelAll();
  EXPECT_TRUE(services->waitForScheduledRun(QDeadlineTimer(2000)));
  QCoreApplication::processEvents();
  EXPECT_EQ(finished.count(), 0);
  EXPECT_FALSE(services->scheduleStore().schedule()->lastRunAt);
  EXPECT_FALSE(services->scheduledRunnerService().runNow());
  EXPECT_EQ(server.seen.size(), 1u);
}

namespace {

// Holds the first query of a run until the test opens the gate.
class GatedDataService final : public FakeExportDataService {
 public:
  std::vector<AppUsageSummary> fetchTopApps(const FilterSnapshot& filters, int limit) override {
    entered = true;
    gate.wait();
    return FakeExportDataService::fetchTopApps(filters, limit);
  }
  std::atomic<bool> entered{false};
  ::kelvra::testing::Gate gate;
};

}  // namespace

// A folder export cancelled half-way leaves the folder as it was.
TEST(ExportServicesCancel, AFolderExportCancelledMidRunLeavesNoFile) {
  ::kelvra::testing::TempDir dir;
  ManualClock clock{sampleDate(2025, 3, 2, 10)};
  auto data = std::make_shared<GatedDataService>();
  data->apps = {{"Mail", 90, 3}};
  ExportServices::Options options;
  options.dataService = data;
  options.browsingService = std::make_shared<FakeExportBrowsingService>();
  options.preferences = std::make_shared<InMemoryPreferencesStore>();
  options.dataDirectory = dir / "data";
  options.clock = &clock;
  options.credentialStore = std::make_shared<InMemoryExternalAPIExportCredentialStore>();
  ExportServices services(std::move(options));
  ExportSchedule schedule;
  schedule.hour = 9;
  schedule.sections.sections = {ExportSection::apps, ExportSection::categories, ExportSection::summary};
  schedule.outputPath = (dir / "scheduled").string();
  services.scheduleStore().setSchedule(schedule);
  ASSERT_TRUE(services.scheduleStore().save());

  services.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return data->entered.load(); }, 10000));
  services.cancelAll();
  data->gate.open();
  EXPECT_TRUE(services.waitForScheduledRun(QDeadlineTimer(2000)));
  QCoreApplication::processEvents();
  EXPECT_FALSE(services.scheduleStore().schedule()->lastRunAt);
  EXPECT_TRUE(!fs::exists(dir / "scheduled") || fs::is_empty(dir / "scheduled"));
}

}  // namespace
}  // namespace kelvra
