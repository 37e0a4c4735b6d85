#include "export/ui/export_delivery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "export/ui/export_ui_test_support.h"
#include "export/ui/preset_editor_model.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using F = ExportFormat;

TEST(ExportDelivery, ManualSuffixNamesTheFilesTheEngineWrites) {
  EXPECT_EQ(manualExportFilenameSuffix({F::csv}), "-YYYYMMDD-HHMMSS.csv");
  EXPECT_EQ(manualExportFilenameSuffix({F::obsidian}), "-YYYYMMDD-HHMMSS.md");
  EXPECT_EQ(manualExportFilenameSuffix({F::json, F::yaml}), "-YYYYMMDD-HHMMSS.json, yaml");
  EXPECT_EQ(manualExportFilenameSuffix({F::markdown, F::obsidian}),
            "-YYYYMMDD-HHMMSS-markdown.md, -obsidian.md");
  EXPECT_EQ(manualExportFilenameSuffix({F::csv, F::markdown, F::obsidian}),
            "-YYYYMMDD-HHMMSS.csv, -markdown.md, -obsidian.md");
  EXPECT_EQ(autoExportFileName("  ", F::json), "screen-time-auto.json");
  EXPECT_EQ(autoExportFileName("daily", F::obsidian), "daily.md");
}

TEST(ExportDelivery, SensitiveSectionsAndHomeShortening) {
  using S = ExportSection;
  EXPECT_FALSE(includesSensitiveSections({S::summary, S::apps}));
  EXPECT_TRUE(includesSensitiveSections({S::summary, S::rawSessions}));
  EXPECT_TRUE(includesSensitiveSections({S::inputTopKeys}));
  EXPECT_FALSE(includesSensitiveSections({}));

  struct Case {
    const char* path;
    const char* home;
    const char* shown;
  };
  for (const Case& c :
       {Case{"/home/al/x", "/home/al", "~/x"}, Case{"/home/alice/x", "/home/al", "/home/alice/x"},
        Case{"/home/al", "/home/al/", "~"}, Case{"/srv/exports", "/home/al", "/srv/exports"},
        Case{"/home/al/x", "", "/home/al/x"}}) {
    EXPECT_EQ(shortenedHomePath(c.path, c.home), c.shown) << c.path << " " << c.home;
  }
}

TEST(ExportDelivery, ATypedFolderIsTakenOnlyWhenItCanHoldExports) {
  testing::TempDir dir;
  const std::string home = dir.path().string();
  std::filesystem::create_directories(dir.path() / "Reports");
  testing::writeFile(dir.path() / "notes.txt", "x");
  struct Case {
    std::string typed;
    std::optional<std::string> path;
    std::string error;
  };
  for (const auto& c : {Case{"  ~/Reports/ ", home + "/Reports", ""},
                        Case{"~", home, ""},
                        Case{home + "/Reports", home + "/Reports", ""},
                        Case{"", std::nullopt, "Type the path of a folder."},
                        Case{"Reports", std::nullopt, "Type a full path, starting with / or ~."},
                        Case{"~/Missing", std::nullopt, "There is no folder at ~/Missing."},
                        Case{"~/notes.txt", std::nullopt, "~/notes.txt is not a folder."}}) {
    const auto check = checkTypedFolder(c.typed, home);
    EXPECT_EQ(check.path, c.path) << c.typed;
    EXPECT_EQ(check.error, c.error) << c.typed;
  }
  // Root writes anywhere, so only another user sees a folder refused for it.
  if (::geteuid() != 0) {
    std::filesystem::create_directories(dir.path() / "locked");
    std::filesystem::permissions(dir.path() / "locked", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_exec);
    EXPECT_EQ(checkTypedFolder("~/locked", home).error, "kelvra cannot write to ~/locked.");
  }
}

