#include "export_engine/export_preview.h"

#include <gtest/gtest.h>

#include <array>

namespace kelvra::ExportKit {
namespace {

using namespace std::chrono;
using Display = ExportPreviewDisplayContent;

std::string marker(const std::string& omitted, const std::string& total) {
  return "\n\n\u2026 Preview truncated: " + omitted + " omitted from the middle of this " + total +
         " file. \u2026\n\n";
}

TEST(ExportPreviewDisplayContentTest, SizeLabels) {
  const std::vector<std::pair<std::int64_t, std::string>> cases{
      {0, "0 B"},       {-5, "-5 B"},           {1023, "1023 B"},    {1024, "1.0 KB"},
      {1536, "1.5 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {5LL << 30, "5120.0 MB"},
  };
  for (const auto& [bytes, label] : cases)
    EXPECT_EQ(Display::formatByteCount(bytes), label) << bytes;
}

TEST(ExportPreviewDisplayContentTest, WholeEmptyAndTruncatedASCII) {
  EXPECT_EQ(Display("").text, "(empty file)");
  const std::string exact(65536, 'a');
  EXPECT_EQ(Display(exact).text, exact);
  EXPECT_FALSE(Display(exact).isTruncated());

  const std::string oneOver = std::string(49152, 'h') + "x" + std::string(16384, 't');
  const Display cut(oneOver);
  EXPECT_EQ(cut.omittedByteCount, 1);
  EXPECT_EQ(cut.text, std::string(49152, 'h') + marker("1 B", "64.0 KB") + std::string(16384, 't'));

  const Display big(std::string(100000, 'a'));
  EXPECT_EQ(big.omittedByteCount, 34464);
  EXPECT_EQ(big.omittedSizeLabel(), "33.7 KB");
  EXPECT_EQ(big.originalSizeLabel(), "97.7 KB");
  EXPECT_NE(big.text.find(marker("33.7 KB", "97.7 KB")), std::string::npos);
}

TEST(ExportPreviewDisplayContentTest, CutsAtGraphemeBoundaries) {
  const std::string thumbs =
      "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // thumbs up + skin tone: 8 bytes, one character
  const std::string eAcute = "e\xCC\x81";  // e + combining acute: 3 bytes, one character
  {
    // Head budget 10 ends inside the second emoji cluster: back off to 8.
    const Display d(thumbs + thumbs + "tail", 14, 10, 4);
    EXPECT_EQ(d.text.substr(0, 8), thumbs);
    EXPECT_EQ(d.text.substr(8, 2), "\n\n");
    EXPECT_EQ(d.omittedByteCount, 20 - 8 - 4);
  }
  {
    // Head budget 2 would split the combining mark from its base.
    const Display d(eAcute + eAcute + "xyz", 3, 2, 1);
    EXPECT_EQ(d.text.substr(0, 5), "\n\n\u2026");
    EXPECT_EQ(d.omittedByteCount, 9 - 0 - 1);
  }
  {
    // The tail begins on a boundary: a budget of 5 covers only one combined e.
    const Display d("abc" + eAcute + eAcute, 6, 1, 5);
    EXPECT_EQ(d.text.substr(d.text.size() - 3), eAcute);
    EXPECT_EQ(d.omittedByteCount, 9 - 1 - 3);
  }
  {
    // A limit of 0 behaves as 1.
    EXPECT_EQ(Display("abc", 0).text.substr(0, 1), "a");
    EXPECT_EQ(Display("\xC3\xA9"
                      "bc",
                      -4)
                  .text.substr(0, 2),
              "\n\n");
  }
}

// The sink keeps only what it shows, yet shows what the whole text shows,
// whatever pieces the text arrives in.
TEST(ExportPreviewDisplayContentTest, StreamedTextShowsTheSameAsTheWholeText) {
  const std::string thumbs = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
  const std::string eAcute = "e\xCC\x81";
  std::string mixed;
  for (int i = 0; i < 9000; ++i) mixed += (i % 3 == 0 ? thumbs : i % 3 == 1 ? eAcute : std::string("x,\n"));
  const std::vector<std::string> texts{"", "short", std::string(65536, 'a'), std::string(65537, 'a'),
                                       std::string(300000, 'b'), mixed};
  const std::vector<std::array<std::int64_t, 3>> budgets{{65536, 49152, 16384}, {14, 10, 4}, {0, 49152, 16384},
                                                         {1000, 999, 999}};
  for (const auto& text : texts) {
    for (const auto& [limit, head, tail] : budgets) {
      for (const size_t piece : {size_t{1}, size_t{7}, size_t{70000}}) {
        if (piece == 1 && text.size() > 70000) continue;
        ExportPreviewDisplaySink sink(limit, head, tail);
        for (size_t offset = 0; offset < text.size(); offset += piece)
          sink.write(std::string_view(text).substr(offset, piece));
        EXPECT_EQ(sink.finish(), Display(text, limit, head, tail)) << text.size() << " " << limit << " " << piece;
        EXPECT_EQ(sink.byteCount(), static_cast<std::int64_t>(text.size()));
      }
    }
  }
}

struct Rec {
  std::string recordID;
  std::string id() const { return recordID; }
  ExportDate date() const { return sys_days{2024y / 3 / 7}; }
};

ExportRendererRegistry<Rec> registry() {
  auto renderer = [](std::string id, std::string type) {
    return AnyExportRenderer<Rec>(ExportFormatDescriptor(id, id, id, std::nullopt, type),
                                  [id, type](const Rec& r, const ExportRenderContext&) {
                                    return RenderedExport{id + " of " + r.recordID, type};
                                  });
  };
  return ExportRendererRegistry<Rec>(
      {renderer("csv", "text/csv"), renderer("md", "text/markdown")});
}

ExportPreviewRequest<int, Rec> request(int inputs, std::set<int> empty, std::vector<int>* fetched) {
  std::vector<int> all;
  for (int i = 1; i <= inputs; ++i) all.push_back(i);
  return ExportPreviewRequest<int, Rec>{
      all,
      {"md", "csv"},
      AnyExportRecordDataSource<int, Rec>([empty, fetched](const int& i) {
        fetched->push_back(i);
        if (empty.count(i))
          return ExportFetchedRecord<Rec>{std::nullopt, {{"none", std::to_string(i)}}};
        return ExportFetchedRecord<Rec>{Rec{std::to_string(i)}, {}};
      }),
      registry(),
      ExportRenderContext::current(),
      true,
      [](const int& i) { return ExportRecordReference(std::to_string(i), std::nullopt); },
      [](const Rec& r, const ExportFormatDescriptor& f, const RenderedExport& rendered) {
        PlannedExportFile file;
        file.id = r.recordID + "." + f.id;
        file.role = PlannedExportFile::Role::aggregate(f.id);
        file.relativePath = file.id;
        file.content = rendered.content;
        if (f.id == "csv") {
          file.contentType = "text/plain";
          file.warnings = {{"csv", "planned"}};
        }
        return file;
      },
      [](const Rec& r, const std::vector<PlannedExportFile>& aggregates) {
        PlannedExportFile extra;
        extra.id = r.recordID + ".extra";
        extra.role = PlannedExportFile::Role::supplemental("p");
        extra.relativePath = extra.id;
        extra.content = std::to_string(aggregates.size());
        extra.warnings = {{"file", "w"}};
        return ExportPreviewSupplementalPlan{{extra}, {{"plan", "w"}}};
      }};
}

TEST(ExportPreviewBuilderTest, VisitsFromTheEndWithinLimits) {
  std::vector<int> fetched;
  const auto preview =
      ExportPreviewBuilder<int, Rec>().buildPreview(request(10, {8, 9, 10}, &fetched));
  EXPECT_EQ(fetched, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3}));
  ASSERT_EQ(preview.records.size(), 5u);
  EXPECT_EQ(preview.records[0].reference, ExportRecordReference("7", sys_days{2024y / 3 / 7}));
  EXPECT_EQ(preview.records[4].reference.id, "3");
  EXPECT_EQ(preview.fetchAttemptCount, 8);
  EXPECT_EQ(preview.totalRecordCount, 10);
  EXPECT_EQ(preview.renderedRecordCount, 5);

