#include <gtest/gtest.h>

#include "export/export_coordinator.h"
#include "export/export_test_support.h"
#include "export/fake_export_data_service.h"
#include "export_engine/export_file_system.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using testing::sampleDate;

// Records every send; the send at index failAt throws a server error.
class FakeSender final : public ExternalAPIExportSending {
 public:
  struct Sent {
    ExportKit::PlannedExportFile file;
    ExternalAPIExportDestination destination;
    std::optional<std::string> secret;
    bool isTest = false;
  };
  ExternalAPIExportResponse send(const ExportKit::PlannedExportFile& file,
                                 const ExternalAPIExportDestination& destination,
                                 const std::optional<std::string>& secret, bool isTest,
                                 std::stop_token) override {
    if (static_cast<int>(sent.size()) == failAt) throw ExternalAPIExportError::requestFailed(500, "down");
    sent.push_back({file, destination, secret, isTest});
    return {200 + static_cast<int>(sent.size()), static_cast<std::int64_t>(file.content.size()), "req-1", "ok", {}};
  }
  std::vector<Sent> sent;
  int failAt = -1;
};

class Coordinator : public ::testing::Test {
 protected:
  ExportCoordinator make(std::optional<fs::path> override = std::nullopt) {
    ExportCoordinator::Dependencies dependencies;
    dependencies.dataService = &data;
    dependencies.browsingService = &browsing;
    dependencies.appDisplayName = [](const std::string&) { return std::string(); };
    dependencies.clock = &clock;
    dependencies.loadSettings = [this] { return settings; };
    dependencies.outputDirectoryOverride = std::move(override);
    dependencies.externalAPIClient = &sender;
    dependencies.externalAPICredentialStore = &secrets;
    return ExportCoordinator(std::move(dependencies));
  }

  ExternalAPIExportDestination api() const {
    auto destination = ExternalAPIExportDestination::makeNew();
    destination.endpointURLString = " https://hooks.example.test/in ";
    destination.authMode = ExternalAPIAuthMode::bearerToken;
    return destination;
  }

  ::kelvra::testing::TempDir dir;
  FakeExportDataService data;
  FakeExportBrowsingService browsing;
  ManualClock clock{sampleDate(2025, 3, 7, 10, 15, 0)};
  ExportSettings settings;
  FilterSnapshot filters = testing::sampleFilters();
  FakeSender sender;
  InMemoryExternalAPIExportCredentialStore secrets;
};

TEST_F(Coordinator, OutputDirectoryRules) {
  const auto overridden = dir / "over" / "ride";
  EXPECT_EQ(make(overridden).outputDirectory(ExportDeliveryDestination::localFolder("/ignored")), overridden);
  EXPECT_TRUE(fs::is_directory(overridden));

  const auto coordinator = make();
  EXPECT_EQ(coordinator.outputDirectory(ExportDeliveryDestination::localFolder((dir / "local").string())),
            dir / "local");
  settings.defaultExportDirectoryPath = (dir / "configured").string();
  EXPECT_EQ(coordinator.outputDirectory(ExportDeliveryDestination::localFolder(std::string())), dir / "configured");
  EXPECT_EQ(coordinator.outputDirectory(
                ExportDeliveryDestination::externalAPI(ExternalAPIExportDestination::makeNew())),
            dir / "configured");
  settings.defaultExportDirectoryPath.reset();

  ::kelvra::testing::ScopedEnv home("HOME", dir.path().c_str());
  ::kelvra::testing::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").c_str());
  EXPECT_EQ(coordinator.outputDirectory(std::nullopt), dir / "Downloads" / "kelvra Exports");
  fs::create_directories(dir / "config");
  ::kelvra::testing::writeFile(dir / "config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Ladowane\"\n");
  EXPECT_EQ(coordinator.outputDirectory(std::nullopt), dir / "Ladowane" / "kelvra Exports");

  ::kelvra::testing::writeFile(dir / "blocker", "x");
  try {
    make(dir / "blocker" / "sub").outputDirectory(std::nullopt);
    FAIL();
  } catch (const ExportError& error) {
    EXPECT_EQ(std::string(error.what()), "Could not create export directory at " + (dir / "blocker" / "sub").string() + ".");
    EXPECT_EQ(error.recoverySuggestion(), "Check directory permissions, then try exporting again.");
  }
}

