#include <gtest/gtest.h>

#include "export/export_test_support.h"
#include "export/raw_session_export.h"
#include "tests/support/golden.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using testing::sampleDate;

std::vector<RawSession> sampleSessions() {
  RawSession cafe;
  cafe.appName = "com.example.cafe";
  cafe.startTime = sampleDate(2025, 3, 1, 9, 0, 0);
  cafe.endTime = sampleDate(2025, 3, 1, 10, 30, 0);
  cafe.durationSeconds = 5400;
  RawSession pipe = cafe;
  pipe.appName = "Pipe | \"Tool\"\\x";
  pipe.durationSeconds = 42.5;
  RawSession formula = cafe;
  formula.appName = "=HYPERLINK(1,2)";
  formula.durationSeconds = 0;
  return {cafe, pipe, formula};
}

const AppDisplayNameLookup kLookup = [](const std::string& id) {
  return id == "com.example.cafe" ? std::string("Café Über") : std::string();
};

TEST(RawSessionExport, EveryFormatMatchesGolden) {
  const auto sessions = sampleSessions();
  const auto filters = testing::sampleFilters();
  ExportSettings settings;
  std::string all;
  for (const auto format : allExportFormats()) {
    const RawSessionRenderInput input{sessions, settings, filters, kLookup, sampleDate(2025, 3, 7, 9, 30, 0)};
    all += "=== " + rawValue(format) + "\n" + renderRawSessions(input, format) + "\n";
  }
  settings.fieldSelections["details"] = ExportFieldSelection{{ExportField::durationSeconds, ExportField::appName}};
  settings.csvOptions = {CSVDelimiter::tab, CSVQuoteStyle::always, true, false};
  settings.jsonOptions = {JSONStructure::flat, false, true, false};
  settings.markdownOptions.headingStyle = MarkdownHeadingStyle::setext;
  settings.markdownOptions.includeMetadataHeader = false;
  settings.timestampFormat = ExportTimestampFormat::unixEpoch;
  for (const auto format : allExportFormats()) {
    const RawSessionRenderInput input{sessions, settings, filters, kLookup, sampleDate(2025, 3, 7, 9, 30, 0)};
    all += "=== selected " + rawValue(format) + "\n" + renderRawSessions(input, format) + "\n";
  }
  EXPECT_TRUE(::kelvra::testing::matchesGolden(all, std::filesystem::path(KELVRA_EXPORT_FIXTURES) / "raw_sessions.golden"));
}

TEST(RawSessionExport, EmptyCSVForms) {
  const std::vector<RawSession> none;
  const auto filters = testing::sampleFilters();
  ExportSettings settings;
  settings.csvOptions.includeMetadataComments = false;
  settings.csvOptions.includeHeader = false;
  const RawSessionRenderInput input{none, settings, filters, kLookup, sampleDate(2025, 3, 7)};
  EXPECT_EQ(renderRawSessionsCSV(input), "\n");
  settings.csvOptions.includeHeader = true;
  EXPECT_EQ(renderRawSessionsCSV(input), "app_name,start_time,end_time,duration_seconds\n");
}

TEST(RawSessionExport, FilesArePrivateAndFailuresAreWriteErrors) {
  ::kelvra::testing::TempDir dir;
  const auto path = dir / "sessions.csv";
  writeExportFile(path, "x\n");
  EXPECT_EQ(::kelvra::testing::readFile(path), "x\n");
  EXPECT_EQ(::kelvra::testing::permissionsOf(path), 0600u);
  try {
    writeExportFile(path / "a.csv", "x");
    FAIL() << "expected a write failure";
  } catch (const ExportError& error) {
    EXPECT_EQ(error.kind(), ExportError::Kind::writeFailed);
    EXPECT_EQ(std::string(error.what()).rfind("Failed to write export at " + (path / "a.csv").string(), 0), 0u);
  }
}

}  // namespace
}  // namespace kelvra
