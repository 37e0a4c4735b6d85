#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export_engine/export_file_writer.h"

namespace kelvra::ExportKit {

// Merges Markdown section by section: incoming sections replace old ones of
// the same normalized name, old-only sections stay, new ones are appended,
// and frontmatter is merged key by key. A final line feed terminates the
// last line (it adds no empty line), so merging a document with itself
// returns it unchanged.
struct MarkdownMergeStrategy final : ExportMergeStrategy {
  struct Section {
    std::string headingLine;
    std::string normalizedName;
    std::string body;
    bool operator==(const Section&) const = default;
  };

  struct ParsedDocument {
    std::string frontmatter;
    std::string preamble;
    std::vector<Section> sections;
    bool operator==(const ParsedDocument&) const = default;
  };

  std::set<std::string> managedSectionNames;
  bool preservePreamble = true;

  MarkdownMergeStrategy() = default;
  MarkdownMergeStrategy(std::set<std::string> managedSectionNames, bool preservePreamble)
      : managedSectionNames(std::move(managedSectionNames)), preservePreamble(preservePreamble) {}

  std::string merge(const std::string& existing, const std::string& incoming,
                    const PlannedExportFile& file) const override;
  std::string merge(const std::string& existing, const std::string& incoming) const;
  // The same merge over sources: sections are found by byte range and copied
  // from their text, so only headings and frontmatter are held in memory.
  // merge() runs through here, so both give the same bytes.
  void mergeStreamed(const ExportTextSource& existing, const ExportTextSource& incoming,
                     const PlannedExportFile& file, ExportTextSink& out) const override;
  void mergeStreamed(const ExportTextSource& existing, const ExportTextSource& incoming,
                     ExportTextSink& out) const;

  static int headingLevel(std::string_view line);
  static std::string normalizeSectionName(std::string_view headingLine);
  static int sectionLevel(std::string_view text, const std::set<std::string>& managedNames);
  static ParsedDocument parse(std::string_view text, int level);
  static std::vector<std::pair<std::string, std::string>> frontmatterEntries(
      std::string_view frontmatter);
  static std::string mergeFrontmatter(std::string_view existing, std::string_view incoming);
};

}  // namespace kelvra::ExportKit