TEST_F(Coordinator, CombinedExportBuildsEverySectionInOrder) {
  const auto coordinator = make(dir.path());
  CombinedExportRequest request{{ExportSection::summary, ExportSection::apps, ExportSection::summary},
                                ExportFormat::csv, "kelvra-export", true};
  std::vector<std::pair<int, int>> updates;
  ExportProgressSink progress{[] { return false; }, [&](int row, int total) { updates.emplace_back(row, total); }};
  const auto [record, baseName] = coordinator.buildCombinedExport(request, filters, settings, &progress);
  EXPECT_EQ(baseName, "kelvra-export-20250307-101500");
  EXPECT_EQ(record.id, "combined-1741342500");
  const auto& combined = std::get<CombinedExportPayload>(record.payload);
  EXPECT_EQ(combined.sections.size(), 3u);
  EXPECT_EQ(combined.reports.size(), 2u);
  EXPECT_EQ(updates, (std::vector<std::pair<int, int>>{{0, 0}, {0, 3}, {1, 3}, {2, 3}}));

  request.includeTimestamp = false;
  EXPECT_EQ(coordinator.buildCombinedExport(request, filters, settings, nullptr).second, "kelvra-export");

  int asked = 0;
  ExportProgressSink cancelling{[&] { return ++asked >= 2; }, {}};
  EXPECT_THROW(coordinator.buildCombinedExport(request, filters, settings, &cancelling), ExportCancelledError);

  request.sections.clear();
  try {
    coordinator.buildCombinedExport(request, filters, settings, nullptr);
    FAIL();
  } catch (const ExportError& error) {
    EXPECT_EQ(std::string(error.what()), "This destination does not have exportable data yet.");
  }
  data.error = "no database";
  request.sections = {ExportSection::apps};
  EXPECT_THROW(coordinator.buildCombinedExport(request, filters, settings, nullptr), std::runtime_error);
}

TEST_F(Coordinator, RunWritesEachFormatOncePrivately) {
  const auto coordinator = make();
  CombinedExportRequest request{{ExportSection::apps}, ExportFormat::csv, "kelvra-export", false};
  data.apps = {{"=cmd", 10, 1}};
  const auto results = coordinator.runExport(
      request, {ExportFormat::obsidian, ExportFormat::markdown, ExportFormat::csv, ExportFormat::markdown}, filters,
      settings, ExportDeliveryDestination::localFolder((dir / "out").string()), nullptr);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].filename, "kelvra-export.csv");
  EXPECT_EQ(results[1].filename, "kelvra-export-markdown.md");
  EXPECT_EQ(results[2].filename, "kelvra-export-obsidian.md");
  EXPECT_EQ(results[2].format, ExportFormat::obsidian);
  for (const auto& result : results) {
    ASSERT_TRUE(result.localURL);
    const fs::path file(*result.localURL);
    EXPECT_EQ(result.kind, ExportDeliveryKind::localFolder);
    EXPECT_EQ(file.parent_path(), dir / "out");
    EXPECT_EQ(::kelvra::testing::permissionsOf(file), 0600u);
    EXPECT_EQ(result.bytesDelivered, static_cast<std::int64_t>(fs::file_size(file)));
    EXPECT_FALSE(result.endpointURL);
  }
  EXPECT_NE(::kelvra::testing::readFile(*results[0].localURL).find("'=cmd,10.000,1"), std::string::npos);
  EXPECT_EQ(::kelvra::testing::readFile(*results[2].localURL).rfind("---\n# kelvra Combined Export\n\nmetadata:", 0), 0u);

  // No destination given: the settings' delivery destination, then their folder.
  settings.defaultExportDirectoryPath = (dir / "configured").string();
  const auto fallback = coordinator.runExport(request, {ExportFormat::json}, filters, settings, std::nullopt, nullptr);
  ASSERT_EQ(fallback.size(), 1u);
  EXPECT_EQ(fs::path(*fallback[0].localURL), dir / "configured" / "kelvra-export.json");
}

