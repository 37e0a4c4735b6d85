#include <gtest/gtest.h>

#include "export/export_coordinator.h"
#include "export/export_test_support.h"
#include "export/fake_export_data_service.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using testing::sampleDate;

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
    return ExportCoordinator(std::move(dependencies));
  }

  ::kelvra::testing::TempDir dir;
  FakeExportDataService data;
  FakeExportBrowsingService browsing;
  ManualClock clock{sampleDate(2025, 3, 7, 10, 15, 0)};
  ExportSettings settings;
  FilterSnapshot filters = testing::sampleFilters();
};

TEST_F(Coordinator, OutputDirectoryRules) {
  const auto overridden = dir / "over" / "ride";
  EXPECT_EQ(make(overridden).outputDirectory(std::string("/ignored")), overridden);
  EXPECT_TRUE(fs::is_directory(overridden));

  const auto coordinator = make();
  EXPECT_EQ(coordinator.outputDirectory((dir / "local").string()), dir / "local");
  settings.defaultExportDirectoryPath = (dir / "configured").string();
  EXPECT_EQ(coordinator.outputDirectory(std::string()), dir / "configured");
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
      settings, (dir / "out").string(), nullptr);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].filename, "kelvra-export.csv");
  EXPECT_EQ(results[1].filename, "kelvra-export-markdown.md");
  EXPECT_EQ(results[2].filename, "kelvra-export-obsidian.md");
  EXPECT_EQ(results[2].format, ExportFormat::obsidian);
  for (const auto& result : results) {
    EXPECT_EQ(result.localURL.parent_path(), dir / "out");
    EXPECT_EQ(::kelvra::testing::permissionsOf(result.localURL), 0600u);
    EXPECT_EQ(result.bytesDelivered, static_cast<std::int64_t>(fs::file_size(result.localURL)));
  }
  EXPECT_NE(::kelvra::testing::readFile(results[0].localURL).find("'=cmd,10.000,1"), std::string::npos);
  EXPECT_EQ(::kelvra::testing::readFile(results[2].localURL).rfind("---\n# kelvra Combined Export\n\nmetadata:", 0), 0u);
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

}  // namespace
}  // namespace kelvra
