#include <gtest/gtest.h>

#include "base/clock.h"
#include "export/export_section_builders.h"
#include "export/export_test_support.h"
#include "export/fake_export_data_service.h"
#include "export/export_text.h"
#include "export/kelvra_export_record.h"

namespace kelvra {
namespace {

using testing::sampleDate;

class SectionBuilders : public ::testing::Test {
 protected:
  ExportDataSources sources() {
    return {&data, &browsing, [](const std::string& id) { return id == "com.example.cafe" ? "Café" : ""; }, &clock};
  }
  FakeExportDataService data;
  FakeExportBrowsingService browsing;
  ManualClock clock{sampleDate(2025, 3, 7, 10, 15, 0)};
  FilterSnapshot filters = testing::sampleFilters();
  ExportSettings settings;
};

TEST_F(SectionBuilders, EveryEmptySectionHasItsHeadersAndDestination) {
  for (const auto section : allExportSections()) {
    const auto report = buildSectionReport(sources(), section, filters, settings);
    ASSERT_EQ(report.sections.size(), 1u) << rawValue(section);
    EXPECT_EQ(report.title, title(section));
    EXPECT_FALSE(report.sections.front().headers.empty());
    EXPECT_EQ(report.filterSummary, filterSummary(filters));
    EXPECT_EQ(report.generatedAt, clock.now());
  }
  const auto summary = buildSectionReport(sources(), ExportSection::summary, filters, settings);
  EXPECT_EQ(summary.sections.front().rows,
            (TableRows{{"total_seconds", "0.000"}, {"average_daily_seconds", "0.000"}, {"focus_blocks", "0"}}));
  EXPECT_EQ(buildSectionReport(sources(), ExportSection::periodComparison, filters, settings).sections.front().rows.size(),
            5u);
  EXPECT_EQ(buildSectionReport(sources(), ExportSection::webHistory, filters, settings).destination,
            NavigationDestination::webHistory);
  EXPECT_EQ(browsing.visitLimit, 10000);
}

TEST_F(SectionBuilders, CellsFollowTheirForms) {
  data.apps = {{"com.example.cafe", 5400, 3}, {"Other", 0.25, 1}, {"org.unknown.tool", 1, 1}};
  data.transitions = {{"com.a", "com.b", 3}, {"com.b", "com.a", 9}};
  data.delta.appDeltas = {{"A", 60, 0}, {"B", 0, 0}, {"C", 60, 120}};
  for (int i = 0; i < 25; ++i) data.delta.appDeltas.push_back({"X" + std::to_string(i), 1, 1});
  browsing.domains = {{"example.test", 4, std::nullopt, sampleDate(2025, 3, 2)}};
  browsing.visits = {{"id", "https://e.test", "T", "e.test", sampleDate(2025, 3, 2, 1), std::nullopt,
                      web_history::BrowserSource::edge}};
  data.keystrokes = {{sampleDate(2025, 3, 2), "com.x", std::nullopt, 12, 1048576, "a", true, false}};
  data.mouse = {{sampleDate(2025, 3, 2), std::nullopt, "App", 1, 0, 10.25, 3, 2, 1.005, std::nullopt}};
  settings.timestampFormat = ExportTimestampFormat::unixEpoch;

  EXPECT_EQ(buildSectionReport(sources(), ExportSection::apps, filters, settings).sections.front().rows,
            (TableRows{{"Café", "5400.000", "3"}, {"Other", "0.250", "1"}, {"org.unknown.tool", "1.000", "1"}}));
  EXPECT_EQ(buildSectionReport(sources(), ExportSection::appTransitions, filters, settings).sections.front().rows,
            (TableRows{{"com.a", "com.b", "3", "25.0"}, {"com.b", "com.a", "9", "75.0"}}));
  const auto comparison = buildSectionReport(sources(), ExportSection::periodComparison, filters, settings);
  ASSERT_EQ(comparison.sections.front().rows.size(), 25u);
  EXPECT_EQ(comparison.sections.front().rows[5], (std::vector<std::string>{"app_delta:A", "100.0"}));
  EXPECT_EQ(comparison.sections.front().rows[6], (std::vector<std::string>{"app_delta:B", "0.0"}));
  EXPECT_EQ(comparison.sections.front().rows[7], (std::vector<std::string>{"app_delta:C", "-50.0"}));
  EXPECT_EQ(data.previousFilters.startDate, sampleDate(2025, 2, 23));
  EXPECT_EQ(data.previousFilters.endDate, filters.startDate);
  EXPECT_EQ(buildSectionReport(sources(), ExportSection::topDomains, filters, settings).sections.front().rows,
            (TableRows{{"example.test", "4", "", "1740873600"}}));
  EXPECT_EQ(buildSectionReport(sources(), ExportSection::webHistory, filters, settings).sections.front().rows.front()[4],
            "Edge");
  EXPECT_EQ(buildSectionReport(sources(), ExportSection::inputRawKeystrokes, filters, settings).sections.front().rows,
            (TableRows{{"1740873600", "com.x", "", "12", "1048576", "a", "1", "0"}}));
  EXPECT_EQ(buildSectionReport(sources(), ExportSection::inputRawMouseEvents, filters, settings).sections.front().rows,
            (TableRows{{"1740873600", "", "App", "1", "0", "10.2", "3.0", "2", "1.00", ""}}));
}

TEST_F(SectionBuilders, QueryErrorsPropagate) {
  data.error = "database is locked";
  EXPECT_THROW(buildSectionReport(sources(), ExportSection::apps, filters, settings), std::runtime_error);
  data.error.clear();
  data.failIntensity = true;
  EXPECT_THROW(buildInputTrackingReport(sources(), filters, settings, clock.now(), ""), std::runtime_error);
  data.failIntensity = false;
  const auto report = buildInputTrackingReport(sources(), filters, settings, clock.now(), "s");
  ASSERT_EQ(report.sections.size(), 6u);
  EXPECT_EQ(report.title, "Input Tracking");
  EXPECT_EQ(report.sections[3].title, "Typing Intensity");
}

TEST(ExportAppDisplayName, OnlyIdentifiersAreLookedUp) {
  int lookups = 0;
  const AppDisplayNameLookup lookup = [&](const std::string&) {
    ++lookups;
    return std::string("Resolved");
  };
  EXPECT_EQ(exportAppDisplayName("Other", lookup), "Other");
  EXPECT_EQ(exportAppDisplayName("Unknown", lookup), "Unknown");
  EXPECT_EQ(exportAppDisplayName("Firefox", lookup), "Firefox");
  EXPECT_EQ(lookups, 0);
  EXPECT_EQ(exportAppDisplayName("org.mozilla.firefox", lookup), "Resolved");
  EXPECT_EQ(exportAppDisplayName("org.mozilla.firefox", [](const std::string&) { return std::string(); }),
            "org.mozilla.firefox");
}

}  // namespace
}  // namespace kelvra