TEST_F(Coordinator, ScreenExports) {
  const auto coordinator = make(dir.path());
  data.categories = {{"Work", 10}};
  const auto reportFile = coordinator.exportDestination(ExportFormat::csv, NavigationDestination::reports, filters);
  EXPECT_EQ(reportFile, dir / "screentime-reports-2025-03-01_to_2025-03-07-20250307-101500.csv");
  EXPECT_EQ(data.categoryLimit, 100);
  const auto text = ::kelvra::testing::readFile(reportFile);
  EXPECT_EQ(text.rfind("# kelvra Export\n# Schema Version: 1\n# Title: Report Export\n# Destination: Reports\n", 0), 0u);

  const auto obsidian = coordinator.exportDestination(ExportFormat::obsidian, NavigationDestination::details, filters);
  EXPECT_EQ(obsidian.filename(), "screentime-details-2025-03-01_to_2025-03-07-20250307-101500.md");
  const auto raw = ::kelvra::testing::readFile(obsidian);
  EXPECT_EQ(raw.rfind("---\n# kelvra Raw Sessions Export\n", 0), 0u);
  EXPECT_EQ(raw.substr(raw.size() - 5), "\n---\n");
  EXPECT_EQ(::kelvra::testing::permissionsOf(obsidian), 0600u);

  const auto before = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
  EXPECT_THROW(coordinator.exportDestination(ExportFormat::csv, NavigationDestination::blocking, filters), ExportError);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), before);

  const auto web = coordinator.exportReport(NavigationDestination::webHistory, filters, settings);
  EXPECT_EQ(web.title, "Web History Export");
  EXPECT_EQ(web.sections[1].headers, (std::vector<std::string>{"domain", "visit_count", "last_visit_time"}));
  EXPECT_EQ(browsing.domainLimit, 50);
  EXPECT_EQ(coordinator.exportReport(NavigationDestination::input, filters, settings).sections.size(), 6u);
}

TEST_F(Coordinator, RunToTheExternalAPISendsEachFormatInOrderAndWritesNothing) {
  const auto coordinator = make(dir / "never");
  const CombinedExportRequest request{{ExportSection::apps}, ExportFormat::csv, "kelvra-export", false};
  const auto destination = api();
  secrets.saveSecret("tok", destination.credentialID);
  const auto results = coordinator.runExport(request, {ExportFormat::json, ExportFormat::csv}, filters, settings,
                                             ExportDeliveryDestination::externalAPI(destination), nullptr);
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.sent[0].file.relativePath, "kelvra-export.csv");
  EXPECT_EQ(sender.sent[1].file.relativePath, "kelvra-export.json");
  EXPECT_EQ(sender.sent[0].secret, "tok");
  EXPECT_FALSE(sender.sent[0].isTest);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].kind, ExportDeliveryKind::externalAPI);
  EXPECT_EQ(results[1].filename, "kelvra-export.json");
  EXPECT_EQ(results[1].format, ExportFormat::json);
  EXPECT_EQ(results[1].statusCode, 202);
  EXPECT_EQ(results[1].endpointURL, "https://hooks.example.test/in");
  EXPECT_EQ(results[1].bytesDelivered, static_cast<std::int64_t>(sender.sent[1].file.content.size()));
  EXPECT_EQ(results[1].responseIdentifier, "req-1");
  EXPECT_FALSE(results[1].localURL);
  EXPECT_FALSE(fs::exists(dir / "never"));

  // The delivery destination of the settings is used when none is passed.
  sender.sent.clear();
  settings.deliveryDestination = ExportDeliveryDestination::externalAPI(destination);
  EXPECT_EQ(coordinator.runExport(request, {ExportFormat::yaml}, filters, settings, std::nullopt, nullptr).size(), 1u);
  EXPECT_EQ(sender.sent.size(), 1u);
}

