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
  const auto oldDocument = parse(existing, sectionLevel(existing, managedSectionNames));
  const auto newDocument = parse(incoming, sectionLevel(incoming, managedSectionNames));

  std::map<std::string, const Section*> incomingByName;
  std::vector<std::string> incomingOrder;
  for (const auto& section : newDocument.sections) {
    if (incomingByName.count(section.normalizedName) == 0)
      incomingOrder.push_back(section.normalizedName);
    incomingByName[section.normalizedName] = &section;
  }

  std::string result = mergeFrontmatter(oldDocument.frontmatter, newDocument.frontmatter);
  result += preservePreamble ? oldDocument.preamble : newDocument.preamble;
  std::set<std::string> used;
  for (const auto& section : oldDocument.sections) {
    const auto it = incomingByName.find(section.normalizedName);
    const Section& chosen = it != incomingByName.end() ? *it->second : section;
    if (it != incomingByName.end()) used.insert(section.normalizedName);
    result += chosen.headingLine + chosen.body;
  }
  for (const auto& name : incomingOrder) {
    if (used.count(name) == 0)
      result += incomingByName[name]->headingLine + incomingByName[name]->body;
  }
  return result;
}

}  // namespace kelvra::ExportKit