TEST(ExportDelivery, RunSummaryTable) {
  const auto& deepWork = ExportFilterPreset::builtInPresets()[3];
  EXPECT_EQ(runSummary(4, 1, std::nullopt, 0, 0, ExportDeliveryKind::localFolder),
            "Exports 4 data sections as 1 file format for the selected date range");
  EXPECT_EQ(runSummary(1, 2, deepWork, 1, 2, ExportDeliveryKind::externalAPI),
            "Exports 1 data section as 2 file formats for the selected date range with deep work "
            "sessions filter "
            "filtered to 1 app and 2 categories to the configured external API");
  ExportFilterPreset nothing;
  nothing.name = "Everything";
  nothing.selectedWeekdays = ExportFilterPreset::allDays();
  EXPECT_EQ(runSummary(2, 1, nothing, 0, 1, ExportDeliveryKind::localFolder),
            "Exports 2 data sections as 1 file format for the selected date range and 1 category");
}

TEST(ExportDelivery, ResultsTitlesSubtitlesAndFiles) {
  ExportDeliveryResult csv;
  csv.filename = "a.csv";
  csv.localURL = "/out/a.csv";
  auto json = csv;
  json.filename = "a.json";
  json.localURL = "/out/a.json";
  auto yaml = csv;
  yaml.filename = "a.yaml";
  yaml.localURL = "/out/a.yaml";

  auto one = deliverySummary({csv});
  EXPECT_EQ(one.title, "Export Complete");
  EXPECT_EQ(one.subtitle, "a.csv");
  EXPECT_EQ(one.localFiles, std::vector<std::string>{"/out/a.csv"});

  auto three = deliverySummary({csv, json, yaml});
  EXPECT_EQ(three.title, "3 Exports Complete");
  EXPECT_EQ(three.subtitle, "a.csv, a.json, a.yaml");
  EXPECT_EQ(three.localFiles.size(), 3u);

  ExportDeliveryResult api;
  api.kind = ExportDeliveryKind::externalAPI;
  api.filename = "a.csv";
  api.endpointURL = "https://hooks.example.test/in?token=abc";
  api.statusCode = 201;
  api.responseIdentifier = "req-9";
  auto delivered = deliverySummary({api});
  EXPECT_EQ(delivered.title, "Export Delivered");
  EXPECT_EQ(delivered.subtitle, "HTTP 201 \u00b7 req-9");
  ASSERT_TRUE(delivered.endpoint);
  EXPECT_EQ(delivered.endpoint->find("abc"), std::string::npos);
  EXPECT_TRUE(delivered.localFiles.empty());
  api.statusCode.reset();
  EXPECT_EQ(deliverySummary({api}).subtitle, "Delivered \u00b7 req-9");
  EXPECT_EQ(deliverySummary({api, api}).title, "2 Exports Delivered");
}

TEST(ExportDelivery, AutomationTexts) {
  EXPECT_EQ(
      automationNote(ExportDeliveryKind::localFolder, false, "screen-time-auto.csv"),
      "Snapshot JSON is maintained automatically. Turn on Live Auto-Export to keep a formatted "
      "screen-time-auto.csv file updated in this destination.");
  EXPECT_EQ(liveAutoExportStatusLine(4, RelativeDateRange::yesterday, "~/Downloads/kelvra Exports",
                                     "screen-time-auto.csv"),
            "Auto-exporting 4 sections \u00b7 Yesterday \u00b7 ~/Downloads/kelvra "
            "Exports/screen-time-auto.csv");
  EXPECT_EQ(liveAutoExportStatusLine(1, RelativeDateRange::today, "~/x", "a.md"),
            "Auto-exporting 1 section \u00b7 Today \u00b7 ~/x/a.md");
  EXPECT_EQ(scheduleRangeOptions().size(), 8u);

  const auto api = ExportDeliveryDestination::externalAPI(ExternalAPIExportDestination::makeNew());
  const ExportSchedule toAPI =
      dailySchedule(2, 30, F::json, ExportSectionSelection{{ExportSection::summary}},
                    RelativeDateRange::today, api);
  EXPECT_FALSE(toAPI.outputPath);
  EXPECT_TRUE(toAPI.isEnabled);
  EXPECT_FALSE(toAPI.lastRunAt);
  EXPECT_EQ(toAPI.description(), "Daily at 2:30 AM");
  const ExportSchedule toFolder = dailySchedule(8, 0, F::csv, {}, RelativeDateRange::today,
                                                ExportDeliveryDestination::localFolder("/srv/out"));
  EXPECT_EQ(toFolder.outputPath, "/srv/out");
}