TEST_F(Coordinator, ACancelBetweenFilesStopsTheRunAndLeavesNoFileOfIt) {
  const auto coordinator = make();
  const CombinedExportRequest request{{ExportSection::apps}, ExportFormat::csv, "kelvra-export", false};
  // One check before the section, then one before each file: the second file is cancelled.
  int checks = 0;
  ExportProgressSink sink;
  sink.isCancelled = [&checks] { return ++checks > 2; };
  sink.update = [](int, int) {};
  EXPECT_THROW(coordinator.runExport(request, {ExportFormat::csv, ExportFormat::json}, filters, settings,
                                     ExportDeliveryDestination::localFolder((dir / "out").string()), &sink),
               ExportCancelledError);
  // The files of a run are one batch: the CSV already written goes too.
  EXPECT_FALSE(fs::exists(dir / "out" / "kelvra-export.csv"));
  EXPECT_FALSE(fs::exists(dir / "out" / "kelvra-export.json"));

  const auto destination = api();
  secrets.saveSecret("tok", destination.credentialID);
  checks = 0;
  EXPECT_THROW(coordinator.runExport(request, {ExportFormat::csv, ExportFormat::json}, filters, settings,
                                     ExportDeliveryDestination::externalAPI(destination), &sink),
               ExportCancelledError);
  EXPECT_EQ(sender.sent.size(), 1u);
}

