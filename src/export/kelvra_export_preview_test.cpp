#include <gtest/gtest.h>

#include "export/export_test_support.h"
#include "export/kelvra_export_preview.h"

namespace kelvra {
namespace {

TEST(ExportPreview, PlansTheFilesARunWouldWrite) {
  const auto record = testing::sampleCombinedRecord();
  const auto preview =
      makeExportPreview(record, {ExportFormat::obsidian, ExportFormat::markdown, ExportFormat::markdown}, "base");
  ASSERT_EQ(preview.files.size(), 2u);
  EXPECT_EQ(preview.files[0].id, "record-1-kelvra-markdown");
  EXPECT_EQ(preview.files[0].filename, "base-markdown.md");
  EXPECT_EQ(preview.files[0].formatName, "Markdown");
  EXPECT_EQ(preview.files[1].filename, "base-obsidian.md");
  EXPECT_EQ(preview.files[1].content, renderExportRecord(record, ExportFormat::obsidian).content);
  EXPECT_FALSE(preview.files[1].isTruncated);
  EXPECT_EQ(preview.files[1].omittedSizeLabel, "0 B");
  EXPECT_EQ(preview.totalRecordCount, 1);
  EXPECT_EQ(preview.renderedRecordCount, 1);
  EXPECT_TRUE(preview.warnings.empty());
  EXPECT_THROW(makeExportPreview(record, {}, "base"), ExportError);
  EXPECT_ANY_THROW(makeExportPreview(record, {ExportFormat::csv}, "../escape"));
}

TEST(ExportPreview, LargeContentIsShortenedInTheMiddle) {
  auto record = testing::sampleRecord();
  auto report = std::get<ExportReport>(record.payload);
  report.sections = {{"Big", {"n"}, {}}};
  for (int i = 0; i < 20000; ++i) report.sections[0].rows.push_back({std::to_string(i)});
  record.payload = report;
  const auto preview = makeExportPreview(record, {ExportFormat::csv}, "big");
  ASSERT_EQ(preview.files.size(), 1u);
  EXPECT_TRUE(preview.files[0].isTruncated);
  EXPECT_NE(preview.files[0].content.find("Preview truncated"), std::string::npos);
  EXPECT_LE(preview.files[0].content.size(), 65536u + 200u);
}

}  // namespace
}  // namespace kelvra