  const auto& files = preview.records[0].files;
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].id, "7.csv");  // listing order, not selection order
  EXPECT_EQ(files[0].contentType, "text/plain");
  EXPECT_EQ(files[1].contentType, "text/markdown");
  EXPECT_EQ(files[1].format->id, "md");
  EXPECT_EQ(files[2].content, "2");
  EXPECT_EQ(preview.filesByDate().size(), 1u);
  // Fetch warnings, then per record: the aggregate's, the plan's, the plan file's.
  EXPECT_EQ(preview.warnings.at(3).id, "csv");
  EXPECT_EQ(preview.warnings.at(4).id, "plan");
  EXPECT_EQ(preview.warnings.at(5).id, "file");
}

TEST(ExportPreviewBuilderTest, DisplayLimitsKeepOnlyTheDisplayContent) {
  std::vector<int> fetched;
  auto streamed = request(2, {}, &fetched);
  streamed.displayLimits = ExportPreviewDisplayLimits{6, 3, 2};
  const auto preview = ExportPreviewBuilder<int, Rec>().buildPreview(streamed);
  const auto whole = ExportPreviewBuilder<int, Rec>().buildPreview(request(2, {}, &fetched));
  ASSERT_EQ(preview.records.size(), 2u);
  const auto& record = preview.records[0];
  ASSERT_EQ(record.displayContents.size(), 3u);
  for (size_t i = 0; i < record.files.size(); ++i) {
    const auto& full = whole.records[0].files[i];
    EXPECT_EQ(record.displayContents[i], Display(full.content, 6, 3, 2)) << i;
    EXPECT_EQ(record.files[i].byteCount(), full.contentByteCount()) << i;
  }
  EXPECT_TRUE(record.files[0].content.empty());  // rendered into the sink only
  EXPECT_EQ(record.files[0].contentType, "text/plain");
  EXPECT_EQ(record.files[1].contentType, "text/markdown");
  EXPECT_EQ(preview.warnings, whole.warnings);
  EXPECT_TRUE(whole.records[0].displayContents.empty());
}

