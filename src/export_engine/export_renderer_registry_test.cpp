#include "export_engine/export_renderer_registry.h"

#include <gtest/gtest.h>

namespace kelvra::ExportKit {
namespace {

using namespace std::chrono;
using nlohmann::json;

struct TestRecord {
  std::string id() const { return "r"; }
  ExportDate date() const { return {}; }
};

AnyExportRenderer<TestRecord> renderer(ExportFormatDescriptor descriptor) {
  const auto type = descriptor.contentType;
  const auto id = descriptor.id;
  return AnyExportRenderer<TestRecord>(
      std::move(descriptor),
      [type, id](const TestRecord& record, const ExportRenderContext& context) {
        if (id == "broken") throw std::runtime_error("cannot render");
        return RenderedExport{
            id + ":" + record.id() + ":" + (context.userInfo.count("k") ? "k" : ""), type};
      });
}

ExportRendererRegistry<TestRecord> applicationRegistry() {
  return ExportRendererRegistry<TestRecord>({
      renderer({"kelvra-obsidian", "Obsidian", "md", "-obsidian", "text/markdown", "50-obsidian"}),
      renderer({"kelvra-csv", "CSV", "csv", std::nullopt, "text/csv", "10-csv"}),
      renderer({"kelvra-json", "JSON", "json", std::nullopt, "application/json", "20-json"}),
      renderer({"kelvra-markdown", "Markdown", "md", "-markdown", "text/markdown", "40-markdown"}),
      renderer({"kelvra-yaml", "YAML", "yaml", std::nullopt, "application/x-yaml", "30-yaml"}),
  });
}

std::vector<std::string> names(const std::vector<ResolvedExportFormat>& resolved) {
  std::vector<std::string> result;
  for (const auto& r : resolved) result.push_back(r.descriptor.id + "=" + r.filename);
  return result;
}

TEST(ExportFormatDescriptorTest, SortKeyDefaultAndCoding) {
  const ExportFormatDescriptor descriptor("id", "Display", "md", std::nullopt, "text/markdown");
  EXPECT_EQ(descriptor.defaultSortKey, "Display");
  const json encoded = descriptor;
  EXPECT_FALSE(encoded.contains("collisionSuffix"));
  EXPECT_EQ(encoded.get<ExportFormatDescriptor>(), descriptor);
  auto withoutSortKey = encoded;
  withoutSortKey.erase("defaultSortKey");
  EXPECT_ANY_THROW(withoutSortKey.get<ExportFormatDescriptor>());
}

TEST(ExportRendererRegistryTest, DuplicateAndMissingIdentifiers) {
  try {
    ExportRendererRegistry<TestRecord>({renderer({"x", "X", "a", std::nullopt, "t"}),
                                        renderer({"x", "Y", "b", std::nullopt, "t"})});
    FAIL();
  } catch (const ExportRendererRegistryError& error) {
    EXPECT_EQ(error.kind(), ExportRendererRegistryError::Kind::duplicateFormatID);
    EXPECT_EQ(error.description(), "Duplicate export renderer registered for format id 'x'.");
  }
  const auto registry = applicationRegistry();
  try {
    registry.resolveFormats("day", std::vector<std::string>{"kelvra-csv", "zzz"});
    FAIL();
  } catch (const ExportRendererRegistryError& error) {
    EXPECT_EQ(error.description(), "No export renderer registered for format id 'zzz'.");
  }
  EXPECT_THROW(registry.render(TestRecord{}, "zzz", ExportRenderContext::current()),
               ExportRendererRegistryError);
  EXPECT_TRUE(ExportRendererRegistry<TestRecord>(std::vector<AnyExportRenderer<TestRecord>>{})
                  .descriptors()
                  .empty());
}

TEST(ExportRendererRegistryTest, ListingOrderAndSelection) {
  const ExportRendererRegistry<TestRecord> registry({
      renderer({"z", "Z", "json", std::nullopt, "t", "20-json"}),
      renderer({"b", "B", "csv", std::nullopt, "t", "10-csv"}),
      renderer({"a", "A", "csv", std::nullopt, "t", "10-csv"}),
  });
  EXPECT_EQ(registry.formatIDs(), (std::vector<std::string>{"a", "b", "z"}));
  const auto selected = registry.selectedDescriptors(std::vector<std::string>{"z", "a", "a"});
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(selected[0].id, "a");
  EXPECT_EQ(selected[1].id, "z");
  EXPECT_EQ(registry.selectedDescriptors(std::nullopt).size(), 3u);
  EXPECT_TRUE(registry.selectedDescriptors(std::vector<std::string>{}).empty());
}

TEST(ExportRendererRegistryTest, RendersThroughTheRendererAndPassesItsErrors) {
  const auto registry = applicationRegistry();
  ExportRenderContext context = ExportRenderContext::current();
  context.userInfo["k"] = "v";
  EXPECT_EQ(registry.render(TestRecord{}, "kelvra-csv", context),
            (RenderedExport{"kelvra-csv:r:k", "text/csv"}));
  const ExportRendererRegistry<TestRecord> broken(
      {renderer({"broken", "B", "txt", std::nullopt, "t"})});
  EXPECT_THROW(broken.render(TestRecord{}, "broken", context), std::runtime_error);
  EXPECT_EQ(ExportRenderContext::current(), ExportRenderContext::current());
}

TEST(ExportRendererRegistryTest, StreamingRenderersWriteWhatTheyRender) {
  const auto streaming = AnyExportRenderer<TestRecord>::streaming(
      {"s", "S", "txt", std::nullopt, "text/plain"},
      [](const TestRecord&, const ExportRenderContext&, ExportTextSink& sink) {
        sink.write("one,");
        sink.write("two");
        return std::string("text/plain");
      });
  const ExportRendererRegistry<TestRecord> registry({streaming, renderer({"w", "W", "txt", std::nullopt, "t"})});
  StringExportTextSink sink;
  EXPECT_EQ(registry.renderTo(TestRecord{}, "s", ExportRenderContext::current(), sink), "text/plain");
  EXPECT_EQ(sink.text(), "one,two");
  EXPECT_EQ(registry.render(TestRecord{}, "s", ExportRenderContext::current()),
            (RenderedExport{"one,two", "text/plain"}));
  // A renderer that only renders whole is written whole.
  StringExportTextSink whole;
  const auto type = registry.renderTo(TestRecord{}, "w", ExportRenderContext::current(), whole);
  EXPECT_EQ((RenderedExport{whole.text(), type}),
            registry.render(TestRecord{}, "w", ExportRenderContext::current()));
}

TEST(ExportRendererRegistryTest, ResolvesCollidingOutputNames) {
  const auto registry = applicationRegistry();
  EXPECT_EQ(
      names(registry.resolveFormats("2024-03-07",
                                    std::vector<std::string>{"kelvra-markdown", "kelvra-csv"})),
      (std::vector<std::string>{"kelvra-csv=2024-03-07.csv", "kelvra-markdown=2024-03-07.md"}));
  EXPECT_EQ(names(registry.resolveFormats(
                "2024-03-07", std::vector<std::string>{"kelvra-obsidian", "kelvra-markdown"})),
            (std::vector<std::string>{"kelvra-markdown=2024-03-07-markdown.md",
                                      "kelvra-obsidian=2024-03-07-obsidian.md"}));
  EXPECT_EQ(registry.resolveFormats("d", std::nullopt).size(), 5u);
  EXPECT_TRUE(registry.resolveFormats("d", std::vector<std::string>{}).empty());

  // Fallbacks: the identifier token, then a counter.
  const ExportRendererRegistry<TestRecord> txt({
      renderer({"a", "A", "txt", std::nullopt, "t", "1"}),
      renderer({"c", "C", "txt", "-b", "t", "2"}),
      renderer({"b", "B", "txt", std::nullopt, "t", "3"}),
  });
  EXPECT_EQ(names(txt.resolveFormats("day", std::nullopt)),
            (std::vector<std::string>{"a=day.txt", "c=day-b.txt", "b=day-b-2.txt"}));

  // Extension case and dots do not matter; an empty extension still gets its dot.
  const ExportRendererRegistry<TestRecord> upper({
      renderer({"up", "Up", ".MD", "-up", "t", "1"}),
      renderer({"low", "Low", "md", "-low", "t", "2"}),
      renderer({"none", "None", "..", std::nullopt, "t", "3"}),
  });
  EXPECT_EQ(names(upper.resolveFormats("day", std::nullopt)),
            (std::vector<std::string>{"up=day-up.md", "low=day-low.md", "none=day."}));

  // Names differing only in case do not collide; identical suffixes fall back.
  const ExportRendererRegistry<TestRecord> same({
      renderer({"my.format/2", "1", "md", std::nullopt, "t", "1"}),
      renderer({"...", "2", "md", std::nullopt, "t", "2"}),
  });
  EXPECT_EQ(names(same.resolveFormats("Day", std::nullopt)),
            (std::vector<std::string>{"my.format/2=Day.md", "...=Day-format.md"}));
}

TEST(ExportRendererRegistryTest, IdentifierTokens) {
  EXPECT_EQ(exportFormatIdentifierToken("my.format/2"), "my-format-2");
  EXPECT_EQ(exportFormatIdentifierToken("..."), "format");
  EXPECT_EQ(exportFormatIdentifierToken("Résumé_x"), "Résumé_x");
  EXPECT_EQ(exportFormatIdentifierToken("a  b"), "a--b");
  EXPECT_EQ(exportFormatIdentifierToken("日本-語"), "日本-語");
}

}  // namespace
}  // namespace kelvra::ExportKit