TEST(ExportDelivery, DurationsShownAndStored) {
  EXPECT_EQ(shortDuration(45), "45s");
  EXPECT_EQ(shortDuration(90), "1m");
  EXPECT_EQ(shortDuration(5400), "1h");

  EXPECT_EQ(durationPickerParts(5400), (DurationPickerParts{1, 30, true, {}}));
  EXPECT_EQ(durationPickerParts(std::nullopt), (DurationPickerParts{0, 0, true, {}}));
  EXPECT_EQ(durationPickerParts(1230), (DurationPickerParts{0, 0, false, "20m 30s"}));
  EXPECT_EQ(durationPickerParts(30), (DurationPickerParts{0, 0, false, "30s"}));
  EXPECT_EQ(durationPickerParts(1200),
            (DurationPickerParts{0, 0, false, "20m"}));  // 20 is not listed
  EXPECT_EQ(durationPickerParts(24 * 3600), (DurationPickerParts{0, 0, false, "24h"}));
  EXPECT_EQ(durationFromParts(2, 15), 8100);
  EXPECT_EQ(durationFromParts(0, 0), std::nullopt);
}

// MARK: - Preset editor

std::unique_ptr<PresetEditorModel> makeEditor(ExportFilterPreset preset, QStringList apps = {}) {
  return std::make_unique<PresetEditorModel>(
      std::move(preset), std::move(apps), [](const QString& app) {
        return QString::fromStdString(
            appDisplayName(AppNameDisplayMode::shortName, app.toStdString(), {}, {}));
      });
}

TEST(PresetEditorModel, QuickRangesGetTheirOwnIdsAndRepeatedIdsAreMadeUnique) {
  auto editor = makeEditor(blankPreset(ExportDate{}));
  EXPECT_EQ(editor->title(), QStringLiteral("New Filter Preset"));
  EXPECT_FALSE(editor->canSave());
  editor->setName(QStringLiteral("Focus"));
  EXPECT_EQ(editor->title(), QStringLiteral("Edit Filter Preset"));
  EXPECT_TRUE(editor->canSave());

  editor->addQuickRange(0);
  editor->addQuickRange(0);  // same hours: refused
  ASSERT_EQ(editor->preset().timeRanges.size(), 1u);
  EXPECT_NE(editor->preset().timeRanges[0].id, TimeRangeConfig::workHours().id);

  // Edited to 10-18, Work Hours can come again, as a row of its own.
  TimeRangeConfig edited = editor->preset().timeRanges[0];
  edited.startHour = 10;
  edited.endHour = 18;
  editor->saveEditedRange(edited);
  editor->addQuickRange(0);
  ASSERT_EQ(editor->preset().timeRanges.size(), 2u);
  EXPECT_NE(editor->preset().timeRanges[0].id, editor->preset().timeRanges[1].id);
  editor->removeRange(QString::fromStdString(editor->preset().timeRanges[1].id));
  ASSERT_EQ(editor->preset().timeRanges.size(), 1u);
  EXPECT_EQ(editor->preset().timeRanges[0].startHour, 10);

  ExportFilterPreset repeated = blankPreset(ExportDate{});
  repeated.timeRanges = {TimeRangeConfig::evening(), TimeRangeConfig::evening()};
  auto reopened = makeEditor(repeated);
  EXPECT_NE(reopened->preset().timeRanges[0].id, reopened->preset().timeRanges[1].id);
}