TEST(ExportPreviewBuilderTest, LimitsAndEmptySelections) {
  std::vector<int> fetched;
  auto preview = ExportPreviewBuilder<int, Rec>().buildPreview(request(20, {}, &fetched));
  EXPECT_EQ(preview.fetchAttemptCount, 5);
  fetched.clear();
  std::set<int> allEmpty;
  for (int i = 1; i <= 20; ++i) allEmpty.insert(i);
  preview = ExportPreviewBuilder<int, Rec>().buildPreview(request(20, allEmpty, &fetched));
  EXPECT_EQ(preview.fetchAttemptCount, 14);
  EXPECT_TRUE(preview.records.empty());
  EXPECT_EQ(preview.warnings.size(), 14u);

  fetched.clear();
  auto noFormats = request(3, {}, &fetched);
  noFormats.selectedFormatIDs.clear();
  preview = ExportPreviewBuilder<int, Rec>().buildPreview(noFormats);
  EXPECT_TRUE(fetched.empty());
  EXPECT_EQ(preview.totalRecordCount, 3);
  noFormats.requiresFormats = false;
  preview = ExportPreviewBuilder<int, Rec>().buildPreview(noFormats);
  EXPECT_EQ(preview.records.at(0).files.size(), 1u);  // only the supplemental file

  const ExportPreviewBuilder<int, Rec> none(-3, -1);
  EXPECT_EQ(none.maxRenderedRecords, 0);
  EXPECT_EQ(none.maxFetchAttempts, 0);
  fetched.clear();
  EXPECT_TRUE(none.buildPreview(request(3, {}, &fetched)).records.empty());
  EXPECT_TRUE(fetched.empty());

  auto unknown = request(3, {}, &fetched);
  unknown.selectedFormatIDs = {"nope"};
  const ExportPreviewBuilder<int, Rec> builder;
  EXPECT_THROW(builder.buildPreview(unknown), ExportRendererRegistryError);
}

}  // namespace
}  // namespace kelvra::ExportKit
