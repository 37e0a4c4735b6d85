#include "export_engine/markdown_merge_strategy.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvra::ExportKit {
namespace {

using M = MarkdownMergeStrategy;

TEST(MarkdownMergeStrategyTest, HeadingLevelsAndNames) {
  EXPECT_EQ(M::headingLevel("## Top apps"), 2);
  EXPECT_EQ(M::headingLevel("##Top"), 0);
  EXPECT_EQ(M::headingLevel("#"), 0);
  EXPECT_EQ(M::headingLevel("  \t### Indented"), 3);
  EXPECT_EQ(M::normalizeSectionName("## Top Apps (Today)"), "top apps today");
  EXPECT_EQ(M::normalizeSectionName("## R\xC3\xA9sum\xC3\xA9"), "rsum");
  EXPECT_EQ(M::normalizeSectionName("## Notes\r"), "notes");
  EXPECT_EQ(M::sectionLevel("# A\n### Daily Summary\n", {"daily summary"}), 3);
  EXPECT_EQ(M::sectionLevel("### Daily Summary\n", {"Daily Summary"}), 2);
  EXPECT_EQ(M::sectionLevel("### Daily Summary\n", {}), 2);
}

TEST(MarkdownMergeStrategyTest, ReplacesKeepsAndAppendsSections) {
  const std::string old = "# Report\n## Summary\nold\n## Notes\nmine";
  const std::string incoming = "## Summary\nnew";
  EXPECT_EQ(M({}, true).merge(old, incoming), "# Report\n## Summary\nnew\n## Notes\nmine\n");
  EXPECT_EQ(M({}, false).merge(old, incoming), "## Summary\nnew\n## Notes\nmine\n");

  EXPECT_EQ(M().merge("## A\na\n", "## B\nb\n## A\nA2\n## C\nc\n"), "## A\nA2\n## B\nb\n## C\nc\n");
  // Old duplicates are both replaced; among new duplicates the later wins.
  EXPECT_EQ(M().merge("## A\n1\n## A\n2\n", "## a\nx\n## A!\ny\n"), "## A!\ny\n## A!\ny\n");
  // Matched by normalized name even across heading spelling.
  EXPECT_EQ(M().merge("## Top Apps\nold\n", "##  top apps!\nnew\n"), "##  top apps!\nnew\n");
}

TEST(MarkdownMergeStrategyTest, ManagedNamesChooseTheLevelPerText) {
  const M strategy({"daily summary"}, true);
  const std::string old = "# Title\n### Daily Summary\nold\n### Other\nkeep\n";
  const std::string incoming = "### Daily Summary\nnew\n";
  EXPECT_EQ(strategy.merge(old, incoming), "# Title\n### Daily Summary\nnew\n### Other\nkeep\n");
  // The new text has no managed heading: it is split at level 2, so it has no
  // sections and only its preamble could matter.
  EXPECT_EQ(strategy.merge(old, "### Other\nreplaced?\n"), old);
}

TEST(MarkdownMergeStrategyTest, MergingADocumentWithItselfChangesNothing) {
  const std::vector<std::string> documents{
      "---\ntitle: Day\ntags:\n  - a\n  - b\n---\nintro\n\n## One\n1\n\n## Two\n2\n",
      "## Only\ntext\n",
      "just a preamble\n",
      "ends without sections\n\n",
      "---\ntitle:   spaced\n---\n## A\n",
      "",
  };
  for (const auto& document : documents) {
    EXPECT_EQ(M().merge(document, document), document) << document;
    EXPECT_EQ(M({}, false).merge(document, document), document) << document;
    const auto once = M().merge(document, document);
    EXPECT_EQ(M().merge(once, document), document) << document;
  }
}

// Reads at most three bytes at a time, so lines, headings and the
// frontmatter delimiters are cut between reads.
class TrickleSource final : public ExportTextSource {
 public:
  explicit TrickleSource(std::string text) : m_text(std::move(text)) {}
  std::int64_t size() const override { return static_cast<std::int64_t>(m_text.size()); }
  std::size_t read(std::int64_t offset, char* buffer, std::size_t length) const override {
    return StringExportTextSource(m_text).read(offset, buffer, std::min<std::size_t>(length, 3));
  }

