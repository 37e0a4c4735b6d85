#include "export/formatted_auto_exporter.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "export/export_test_support.h"
#include "export/fake_export_data_service.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using ::kelvra::testing::readFile;
using ::kelvra::testing::sampleDate;
using ::kelvra::testing::writeFile;

TEST(FormattedAutoExporter, GateWriteAndOwnFilesOnlyCleanup) {
  ::kelvra::testing::TempDir dir;
  InMemoryPreferencesStore preferences;
  FakeExportDataService data;
  FakeExportBrowsingService browsing;
  data.apps = {{"Mail", 90, 3}};
  ManualClock clock(sampleDate(2025, 3, 5, 14));
  ExportCoordinator::Dependencies dependencies;
  dependencies.dataService = &data;
  dependencies.browsingService = &browsing;
  dependencies.appDisplayName = [](const std::string& name) { return name; };
  dependencies.clock = &clock;
  dependencies.outputDirectoryOverride = dir / "ignored";  // the auto-export never takes an override
  FormattedAutoExporter exporter(preferences, dependencies);
  EXPECT_FALSE(exporter.shouldRunFormattedAutoExport());

  ExportSettings settings;
  settings.autoSaveFormattedExportEnabled = true;
  settings.autoSaveExportFormat = ExportFormat::csv;
  settings.autoSaveExportSections = ExportSectionSelection{{ExportSection::apps}};
  settings.autoSaveFilenameTemplate = " .. ";
  settings.defaultExportDirectoryPath = (dir / "out").string();
  settings.deliveryDestination = ExportDeliveryDestination::externalAPI(ExternalAPIExportDestination::makeNew());
  ASSERT_TRUE(settings.save(preferences));
  EXPECT_FALSE(exporter.shouldRunFormattedAutoExport());  // no range
  settings.autoSaveRelativeDateRange = RelativeDateRange::last7Days;
  ASSERT_TRUE(settings.save(preferences));
  EXPECT_TRUE(exporter.shouldRunFormattedAutoExport());

  const auto now = sampleDate(2025, 3, 5, 14);
  exporter.formattedAutoExport(now);
  const auto out = dir / "out";
  EXPECT_NE(readFile(out / "screen-time-auto.csv").find("Mail,90.000,3"), std::string::npos);
  EXPECT_EQ(::kelvra::testing::permissionsOf(out / "screen-time-auto.csv"), 0600u);
  EXPECT_EQ(data.appFilters.startDate, sampleDate(2025, 2, 26));
  EXPECT_EQ(data.appFilters.endDate, now);
  EXPECT_FALSE(std::filesystem::exists(dir / "ignored"));

  // The user's own same-named file is never deleted; ours is.
  writeFile(out / "screen-time-auto.json", "user data");
  settings.autoSaveExportFormat = ExportFormat::markdown;
  ASSERT_TRUE(settings.save(preferences));
  exporter.formattedAutoExport(now);
  EXPECT_TRUE(std::filesystem::exists(out / "screen-time-auto.md"));
  EXPECT_FALSE(std::filesystem::exists(out / "screen-time-auto.csv"));
  EXPECT_EQ(readFile(out / "screen-time-auto.json"), "user data");
  settings.autoSaveExportFormat = ExportFormat::obsidian;
  ASSERT_TRUE(settings.save(preferences));
  exporter.formattedAutoExport(now);
  const auto obsidian = readFile(out / "screen-time-auto.md");
  EXPECT_EQ(obsidian.rfind("---\n", 0), 0u);

  // A folder that cannot be created is logged and leaves the earlier file alone.
  std::vector<std::string> lines;
  setLogSinkForTesting([&](LogLevel, const std::string& line) { lines.push_back(line); });
  writeFile(dir / "blocker", "x");
  settings.defaultExportDirectoryPath = (dir / "blocker" / "sub").string();
  ASSERT_TRUE(settings.save(preferences));
  EXPECT_NO_THROW(exporter.formattedAutoExport(now));
  setLogSinkForTesting({});
  EXPECT_EQ(readFile(out / "screen-time-auto.md"), obsidian);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[ScreenTimeAutoSaveWriter] Failed to write formatted auto-export: Could not create "
                          "export directory at " +
                          (dir / "blocker" / "sub").string() + "."),
            std::string::npos);
}

}  // namespace
}  // namespace kelvra