TEST_F(Coordinator, ExternalAPIRunFailures) {
  const CombinedExportRequest request{{ExportSection::apps}, ExportFormat::csv, "kelvra-export", false};
  const std::vector<ExportFormat> formats{ExportFormat::csv, ExportFormat::json, ExportFormat::yaml};
  struct Case {
    const char* name;
    std::function<void(ExternalAPIExportDestination&, ExportCoordinator::Dependencies&)> arrange;
    ExternalAPIExportError::Kind kind;
    std::size_t sent;
  };
  const std::vector<Case> cases{
      {"the first failure ends the run", [this](auto&, auto&) { sender.failAt = 1; },
       ExternalAPIExportError::Kind::requestFailed, 1},
      {"empty endpoint", [](auto& d, auto&) { d.endpointURLString = "  "; }, ExternalAPIExportError::Kind::invalidEndpoint,
       0},
      {"plain http without permission", [](auto& d, auto&) { d.endpointURLString = "http://hooks.example.test/in"; },
       ExternalAPIExportError::Kind::insecureEndpoint, 0},
      {"no credential store", [](auto&, auto& deps) { deps.externalAPICredentialStore = nullptr; },
       ExternalAPIExportError::Kind::invalidConfiguration, 0},
      {"secret store failure", [this](auto&, auto&) { secrets.failNextWith(-1); }, ExternalAPIExportError::Kind::keychain,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sender = FakeSender();
    auto destination = api();
    secrets.saveSecret("tok", destination.credentialID);
    auto dependencies = make().dependencies();
    c.arrange(destination, dependencies);
    const ExportCoordinator coordinator(dependencies);
    try {
      coordinator.runExport(request, formats, filters, settings, ExportDeliveryDestination::externalAPI(destination),
                            nullptr);
      ADD_FAILURE() << "no error";
    } catch (const ExternalAPIExportError& error) {
      EXPECT_EQ(error.kind(), c.kind) << error.description();
    }
    EXPECT_EQ(sender.sent.size(), c.sent);
  }
  try {
    auto destination = api();
    destination.endpointURLString = "";
    make().runExport(request, formats, filters, settings, ExportDeliveryDestination::externalAPI(destination), nullptr);
    ADD_FAILURE();
  } catch (const ExternalAPIExportError& error) {
    EXPECT_EQ(error.description(), "External API endpoint is invalid: missing URL");
  }

  // An endpoint without authentication never asks the keyring, which may be
  // locked or missing on this desktop.
  sender = FakeSender();
  auto open = api();
  open.authMode = ExternalAPIAuthMode::none;
  secrets.failNextWith(-1);
  EXPECT_EQ(make().runExport(request, formats, filters, settings, ExportDeliveryDestination::externalAPI(open), nullptr)
                .size(),
            3u);
  ASSERT_EQ(sender.sent.size(), 3u);
  EXPECT_FALSE(sender.sent[0].secret);
}

TEST_F(Coordinator, ConnectionTestSendsTheSmallJSONFile) {
  const auto coordinator = make(dir / "never");
  auto destination = api();
  destination.customHeaders = {{"h1", "  ", "  ", true}};
  secrets.saveSecret("tok", destination.credentialID);
  const auto response = coordinator.testAPIConnection(destination);
  EXPECT_EQ(response.statusCode, 201);
  ASSERT_EQ(sender.sent.size(), 1u);
  const auto& sent = sender.sent[0];
  EXPECT_TRUE(sent.isTest);
  EXPECT_EQ(sent.secret, "tok");
  EXPECT_EQ(sent.file.content, R"({"source":"kelvra","test":true})");
  EXPECT_EQ(sent.file.relativePath, "kelvra-api-test.json");
  EXPECT_EQ(sent.file.fileName(), "kelvra-api-test.json");
  ASSERT_TRUE(sent.file.format);
  EXPECT_EQ(sent.file.format->id, "kelvra-api-test");
  EXPECT_EQ(sent.file.format->defaultSortKey, "kelvra API Test");
  EXPECT_EQ(sent.file.contentType, "application/json");
  const std::string prefix = "kelvra-api-test-";
  ASSERT_EQ(sent.file.id.rfind(prefix, 0), 0u);
  EXPECT_EQ(sent.file.id.size(), prefix.size() + 36);
  EXPECT_EQ(sent.file.id.find_first_of("abcdef", prefix.size()), std::string::npos);
  // The normalised destination goes out: the blank header row is dropped.
  EXPECT_TRUE(sent.destination.customHeaders.empty());
  EXPECT_EQ(sent.destination.endpointURLString, "https://hooks.example.test/in");
  EXPECT_FALSE(fs::exists(dir / "never"));

  destination.authMode = ExternalAPIAuthMode::apiKeyHeader;
  destination.apiKeyHeaderName = " ";
  EXPECT_THROW(coordinator.testAPIConnection(destination), ExternalAPIExportError);
  EXPECT_EQ(sender.sent.size(), 1u);
}

TEST(ExportKitRun, WritesThroughTheCallersWriterAndReportsTheEnginesFailure) {
  const auto record = testing::sampleCombinedRecord();
  auto memory = std::make_shared<ExportKit::InMemoryExportFileSystem>();
  ExportKit::ExportFileWriter writer;
  writer.fileSystem = memory;
  const fs::path folder("/exports");
  const auto written =
      exportRecordWithExportKit(record, {ExportFormat::obsidian, ExportFormat::markdown, ExportFormat::markdown}, "base",
                                folder, writer);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0], std::make_pair(ExportFormat::markdown, folder / "base-markdown.md"));
  EXPECT_EQ(written[1], std::make_pair(ExportFormat::obsidian, folder / "base-obsidian.md"));
  EXPECT_EQ(memory->files.at(folder / "base-obsidian.md"), renderExportRecord(record, ExportFormat::obsidian).content);

  memory->failingWrites.insert(folder / "base.json");
  try {
    exportRecordWithExportKit(record, {ExportFormat::json}, "base", folder, writer);
    FAIL();
  } catch (const ExportError& error) {
    EXPECT_EQ(error.kind(), ExportError::Kind::writeFailed);
    EXPECT_EQ(error.path(), "/exports/base.json");
    const std::string what = error.what();
    EXPECT_EQ(what.rfind("Failed to write export at /exports/base.json. ", 0), 0u) << what;
    // The engine's failure description: the file system's own error text.
    EXPECT_NE(what.find("Input/output error"), std::string::npos) << what;
  }
  EXPECT_THROW(exportRecordWithExportKit(record, {}, "base", folder, writer), ExportError);
  EXPECT_ANY_THROW(exportRecordWithExportKit(record, {ExportFormat::csv}, "../escape", folder, writer));
}

}  // namespace
}  // namespace kelvra
