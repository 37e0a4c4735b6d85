#include <gtest/gtest.h>

#include "export/export_test_support.h"
#include "export/export_text.h"
#include "tests/support/golden.h"

namespace kelvra {
namespace {

using testing::sampleCombinedRecord;
using testing::sampleRecord;

std::filesystem::path golden(const std::string& name) {
  return std::filesystem::path(KELVRA_EXPORT_FIXTURES) / name;
}

TEST(ExportRenderers, ReportInEveryFormatMatchesGolden) {
  const auto record = sampleRecord();
  for (const auto format : allExportFormats()) {
    const auto rendered = renderExportRecord(record, format);
    EXPECT_EQ(rendered.contentType, contentType(format));
    EXPECT_TRUE(::kelvra::testing::matchesGolden(rendered.content, golden("report." + rawValue(format) + ".golden")));
  }
}

TEST(ExportRenderers, CombinedInEveryFormatMatchesGolden) {
  const auto record = sampleCombinedRecord();
  for (const auto format : allExportFormats()) {
    const auto rendered = renderExportRecord(record, format);
    EXPECT_TRUE(
        ::kelvra::testing::matchesGolden(rendered.content, golden("combined." + rawValue(format) + ".golden")));
  }
}

TEST(ExportRenderers, AlternativeOptionsMatchGolden) {
  auto record = sampleRecord();
  record.settings.csvOptions = {CSVDelimiter::semicolon, CSVQuoteStyle::always, true, false};
  record.settings.jsonOptions = {JSONStructure::flat, false, true, false};
  record.settings.markdownOptions.headingStyle = MarkdownHeadingStyle::setext;
  record.settings.markdownOptions.tableStyle = MarkdownTableStyle::simple;
  record.settings.markdownOptions.linkAppsToNotes = true;
  record.settings.markdownOptions.includeEmoji = false;
  std::string all;
  for (const auto format : {ExportFormat::csv, ExportFormat::json, ExportFormat::markdown})
    all += "=== " + rawValue(format) + "\n" + renderExportRecord(record, format).content + "\n";
  record.settings.markdownOptions.tableStyle = MarkdownTableStyle::html;
  all += "=== html\n" + renderExportRecord(record, ExportFormat::markdown).content + "\n";
  auto combined = sampleCombinedRecord();
  combined.settings = record.settings;
  combined.settings.markdownOptions.includeEmoji = true;
  combined.settings.markdownOptions.tableStyle = MarkdownTableStyle::github;
  for (const auto format : {ExportFormat::csv, ExportFormat::json, ExportFormat::markdown})
    all += "=== combined " + rawValue(format) + "\n" + renderExportRecord(combined, format).content + "\n";
  EXPECT_TRUE(::kelvra::testing::matchesGolden(all, golden("options.golden")));
}

TEST(ExportRenderers, FlatJSONShapes) {
  auto record = sampleRecord();
  record.settings.jsonOptions = {JSONStructure::flat, false, false, false};
  auto report = std::get<ExportReport>(record.payload);
  report.sections.clear();
  EXPECT_EQ(renderReportJSON(report, record.settings), "[]");
  report.sections.push_back({"T", {"a"}, {{"1"}}});
  EXPECT_EQ(renderReportJSON(report, record.settings), R"([{"a":1}])");
  CombinedExportPayload combined;
  combined.reports[ExportSection::apps] = report;
  combined.sections = {ExportSection::apps};
  EXPECT_EQ(renderCombinedJSON(combined, record), R"([{"name":"apps","display_name":"Top Apps","data":[{"a":1}]}])");
}

TEST(ExportRenderers, EmptyReportCSVIsOneLineFeed) {
  ExportSettings settings;
  settings.csvOptions.includeMetadataComments = false;
  EXPECT_EQ(renderReportCSV(ExportReport{}, settings), "\n");
}

TEST(ExportRenderers, FilterSummaryCountsSelections) {
  auto filters = testing::sampleFilters();
  filters.selectedCategories = {"Work"};
  filters.granularity = TimeGranularity::month;
  EXPECT_EQ(filterSummary(filters),
            "date_range=2025-03-01..2025-03-07; granularity=month; apps=2 app(s); categories=1 category(s); "
            "heatmap=all");
}

}  // namespace
}  // namespace kelvra