 private:
  std::string m_text;
};

TEST(MarkdownMergeStrategyTest, StreamedMergeGivesTheBytesOfTheWholeOne) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"---\ntitle: A\n---\n# Report\n## Summary\nold\n## Notes\nmine", "---\ndate: 2\n---\n## Summary\nnew"},
      {"## A\n1\n## A\n2\n", "## a\nx\n## A!\ny\n## B\nb\n"},
      {"pre\n\n", "## S\r\nbody\r\n"},
      {"---\nunclosed\n## S\nold\n", ""},
      {"", "---\n---\n## Only\ntext"},
  };
  const M strategy({"summary"}, false);
  for (const auto& [old, incoming] : cases) {
    StringExportTextSink out;
    strategy.mergeStreamed(TrickleSource(old), TrickleSource(incoming), PlannedExportFile{}, out);
    // The whole-text merge the strategy had before it streamed.
    const auto oldDocument = M::parse(old, M::sectionLevel(old, strategy.managedSectionNames));
    const auto newDocument = M::parse(incoming, M::sectionLevel(incoming, strategy.managedSectionNames));
    std::string expected = M::mergeFrontmatter(oldDocument.frontmatter, newDocument.frontmatter) +
                           newDocument.preamble;
    std::set<std::string> used;
    for (const auto& section : oldDocument.sections) {
      auto replacement = std::find_if(newDocument.sections.rbegin(), newDocument.sections.rend(),
                                      [&](const M::Section& s) { return s.normalizedName == section.normalizedName; });
      if (replacement == newDocument.sections.rend()) {
        expected += section.headingLine + section.body;
      } else {
        used.insert(section.normalizedName);
        expected += replacement->headingLine + replacement->body;
      }
    }
    for (const auto& section : newDocument.sections) {
      if (!used.insert(section.normalizedName).second) continue;
      auto last = std::find_if(newDocument.sections.rbegin(), newDocument.sections.rend(),
                               [&](const M::Section& s) { return s.normalizedName == section.normalizedName; });
      expected += last->headingLine + last->body;
    }
    EXPECT_EQ(out.text(), expected) << old << " + " << incoming;
    EXPECT_EQ(strategy.merge(old, incoming), expected);
  }
}

TEST(MarkdownMergeStrategyTest, ParseRecoversTheDocument) {
  const std::string text = "---\na: 1\n---\npre\n## S\nbody\n### deeper\n## T\n";
  const auto parsed = M::parse(text, 2);
  EXPECT_EQ(parsed.frontmatter, "---\na: 1\n---\n");
  EXPECT_EQ(parsed.preamble, "pre\n");
  ASSERT_EQ(parsed.sections.size(), 2u);
  EXPECT_EQ(parsed.sections[0], (M::Section{"## S\n", "s", "body\n### deeper\n"}));
  std::string rebuilt = parsed.frontmatter + parsed.preamble;
  for (const auto& s : parsed.sections) rebuilt += s.headingLine + s.body;
  EXPECT_EQ(rebuilt, text);

  EXPECT_TRUE(M::parse("\n---\na: 1\n---\n", 2).frontmatter.empty());
  EXPECT_TRUE(M::parse("---\r\na: 1\r\n---\r\n## S\r\n", 2).frontmatter.empty());
  EXPECT_EQ(M::parse("---\r\n## S\r\n", 2).sections.at(0).normalizedName, "s");
  EXPECT_EQ(M::parse("---\nunclosed\n", 2).preamble, "---\nunclosed\n");
  EXPECT_EQ(M::parse("  ## Indented\n", 2).sections.at(0).headingLine, "  ## Indented\n");
}

TEST(MarkdownMergeStrategyTest, FrontmatterEntries) {
  using Entries = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(M::frontmatterEntries("---\ntime: 10:30\n---\n"), (Entries{{"time", "10:30"}}));
  EXPECT_EQ(M::frontmatterEntries("---"), Entries{});
  EXPECT_EQ(M::frontmatterEntries("---\ntags: [a,\n  b]\nnext: 1\n---\n"),
            (Entries{{"tags", "[a,\n  b]"}, {"next", "1"}}));
  EXPECT_EQ(M::frontmatterEntries("---\nbody: |\n  line: one\n  two\nk: v\n---\n"),
            (Entries{{"body", "|\n  line: one\n  two"}, {"k", "v"}}));
}

TEST(MarkdownMergeStrategyTest, FrontmatterMerge) {
  EXPECT_EQ(M::mergeFrontmatter("---\ntitle: A\ndate: 1\n---\n", "---\ndate: 2\ntags: x\n---\n"),
            "---\ntitle: A\ndate: 2\ntags: x\n---\n");
  EXPECT_EQ(M::mergeFrontmatter("", "---\nk:  v\n---\n"), "---\nk:  v\n---\n");
  EXPECT_EQ(M::mergeFrontmatter("---\nk:  v\n---\n", "---\n---\n"), "---\nk:  v\n---\n");
  EXPECT_EQ(M::mergeFrontmatter("---\n---\n", ""), "");
  // A multi-line value is written back as it was, so it stays valid YAML.
  EXPECT_EQ(M::mergeFrontmatter("---\ntitle: A\n---\n", "---\ntags:\n  - a\n  - b\n---\n"),
            "---\ntitle: A\ntags:\n  - a\n  - b\n---\n");
  EXPECT_EQ(M().merge("---\na: 1\n---\n## S\nold\n", "---\na: 2\n---\n## S\nnew\n"),
            "---\na: 2\n---\n## S\nnew\n");
}

}  // namespace
}  // namespace kelvra::ExportKit
