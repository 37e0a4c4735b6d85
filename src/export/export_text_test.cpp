#include <clocale>

#include <gtest/gtest.h>

#include "export/export_format.h"
#include "export/export_test_support.h"
#include "export/export_text.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

TEST(ExportText, NumberTest) {
  struct Case {
    const char* text;
    bool number;
  };
  const Case cases[] = {{"007", true},  {"0x10", true},  {"-3.5", true},  {"1e3", true},  {" 12", false},
                        {"12 ", false}, {"", false},     {"nan", false},  {"inf", false}, {"-Infinity", false},
                        {"1e999", false}, {"abc", false}, {"\t1", false}};
  for (const auto& c : cases) EXPECT_EQ(isNumberCell(c.text), c.number) << c.text;
  double value = 0;
  ASSERT_TRUE(isNumberCell("0x10", &value));
  EXPECT_EQ(value, 16);
  EXPECT_EQ(jsonCell("007").dump(), "7");
  EXPECT_EQ(jsonCell("nan").dump(), "\"nan\"");
}

TEST(ExportText, NumbersIgnoreTheProcessLocale) {
  const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_EQ(secondsCell(5400), "5400.000");
  EXPECT_EQ(secondsCell(0.25), "0.250");
  EXPECT_EQ(fixedDecimal(12.345, 1), "12.3");
  EXPECT_TRUE(isNumberCell("1.5"));
  if (german) std::setlocale(LC_ALL, "C");
}

TEST(ExportText, CSVQuotingAndFormulaGuard) {
  CSVExportOptions options;
  EXPECT_EQ(csvField("a,b", options), "\"a,b\"");
  EXPECT_EQ(csvField("say \"hi\"", options), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(csvField("line\nbreak", options), "\"line\nbreak\"");
  EXPECT_EQ(csvField("plain", options), "plain");
  EXPECT_EQ(csvField("=SUM(A1)", options), "'=SUM(A1)");
  EXPECT_EQ(csvField("@cmd", options), "'@cmd");
  EXPECT_EQ(csvField("+x", options), "'+x");
  EXPECT_EQ(csvField("-3.5", options), "-3.5");
  EXPECT_EQ(csvField("\tx", options), "'\tx");
  options.delimiter = CSVDelimiter::tab;
  EXPECT_EQ(csvField("a,b", options), "a,b");
  EXPECT_EQ(csvField("a\tb", options), "\"a\tb\"");
  options.quoteStyle = CSVQuoteStyle::never;
  EXPECT_EQ(csvField("a\tb", options), "a\tb");
}

TEST(ExportText, PaddingAndHeadings) {
  EXPECT_EQ(padCells({"a", "bbbb"}, {3, 2}), (std::vector<std::string>{"a  ", "bbbb"}));
  EXPECT_EQ(padCells({"a", "b", "c"}, {1, 1}).size(), 2u);
  EXPECT_EQ(padCellsWithGutter({"é"}, {2}), (std::vector<std::string>{"é   "}));
  EXPECT_EQ(markdownHeading("Report", 1, MarkdownHeadingStyle::setext), "Report\n======");
  EXPECT_EQ(markdownHeading("Report", 2, MarkdownHeadingStyle::setext), "Report\n------");
  EXPECT_EQ(markdownHeading("Report", 3, MarkdownHeadingStyle::setext), "### Report");
  EXPECT_EQ(markdownHeading("\U0001F4F1 Top Apps", 2, MarkdownHeadingStyle::setext),
            "\U0001F4F1 Top Apps\n----------");
  EXPECT_EQ(graphemeCount("\u23F1\uFE0F e\u0301"), 3);
}

TEST(ExportText, MarkdownTablesEscapeAndCap) {
  const std::string longCell(250, 'x');
  const auto lines = markdownGitHubTable({"App Name", "n"}, {{"a|b", "1", "dropped"}, {longCell}, {"x\ny"}}, true, "");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2].substr(0, 20), "| [[a\\|b\\|a\\|b]]    ");
  EXPECT_EQ(lines[2].find("dropped"), std::string::npos);
  EXPECT_EQ(lines[1].size(), 2 + 200 + 3 + 1 + 2u);
  EXPECT_NE(lines[4].find("x<br>y"), std::string::npos);
  const auto html = markdownHTMLTable({"h"}, {}, false, "");
  EXPECT_EQ(html, (std::vector<std::string>{"<table>", "  <thead>", "    <tr>", "      <th>h</th>", "    </tr>",
                                            "  </thead>", "  <tbody>", "  </tbody>", "</table>"}));
  const auto escaped = markdownHTMLTable({"h"}, {{"<a&b>", "kept"}}, false, "");
  EXPECT_EQ(escaped[8], "      <td>&lt;a&amp;b&gt;</td>");
  EXPECT_EQ(escaped[9], "      <td>kept</td>");
}

TEST(ExportText, DateTextsFollowTheTimeZone) {
  const auto moment = testing::sampleDate(2026, 1, 5, 8, 30, 0);
  EXPECT_EQ(exportGeneratedAtString(moment), "2026-01-05T08:30:00Z");
  {
    ::kelvra::testing::ScopedEnv tz("TZ", "CET-1");
    tzset();
    EXPECT_EQ(exportGeneratedAtString(moment), "2026-01-05T09:30:00+01:00");
    EXPECT_EQ(formatTimestamp(ExportTimestampFormat::iso8601DateHour, moment), "2026-01-05T09");
  }
  tzset();
  EXPECT_EQ(formatTimestamp(ExportTimestampFormat::unixEpoch, testing::sampleDate(1969, 12, 31, 23, 59, 59)), "-1");
  EXPECT_EQ(formatTimestamp(ExportTimestampFormat::dateOnly, moment), "2026-01-05");
}

TEST(ExportText, FormatVocabulary) {
  EXPECT_FALSE(exportFormatFromRaw("Markdown"));
  EXPECT_EQ(exportFormatFromRaw("obsidian"), ExportFormat::obsidian);
  EXPECT_EQ(fileExtension(ExportFormat::obsidian), "md");
  EXPECT_EQ(ExportError::writeFailed("/x", "disk full").what(), std::string("Failed to write export at /x. disk full"));
}

}  // namespace
}  // namespace kelvra