TEST(PresetEditorModel, DaysDescriptionAndDurations) {
  auto editor = makeEditor(blankPreset(ExportDate{}));
  editor->setName(QStringLiteral("x"));
  for (int day = 0; day < 7; ++day) editor->toggleDay(day);
  EXPECT_FALSE(editor->canSave());
  EXPECT_EQ(editor->saveHint(), QStringLiteral("Choose at least one day"));
  editor->selectDays(QStringLiteral("weekends"));
  editor->selectDays(QStringLiteral("weekdays"));
  EXPECT_EQ(editor->preset().selectedWeekdays, ExportFilterPreset::weekdaysOnly());
  EXPECT_TRUE(editor->canSave());

  editor->setDescriptionText(QStringLiteral(" "));
  EXPECT_EQ(editor->preset().description, " ");
  editor->setDescriptionText(QString());
  EXPECT_FALSE(editor->preset().description);

  editor->applyQuickDuration(QStringLiteral("30+"));
  EXPECT_EQ(editor->preset().minDurationSeconds, 1800);
  EXPECT_FALSE(editor->preset().maxDurationSeconds);
  editor->applyQuickDuration(QStringLiteral("5-30"));
  EXPECT_EQ(editor->preset().minDurationSeconds, 300);
  EXPECT_EQ(editor->preset().maxDurationSeconds, 1800);
  editor->setMinimumDuration(0, 0);
  EXPECT_FALSE(editor->preset().minDurationSeconds);
  editor->setMaximumDuration(2, 15);
  EXPECT_EQ(editor->preset().maxDurationSeconds, 8100);

  // A bound the pickers cannot show stays as it is until one is picked.
  ExportFilterPreset odd = blankPreset(ExportDate{});
  odd.minDurationSeconds = 1230;
  auto oddEditor = makeEditor(odd);
  EXPECT_EQ(oddEditor->minimumDuration().value(QStringLiteral("text")).toString(),
            QStringLiteral("20m 30s"));
  EXPECT_EQ(oddEditor->preset().minDurationSeconds, 1230);
}

TEST(PresetEditorModel, AppPickerFiltersByNameOrIdAndSelectsTheListed) {
  const QStringList apps{QStringLiteral("org.example.Mail"), QStringLiteral("org.example.Editor"),
                         QStringLiteral("Terminal")};
  auto editor = makeEditor(blankPreset(ExportDate{}), apps);
  editor->openAppPicker();
  AppPickerModel* picker = editor->appPicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->filteredApps(),
            (QStringList{QStringLiteral("org.example.Editor"), QStringLiteral("org.example.Mail"),
                         QStringLiteral("Terminal")}));
  picker->setSearchText(QStringLiteral("  MAIL "));
  EXPECT_EQ(picker->filteredApps(), QStringList{QStringLiteral("org.example.Mail")});
  picker->setSearchText(QStringLiteral("example"));  // only in the identifier
  EXPECT_EQ(picker->filteredApps().size(), 2);

  picker->setSearchText(QString());
  picker->toggle(QStringLiteral("Terminal"));
  picker->toggle(QStringLiteral("org.example.Editor"));
  picker->setSearchText(QStringLiteral("mail"));
  picker->selectAll();
  EXPECT_EQ(editor->preset().selectedApps, std::set<std::string>{"org.example.Mail"});
  picker->setSearchText(QStringLiteral("nothing matches"));
  picker->selectAll();
  EXPECT_TRUE(editor->preset().selectedApps.empty());

  EXPECT_TRUE(TimeRangeEditorModel::hourIsInRange(23, 22, 6));
  int lit = 0;
  for (int hour = 0; hour < 24; ++hour)
    lit += TimeRangeEditorModel::hourIsInRange(hour, 22, 6) ? 1 : 0;
  EXPECT_EQ(lit, 8);
  for (int hour = 0; hour < 24; ++hour)
    EXPECT_FALSE(TimeRangeEditorModel::hourIsInRange(hour, 9, 9));
}

}  // namespace
}  // namespace kelvra
