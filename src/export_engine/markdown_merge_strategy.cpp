#include "export_engine/markdown_merge_strategy.h"

#include <map>
#include <optional>

#include "export_engine/internal/text.h"

namespace kelvra::ExportKit {
namespace {

// Lines of a document; a final line feed ends the last line instead of
// opening an empty one.
std::vector<std::string> documentLines(std::string_view text) {
  if (text.empty()) return {};
  auto lines = internal::splitLines(text);
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

bool isDelimiter(std::string_view line) {
  return internal::trimWhitespace(line) == "---";
}

struct FrontmatterEntry {
  std::string key;
  std::string value;               // trimmed, continuation lines joined by "\n"
  std::vector<std::string> lines;  // the entry's source lines, for write-back
};

std::vector<FrontmatterEntry> readFrontmatter(std::string_view frontmatter) {
  std::vector<FrontmatterEntry> entries;
  if (frontmatter.find('\n') == std::string_view::npos) return entries;
  // Index of the entry being read in entries, if any.
  std::optional<size_t> current;
  bool inBlock = false;
  auto close = [&] {
    if (current) {
      auto& entry = entries[*current];
      entry.value = std::string(internal::trimWhitespaceAndNewlines(entry.value));
      // Blank lines after a block belong to no value.
      while (entry.lines.size() > 1 && internal::isBlank(entry.lines.back()))
        entry.lines.pop_back();
      current.reset();
    }
  };
  auto continueWith = [&](const std::string& line) {
    if (!current) return;
    auto& entry = entries[*current];
    if (entry.value.empty()) {
      entry.value = line;
    } else {
      entry.value += "\n" + line;
    }
    entry.lines.push_back(line);
    if (!entry.value.empty() && entry.value.front() == '[' && line.find(']') != std::string::npos) {
      inBlock = false;
    }
  };
  for (const auto& line : documentLines(frontmatter)) {
    const auto trimmed = internal::trimWhitespace(line);
    if (trimmed == "---") continue;
    if (trimmed.empty()) {
      if (inBlock) continueWith(line);
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      if (inBlock) continueWith(line);
      continue;
    }
    if (inBlock && !line.empty() && line.front() == ' ') {
      continueWith(line);
      continue;
    }
    close();
    FrontmatterEntry entry;
    entry.key = std::string(internal::trimWhitespace(std::string_view(line).substr(0, colon)));
    entry.value = std::string(internal::trimWhitespace(std::string_view(line).substr(colon + 1)));
    entry.lines.push_back(line);
    const auto& v = entry.value;
    inBlock = v.empty() || v == "|" || v == ">" || (v.front() == '[' && v.back() != ']');
    entries.push_back(std::move(entry));
    current = entries.size() - 1;
  }
  close();
  return entries;
}

// Reads a source line by line with the byte offsets of each line, in the
// line rules of documentLines: a final line feed ends the last line.
class LineReader {
 public:
  LineReader(const ExportTextSource& source, std::int64_t from) : m_source(source), m_offset(from) {}

  // The next line without its line feed, where it starts and where the line
  // after it starts; false at the end.
  bool next(std::string& line, std::int64_t& start, std::int64_t& following) {
    line.clear();
    start = m_offset;
    while (true) {
      if (m_position == m_length) {
        m_length = m_source.read(m_readOffset, m_buffer, sizeof m_buffer);
        m_readOffset += static_cast<std::int64_t>(m_length);
        m_position = 0;
        if (m_length == 0) {
          following = m_offset;
          return !line.empty();
        }
      }
      const std::string_view rest(m_buffer + m_position, m_length - m_position);
      const size_t feed = rest.find('\n');
      if (feed == std::string_view::npos) {
        line.append(rest);
        m_offset += static_cast<std::int64_t>(rest.size());
        m_position = m_length;
        continue;
      }
      line.append(rest.substr(0, feed));
      m_offset += static_cast<std::int64_t>(feed + 1);
      m_position += feed + 1;
      following = m_offset;
      return true;
    }
  }

 private:
  const ExportTextSource& m_source;
  std::int64_t m_offset;  // source offset of the next unread byte
  std::int64_t m_readOffset = m_offset;
  char m_buffer[1 << 16];
  size_t m_position = 0;
  size_t m_length = 0;
};

struct SectionRange {
  std::string headingLine;
  std::string normalizedName;
  std::int64_t bodyStart = 0;
  std::int64_t bodyEnd = 0;
};

struct DocumentRanges {
  std::string frontmatter;
  std::int64_t preambleStart = 0;
  std::int64_t preambleEnd = 0;
  std::vector<SectionRange> sections;
};

// Writes the lines of [from, to), each with its line feed: the last line of
// a text without a final line feed gets one.
void writeLines(const ExportTextSource& source, std::int64_t from, std::int64_t to, ExportTextSink& out) {
  if (from >= to) return;
  copyRange(source, from, to, out);
  char last = '\n';
  if (to == source.size() && source.read(to - 1, &last, 1) == 1 && last != '\n') out.write("\n");
}

int streamedSectionLevel(const ExportTextSource& source, const std::set<std::string>& managedNames) {
  if (managedNames.empty()) return 2;
  LineReader reader(source, 0);
  std::string line;
  std::int64_t start = 0;
  std::int64_t following = 0;
  while (reader.next(line, start, following)) {
    const int level = MarkdownMergeStrategy::headingLevel(line);
    if (level > 0 && managedNames.count(MarkdownMergeStrategy::normalizeSectionName(line)) > 0) return level;
  }
  return 2;
}

DocumentRanges parseRanges(const ExportTextSource& source, int level) {
  DocumentRanges document;
  std::string line;
  std::int64_t start = 0;
  std::int64_t following = 0;
  std::int64_t bodyStart = 0;
  {
    LineReader reader(source, 0);
    if (reader.next(line, start, following) && isDelimiter(line)) {
      while (reader.next(line, start, following)) {
        if (isDelimiter(line)) {
          bodyStart = following;
          break;
        }
      }
    }
  }
  if (bodyStart > 0) {
    StringExportTextSink block;
    writeLines(source, 0, bodyStart, block);
    document.frontmatter = std::move(block.text());
  }
  document.preambleStart = bodyStart;
  document.preambleEnd = source.size();
  LineReader reader(source, bodyStart);
  std::optional<SectionRange> open;
  while (reader.next(line, start, following)) {
    if (MarkdownMergeStrategy::headingLevel(line) != level) continue;
    if (open) {
      open->bodyEnd = start;
      document.sections.push_back(std::move(*open));
    } else {
      document.preambleEnd = start;
    }
    open = SectionRange{line + "\n", MarkdownMergeStrategy::normalizeSectionName(line), following, 0};
  }
  if (open) {
    open->bodyEnd = source.size();
    document.sections.push_back(std::move(*open));
  }
  return document;
}

}  // namespace

int MarkdownMergeStrategy::headingLevel(std::string_view line) {
  const auto trimmed = internal::trimWhitespace(line);
  if (trimmed.empty() || trimmed.front() != '#') return 0;
  size_t n = 0;
  while (n < trimmed.size() && trimmed[n] == '#') ++n;
  if (n == trimmed.size()) return 0;
  return trimmed[n] == ' ' ? static_cast<int>(n) : 0;
}

std::string MarkdownMergeStrategy::normalizeSectionName(std::string_view headingLine) {
  size_t start = 0;
  while (start < headingLine.size() && (headingLine[start] == '#' || headingLine[start] == ' '))
    ++start;
  std::string kept;
  for (const char c : headingLine.substr(start)) {
    const bool keep =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
    if (keep) kept += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  std::string result;
  size_t i = 0;
  while (i < kept.size()) {
    while (i < kept.size() && kept[i] == ' ') ++i;
    size_t end = i;
    while (end < kept.size() && kept[end] != ' ') ++end;
    if (end > i) {
      if (!result.empty()) result += ' ';
      result.append(kept, i, end - i);
    }
    i = end;
  }
  return result;
}

int MarkdownMergeStrategy::sectionLevel(std::string_view text,
                                        const std::set<std::string>& managedNames) {
  if (managedNames.empty()) return 2;
  for (const auto& line : documentLines(text)) {
    const int level = headingLevel(line);
    if (level > 0 && managedNames.count(normalizeSectionName(line)) > 0) return level;
  }
  return 2;
}

MarkdownMergeStrategy::ParsedDocument MarkdownMergeStrategy::parse(std::string_view text,
                                                                   int level) {
  const auto lines = documentLines(text);
  ParsedDocument document;
  size_t bodyStart = 0;
  if (!lines.empty() && isDelimiter(lines[0])) {
    for (size_t k = 1; k < lines.size(); ++k) {
      if (isDelimiter(lines[k])) {
        for (size_t i = 0; i <= k; ++i) document.frontmatter += lines[i] + "\n";
        bodyStart = k + 1;
        break;
      }
    }
  }
  std::optional<Section> open;
  for (size_t i = bodyStart; i < lines.size(); ++i) {
    const auto& line = lines[i];
    if (headingLevel(line) == level) {
      if (open) document.sections.push_back(std::move(*open));
      open = Section{line + "\n", normalizeSectionName(line), {}};
    } else if (open) {
      open->body += line + "\n";
    } else {
      document.preamble += line + "\n";
    }
  }
  if (open) document.sections.push_back(std::move(*open));
  return document;
}

std::vector<std::pair<std::string, std::string>> MarkdownMergeStrategy::frontmatterEntries(
    std::string_view frontmatter) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (auto& entry : readFrontmatter(frontmatter))
    pairs.emplace_back(std::move(entry.key), std::move(entry.value));
  return pairs;
}

std::string MarkdownMergeStrategy::mergeFrontmatter(std::string_view existing,
                                                    std::string_view incoming) {
  const auto oldEntries = readFrontmatter(existing);
  const auto newEntries = readFrontmatter(incoming);
  if (oldEntries.empty()) return newEntries.empty() ? std::string() : std::string(incoming);
  if (newEntries.empty()) return std::string(existing);

  std::vector<std::string> order;
  std::map<std::string, const FrontmatterEntry*> winners;
  for (const auto* list : {&oldEntries, &newEntries}) {
    for (const auto& entry : *list) {
      if (winners.count(entry.key) == 0) order.push_back(entry.key);
      winners[entry.key] = &entry;
    }
  }

  // Nothing changes the old block's meaning: keep it character for character.
  bool unchanged = order.size() == oldEntries.size();
  for (size_t i = 0; unchanged && i < order.size(); ++i) {
    unchanged = oldEntries[i].key == order[i] && oldEntries[i].value == winners[order[i]]->value;
  }
  if (unchanged) return std::string(existing);

  std::string result = "---\n";
  for (const auto& key : order) {
    const auto* entry = winners[key];
    if (entry->lines.size() > 1) {
      // A multi-line value goes back as written, so it stays valid YAML.
      for (const auto& line : entry->lines) result += line + "\n";
    } else {
      result += key + ": " + entry->value + "\n";
    }
  }
  result += "---\n";
  return result;
}

std::string MarkdownMergeStrategy::merge(const std::string& existing, const std::string& incoming,
                                         const PlannedExportFile&) const {
  return merge(existing, incoming);
}

std::string MarkdownMergeStrategy::merge(const std::string& existing,
                                         const std::string& incoming) const {
  StringExportTextSink out;
  mergeStreamed(StringExportTextSource(existing), StringExportTextSource(incoming), out);
  return std::move(out.text());
}

void MarkdownMergeStrategy::mergeStreamed(const ExportTextSource& existing, const ExportTextSource& incoming,
                                          const PlannedExportFile&, ExportTextSink& out) const {
  mergeStreamed(existing, incoming, out);
}

void MarkdownMergeStrategy::mergeStreamed(const ExportTextSource& existing, const ExportTextSource& incoming,
                                          ExportTextSink& out) const {
  const auto oldDocument = parseRanges(existing, streamedSectionLevel(existing, managedSectionNames));
  const auto newDocument = parseRanges(incoming, streamedSectionLevel(incoming, managedSectionNames));

  std::map<std::string, const SectionRange*> incomingByName;
  std::vector<std::string> incomingOrder;
  for (const auto& section : newDocument.sections) {
    if (incomingByName.count(section.normalizedName) == 0) incomingOrder.push_back(section.normalizedName);
    incomingByName[section.normalizedName] = &section;
  }

  out.write(mergeFrontmatter(oldDocument.frontmatter, newDocument.frontmatter));
  if (preservePreamble) {
    writeLines(existing, oldDocument.preambleStart, oldDocument.preambleEnd, out);
  } else {
    writeLines(incoming, newDocument.preambleStart, newDocument.preambleEnd, out);
  }
  std::set<std::string> used;
  for (const auto& section : oldDocument.sections) {
    const auto it = incomingByName.find(section.normalizedName);
    if (it == incomingByName.end()) {
      out.write(section.headingLine);
      writeLines(existing, section.bodyStart, section.bodyEnd, out);
      continue;
    }
    used.insert(section.normalizedName);
    out.write(it->second->headingLine);
    writeLines(incoming, it->second->bodyStart, it->second->bodyEnd, out);
  }
  for (const auto& name : incomingOrder) {
    if (used.count(name) > 0) continue;
    const auto* section = incomingByName[name];
    out.write(section->headingLine);
    writeLines(incoming, section->bodyStart, section->bodyEnd, out);
  }
}

}  // namespace kelvra::ExportKit
