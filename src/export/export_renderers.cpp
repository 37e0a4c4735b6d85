#include "export/kelvra_export_record.h"

#include <algorithm>

#include "export/export_row_source.h"
#include "export/export_text.h"

namespace kelvra {

namespace {
using Json = nlohmann::ordered_json;
using ExportKit::ExportTextSink;

std::string footer(bool emoji) {
  return std::string("*") + (emoji ? "\u23F1\uFE0F " : "") + "Exported by [kelvra](" + kProductWebAddress + ")*";
}

// The rows of a table as the layouts walk them: held ones, or the row
// source's, each ticking the run's cancellation and progress.
TableRowWalk rowsOf(const ExportSectionData& table, ExportRowTicker& ticker) {
  return [&table, &ticker](const TableRowVisitor& visit) {
    if (table.rowSource) {
      table.rowSource->forEachRow([&](const ExportRow& cells) {
        ticker.tick();
        visit(cells);
      });
      return;
    }
    for (const auto& row : table.rows) {
      ticker.tick();
      visit(row);
    }
  };
}

// Row lists are the bulk of a JSON export: they are written straight into the
// text, row by row, at their place in the small tree of the rest.
class JsonRowsWriter {
 public:
  JsonRowsWriter(bool sortKeys, bool prettyPrint, ExportRowTicker& ticker)
      : m_sortKeys(sortKeys), m_pretty(prettyPrint), m_ticker(ticker) {}

  Json rowObjects(const ExportSectionData& table) {
    return m_tree.placeholder([this, &table](ExportTextWriter& out, size_t indent) { writeRows(out, table, indent); });
  }

  void finish(const Json& root, ExportTextWriter& out) const { m_tree.write(root, m_pretty, out); }

 private:
  // Header indices in output order: a repeated header keeps its last column.
  std::vector<size_t> keyOrder(const std::vector<std::string>& headers, size_t cellCount) const {
    std::vector<size_t> order;
    const size_t n = std::min(cellCount, headers.size());
    for (size_t i = 0; i < n; ++i) {
      auto same = std::find_if(order.begin(), order.end(), [&](size_t kept) { return headers[kept] == headers[i]; });
      if (same != order.end()) {
        *same = i;
      } else {
        order.push_back(i);
      }
    }
    if (m_sortKeys)
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return headers[a] < headers[b]; });
    return order;
  }

  void writeRows(ExportTextWriter& out, const ExportSectionData& table, size_t indent) const {
    std::vector<std::string> keys;
    for (const auto& header : table.headers) {
      keys.emplace_back();
      appendJSONString(keys.back(), header);
    }
    const auto fullOrder = keyOrder(table.headers, table.headers.size());
    JsonArrayWriter array(out, indent, m_pretty);
    std::string value;
    rowsOf(table, m_ticker)([&](const std::vector<std::string>& row) {
      auto& element = array.element();
      const auto order = row.size() >= table.headers.size() ? fullOrder : keyOrder(table.headers, row.size());
      if (order.empty()) {
        element += "{}";
        return;
      }
      element += m_pretty ? "{\n" : "{";
      for (size_t k = 0; k < order.size(); ++k) {
        value.clear();
        appendJSONCell(value, row[order[k]]);
        array.member(element, k == 0, keys[order[k]], value);
      }
      if (m_pretty) {
        element += '\n';
        element.append(indent + 2, ' ');
      }
      element += '}';
    });
    array.finish();
  }

  bool m_sortKeys;
  bool m_pretty;
  ExportRowTicker& m_ticker;
  JsonTreeWithArrays m_tree;
};

void writeYAMLTable(ExportTextWriter& out, const ExportSectionData& table, ExportRowTicker& ticker) {
  out.put("    headers:\n");
  for (const auto& header : table.headers) {
    out.put("      - ");
    out.put(header);
    out.put('\n');
  }
  out.put("    data:\n");
  std::string text;
  rowsOf(table, ticker)([&](const std::vector<std::string>& row) {
    text = "      -\n";
    const size_t n = std::min(row.size(), table.headers.size());
    for (size_t i = 0; i < n; ++i) {
      text += "        ";
      text += table.headers[i];
      if (isNumberCell(row[i])) {
        text += ": ";
        text += row[i];
      } else {
        text += ": \"";
        appendYAMLEscaped(text, row[i]);
        text += '"';
      }
      text += '\n';
    }
    out.put(text);
  });
}

void writeTable(ExportLineJoiner& lines, const MarkdownExportOptions& options, const ExportSectionData& table,
                ExportRowTicker& ticker) {
  writeMarkdownTable(options.tableStyle, table.headers, rowsOf(table, ticker), options.linkAppsToNotes, "",
                     [&lines](std::string_view line) { lines.line(line); });
}

// CSV lines, each ending in a line feed; a file of no line is one line feed.
class CSVLines {
 public:
  explicit CSVLines(ExportTextWriter& out) : m_out(out) {}
  void line(std::string_view text) {
    m_out.put(text);
    m_out.put('\n');
    m_any = true;
  }
  bool any() const { return m_any; }
  void finish() {
    if (!m_any) m_out.put('\n');
  }

 private:
  ExportTextWriter& m_out;
  bool m_any = false;
};

void writeCSVTable(CSVLines& lines, const ExportSectionData& table, const CSVExportOptions& options,
                   ExportRowTicker& ticker) {
  std::string text;
  if (options.includeHeader) {
    appendCSVLine(text, table.headers, options);
    lines.line(text);
  }
  rowsOf(table, ticker)([&](const std::vector<std::string>& row) {
    text.clear();
    appendCSVLine(text, row, options);
    lines.line(text);
  });
}

std::string anchor(const std::string& title) {
  std::string out = lowerCased(title);
  for (auto& c : out)
    if (c == ' ') c = '-';
  return out;
}

std::string joinedTitles(const std::vector<ExportSection>& sections) {
  std::string out;
  for (size_t i = 0; i < sections.size(); ++i) {
    if (i > 0) out += ", ";
    out += title(sections[i]);
  }
  return out;
}

void writeReportCSV(const ExportReport& report, const ExportSettings& settings, ExportTextWriter& out,
                    ExportRowTicker& ticker) {
  const auto& options = settings.csvOptions;
  CSVLines lines(out);
  if (options.includeMetadataComments) {
    lines.line("# kelvra Export");
    lines.line("# Schema Version: 1");
    lines.line("# Title: " + report.title);
    lines.line("# Destination: " + destinationTitle(report.destination));
    lines.line("# Generated At: " + exportGeneratedAtString(report.generatedAt));
    lines.line("# Filters: " + report.filterSummary);
  }
  for (const auto& section : report.sections) {
    if (options.includeMetadataComments) {
      lines.line("");
      lines.line("[" + section.title + "]");
    } else if (lines.any()) {
      lines.line("");
    }
    writeCSVTable(lines, section, options, ticker);
  }
  lines.finish();
}

void writeReportJSON(const ExportReport& report, const ExportSettings& settings, ExportTextWriter& out,
                     ExportRowTicker& ticker) {
  const auto& options = settings.jsonOptions;
  JsonRowsWriter rows(options.sortKeys, options.prettyPrint, ticker);
  Json root;
  if (options.structure == JSONStructure::flat) {
    if (report.sections.size() == 1) {
      root = rows.rowObjects(report.sections.front());
    } else {
      root = Json::array();
      for (const auto& section : report.sections) root.push_back(rows.rowObjects(section));
    }
  } else {
    root = Json::object();
    root["schema_version"] = 1;
    if (options.includeMetadata) {
      root["title"] = report.title;
      root["destination"] = std::string(rawValue(report.destination));
      root["generated_at"] = exportGeneratedAtString(report.generatedAt);
      root["filters"] = report.filterSummary;
    }
    Json sections = Json::array();
    for (const auto& section : report.sections) {
      Json object = Json::object();
      object["name"] = section.title;
      object["data"] = rows.rowObjects(section);
      sections.push_back(finishJsonObject(std::move(object), options.sortKeys));
    }
    root["sections"] = std::move(sections);
    root = finishJsonObject(std::move(root), options.sortKeys);
  }
  rows.finish(root, out);
}

void writeReportYAML(const ExportReport& report, const KelvraExportRecord& record, ExportTextWriter& out,
                     ExportRowTicker& ticker) {
  const auto& filters = record.filters;
  const std::vector<std::string> lines{
      "# " + report.title,
      "",
      "metadata:",
      "  schema_version: 1",
      "  title: \"" + yamlEscaped(report.title) + "\"",
      "  destination: " + std::string(rawValue(report.destination)),
      "  generated_at: " + exportGeneratedAtString(report.generatedAt),
      "  date_range:",
      "    start: " + exportDayString(filters.startDate),
      "    end: " + exportDayString(filters.endDate),
      "  granularity: " + rawValue(filters.granularity),
      "  filters: \"" + yamlEscaped(report.filterSummary) + "\"",
      "",
      "sections:",
  };
  out.put(joinLines(lines) + "\n");
  for (const auto& section : report.sections) {
    out.put("  - name: \"" + yamlEscaped(section.title) + "\"\n");
    writeYAMLTable(out, section, ticker);
  }
}

void writeReportMarkdown(const ExportReport& report, const KelvraExportRecord& record, ExportTextWriter& out,
                         ExportRowTicker& ticker) {
  const auto& options = record.settings.markdownOptions;
  const auto& filters = record.filters;
  const bool rules = options.includeHorizontalRules;
  ExportLineJoiner lines(out);
  lines.line(markdownHeading(report.title, 1, options.headingStyle));
  lines.line("");
  if (options.includeMetadataHeader) {
    const std::string p = options.includeEmoji ? "\U0001F4CA " : "";
    lines.line(p + "**Schema Version:** 1");
    lines.line(p + "**Generated:** " + exportGeneratedAtString(report.generatedAt));
    lines.line(p + "**Date Range:** " + exportDayString(filters.startDate) + " \u2192 " +
               exportDayString(filters.endDate));
    lines.line(p + "**Granularity:** " + rawValue(filters.granularity));
    lines.line("");
    if (rules) {
      lines.line("---");
      lines.line("");
    }
  }
  if (options.includeTableOfContents && report.sections.size() >= 2) {
    lines.line(markdownHeading("Table of Contents", 2, options.headingStyle));
    for (const auto& section : report.sections) lines.line("- [" + section.title + "](#" + anchor(section.title) + ")");
    lines.line("");
    if (rules) {
      lines.line("---");
      lines.line("");
    }
  }
  for (size_t k = 0; k < report.sections.size(); ++k) {
    const auto& section = report.sections[k];
    lines.line(markdownHeading(section.title, 2, options.headingStyle));
    lines.line("");
    writeTable(lines, options, section, ticker);
    lines.line("");
    if (rules && k + 1 < report.sections.size()) {
      lines.line("---");
      lines.line("");
    }
  }
  lines.line("");
  lines.line(footer(options.includeEmoji));
}

void writeCombinedCSV(const CombinedExportPayload& combined, const ExportSettings& settings, ExportDate generatedAt,
                      ExportTextWriter& out, ExportRowTicker& ticker) {
  const auto& options = settings.csvOptions;
  static const std::string banner = [] {
    std::string line = "# ";
    for (int i = 0; i < 39; ++i) line += "\u2550";
    return line;
  }();
  CSVLines lines(out);
  if (options.includeMetadataComments) {
    lines.line("# kelvra Combined Export");
    lines.line("# Schema Version: 1");
    lines.line("# Sections: " + joinedTitles(combined.sections));
    lines.line("# Generated At: " + exportGeneratedAtString(generatedAt));
  }
  for (const auto section : combined.sections) {
    const auto found = combined.reports.find(section);
    if (found == combined.reports.end()) continue;
    const auto& report = found->second;
    if (options.includeMetadataComments) {
      lines.line("");
      lines.line(banner);
      lines.line("# SECTION: " + upperCased(title(section)));
      lines.line(banner);
    } else if (lines.any()) {
      lines.line("");
    }
    for (const auto& table : report.sections) {
      if (options.includeMetadataComments && report.sections.size() >= 2) lines.line("[" + table.title + "]");
      writeCSVTable(lines, table, options, ticker);
    }
  }
  lines.finish();
}

void writeCombinedJSON(const CombinedExportPayload& combined, const KelvraExportRecord& record, ExportTextWriter& out,
                       ExportRowTicker& ticker) {
  const auto& options = record.settings.jsonOptions;
  JsonRowsWriter rows(options.sortKeys, options.prettyPrint, ticker);
  Json sections = Json::array();
  for (const auto section : combined.sections) {
    const auto found = combined.reports.find(section);
    if (found == combined.reports.end()) continue;
    const auto& report = found->second;
    Json object = Json::object();
    object["name"] = rawValue(section);
    object["display_name"] = title(section);
    if (report.sections.size() == 1) {
      object["data"] = rows.rowObjects(report.sections.front());
    } else {
      Json tables = Json::array();
      for (const auto& table : report.sections) {
        Json entry = Json::object();
        entry["title"] = table.title;
        entry["data"] = rows.rowObjects(table);
        tables.push_back(finishJsonObject(std::move(entry), options.sortKeys));
      }
      object["data"] = std::move(tables);
    }
    sections.push_back(finishJsonObject(std::move(object), options.sortKeys));
  }
  Json root;
  if (options.structure == JSONStructure::flat) {
    root = std::move(sections);
  } else {
    root = Json::object();
    root["schema_version"] = 1;
    if (options.includeMetadata) {
      root["title"] = "kelvra Combined Export";
      root["generated_at"] = exportGeneratedAtString(record.generatedAt);
      root["section_count"] = combined.sections.size();
      root["filters"] = filterSummary(record.filters);
    }
    root["sections"] = std::move(sections);
    root = finishJsonObject(std::move(root), options.sortKeys);
  }
  rows.finish(root, out);
}

void writeCombinedYAML(const CombinedExportPayload& combined, const KelvraExportRecord& record, ExportTextWriter& out,
                       ExportRowTicker& ticker) {
  const auto& filters = record.filters;
  const std::vector<std::string> lines{
      "# kelvra Combined Export",
      "",
      "metadata:",
      "  schema_version: 1",
      "  title: kelvra Combined Export",
      "  generated_at: " + exportGeneratedAtString(record.generatedAt),
      "  date_range:",
      "    start: " + exportDayString(filters.startDate),
      "    end: " + exportDayString(filters.endDate),
      "  granularity: " + rawValue(filters.granularity),
      "  section_count: " + std::to_string(combined.sections.size()),
      "  filters: \"" + yamlEscaped(filterSummary(filters)) + "\"",
      "",
      "sections:",
  };
  out.put(joinLines(lines) + "\n");
  for (const auto section : combined.sections) {
    const auto found = combined.reports.find(section);
    if (found == combined.reports.end()) continue;
    out.put("  - id: " + rawValue(section) + "\n");
    out.put("    name: \"" + yamlEscaped(title(section)) + "\"\n");
    for (const auto& table : found->second.sections) writeYAMLTable(out, table, ticker);
  }
}

void writeCombinedMarkdown(const CombinedExportPayload& combined, const KelvraExportRecord& record,
                           ExportTextWriter& out, ExportRowTicker& ticker) {
  const auto& options = record.settings.markdownOptions;
  const auto& filters = record.filters;
  const bool emoji = options.includeEmoji;
  const bool rules = options.includeHorizontalRules;
  ExportLineJoiner lines(out);
  lines.line(markdownHeading(std::string(emoji ? "\U0001F4CA " : "") + "kelvra Data Export", 1, options.headingStyle));
  lines.line("");
  if (options.includeMetadataHeader) {
    lines.line("**Schema Version:** 1");
    lines.line("**Generated:** " + exportGeneratedAtString(record.generatedAt));
    lines.line("**Date Range:** " + exportDayString(filters.startDate) + " \u2192 " + exportDayString(filters.endDate));
    lines.line("**Sections:** " + joinedTitles(combined.sections));
    lines.line("");
    if (rules) {
      lines.line("---");
      lines.line("");
    }
  }
  if (options.includeTableOfContents) {
    lines.line(markdownHeading("Table of Contents", 2, options.headingStyle));
    for (const auto section : combined.sections) {
      const std::string name = title(section);
      lines.line("- [" + sectionEmoji(name, emoji) + name + "](#" + anchor(name) + ")");
    }
    lines.line("");
    if (rules) {
      lines.line("---");
      lines.line("");
    }
  }
  for (const auto section : combined.sections) {
    const auto found = combined.reports.find(section);
    if (found == combined.reports.end()) continue;
    const auto& report = found->second;
    const std::string name = title(section);
    lines.line(markdownHeading(sectionEmoji(name, emoji) + name, 2, options.headingStyle));
    lines.line("");
    for (const auto& table : report.sections) {
      if (report.sections.size() != 1) {
        lines.line("### " + table.title);
        lines.line("");
      }
      writeTable(lines, options, table, ticker);
      lines.line("");
    }
    if (rules && section != combined.sections.back()) {
      lines.line("---");
      lines.line("");
    }
  }
  lines.line(footer(emoji));
}

// Line breaks as the Obsidian wrapping trims them: LF, VT, FF, CR, NEL and
// the line and paragraph separators. The length of the break that ends at
// `end`, or 0.
size_t breakEndingAt(std::string_view text, size_t end) {
  const auto byte = [&](size_t back) { return static_cast<unsigned char>(text[end - back]); };
  if (end >= 1 && byte(1) >= 0x0A && byte(1) <= 0x0D) return 1;
  if (end >= 2 && byte(2) == 0xC2 && byte(1) == 0x85) return 2;
  if (end >= 3 && byte(3) == 0xE2 && byte(2) == 0x80 && (byte(1) == 0xA8 || byte(1) == 0xA9)) return 3;
  return 0;
}

size_t breakStartingAt(std::string_view text, size_t start) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[start + at]); };
  const size_t left = text.size() - start;
  if (left >= 1 && byte(0) >= 0x0A && byte(0) <= 0x0D) return 1;
  if (left >= 2 && byte(0) == 0xC2 && byte(1) == 0x85) return 2;
  if (left >= 3 && byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9)) return 3;
  return 0;
}

// Bytes at the end that may open a break the next piece completes.
size_t openBreakAtEnd(std::string_view text) {
  const size_t n = text.size();
  if (n >= 2 && static_cast<unsigned char>(text[n - 2]) == 0xE2 && static_cast<unsigned char>(text[n - 1]) == 0x80)
    return 2;
  if (n >= 1 && (static_cast<unsigned char>(text[n - 1]) == 0xC2 || static_cast<unsigned char>(text[n - 1]) == 0xE2))
    return 1;
  return 0;
}

}  // namespace

ObsidianFrontMatterSink::ObsidianFrontMatterSink(ExportKit::ExportTextSink& out) : m_out(out) { m_out.write("---\n"); }

void ObsidianFrontMatterSink::write(std::string_view text) {
  m_held.append(text);
  // Breaks at the end are held until text follows them, so the final ones
  // can be dropped; so are bytes that may start a break.
  size_t cut = m_held.size() - openBreakAtEnd(m_held);
  while (cut > 0) {
    const size_t length = breakEndingAt(m_held, cut);
    if (length == 0) break;
    cut -= length;
  }
  if (cut == 0) return;
  writeContent(std::string_view(m_held).substr(0, cut));
  m_held.erase(0, cut);
}

void ObsidianFrontMatterSink::writeContent(std::string_view content) {
  if (!m_started) {
    size_t skip = 0;
    while (skip < content.size()) {
      const size_t length = breakStartingAt(content, skip);
      if (length == 0) break;
      skip += length;
    }
    content.remove_prefix(skip);
    if (content.empty()) return;
    m_started = true;
  }
  m_out.write(content);
}

void ObsidianFrontMatterSink::finish() {
  // Held bytes that only looked like the start of a break are text after all.
  if (openBreakAtEnd(m_held) > 0) writeContent(m_held);
  m_held.clear();
  m_out.write("\n---\n");
}

std::string contentType(ExportFormat format) {
  switch (format) {
    case ExportFormat::csv: return "text/csv";
    case ExportFormat::json: return "application/json";
    case ExportFormat::yaml: return "application/x-yaml";
    case ExportFormat::markdown:
    case ExportFormat::obsidian: break;
  }
  return "text/markdown";
}

std::string destinationTitle(NavigationDestination destination) {
  switch (destination) {
    case NavigationDestination::overview: return "Overview";
    case NavigationDestination::review: return "Review";
    case NavigationDestination::details: return "Details";
    case NavigationDestination::projects: return "Projects";
    case NavigationDestination::rules: return "Rules";
    case NavigationDestination::blocking: return "Blocking";
    case NavigationDestination::webHistory: return "Web History";
    case NavigationDestination::input: return "Input";
    case NavigationDestination::paddox: return "Paddox";
    case NavigationDestination::reports: return "Reports";
    case NavigationDestination::exportData: return "Export";
    case NavigationDestination::settings: return "Settings";
  }
  return "Overview";
}

std::string filterSummary(const FilterSnapshot& filters) {
  std::string out = "date_range=" + exportDayString(filters.startDate) + ".." + exportDayString(filters.endDate);
  out += "; granularity=" + rawValue(filters.granularity);
  out += "; apps=" + (filters.selectedApps.empty() ? std::string("all")
                                                   : std::to_string(filters.selectedApps.size()) + " app(s)");
  out += "; categories=" + (filters.selectedCategories.empty()
                                ? std::string("all")
                                : std::to_string(filters.selectedCategories.size()) + " category(s)");
  out += "; heatmap=" + (filters.selectedHeatmapCells.empty()
                             ? std::string("all")
                             : std::to_string(filters.selectedHeatmapCells.size()) + " heatmap cell(s)");
  return out;
}

std::string sectionEmoji(const std::string& sectionTitle, bool includeEmoji) {
  if (!includeEmoji) return "";
  static const std::pair<const char*, const char*> kEmoji[] = {
      {"summary", "\U0001F4C8"},          {"top apps", "\U0001F4F1"},
      {"categories", "\U0001F4C1"},       {"trends", "\U0001F4CA"},
      {"session distribution", "\u23F1\uFE0F"}, {"heatmap", "\U0001F525"},
      {"raw sessions", "\U0001F4CB"},     {"context switches", "\U0001F504"},
      {"app transitions", "\u2194\uFE0F"}, {"period comparison", "\U0001F4C6"},
  };
  const std::string lower = lowerCased(sectionTitle);
  for (const auto& [name, emoji] : kEmoji)
    if (lower == name) return std::string(emoji) + " ";
  return "\U0001F4C4 ";
}

std::string obsidianWrapped(const std::string& yaml) {
  ExportKit::StringExportTextSink out;
  ObsidianFrontMatterSink wrapped(out);
  wrapped.write(yaml);
  wrapped.finish();
  return std::move(out.text());
}

namespace {

// Runs one layout into a string, for the whole-text operations.
template <typename Layout>
std::string collected(Layout&& layout) {
  ExportKit::StringExportTextSink sink;
  ExportTextWriter out(sink);
  ExportRowTicker ticker(nullptr);
  layout(out, ticker);
  out.flush();
  return std::move(sink.text());
}

}  // namespace

std::string renderReportCSV(const ExportReport& report, const ExportSettings& settings) {
  return collected([&](ExportTextWriter& out, ExportRowTicker& ticker) { writeReportCSV(report, settings, out, ticker); });
}
std::string renderReportJSON(const ExportReport& report, const ExportSettings& settings) {
  return collected([&](ExportTextWriter& out, ExportRowTicker& ticker) { writeReportJSON(report, settings, out, ticker); });
}
std::string renderReportYAML(const ExportReport& report, const KelvraExportRecord& record) {
  return collected([&](ExportTextWriter& out, ExportRowTicker& ticker) { writeReportYAML(report, record, out, ticker); });
}
std::string renderReportMarkdown(const ExportReport& report, const KelvraExportRecord& record) {
  return collected(
      [&](ExportTextWriter& out, ExportRowTicker& ticker) { writeReportMarkdown(report, record, out, ticker); });
}
std::string renderCombinedCSV(const CombinedExportPayload& combined, const ExportSettings& settings,
                              ExportDate generatedAt) {
  return collected([&](ExportTextWriter& out, ExportRowTicker& ticker) {
    writeCombinedCSV(combined, settings, generatedAt, out, ticker);
  });
}
std::string renderCombinedJSON(const CombinedExportPayload& combined, const KelvraExportRecord& record) {
  return collected(
      [&](ExportTextWriter& out, ExportRowTicker& ticker) { writeCombinedJSON(combined, record, out, ticker); });
}
std::string renderCombinedYAML(const CombinedExportPayload& combined, const KelvraExportRecord& record) {
  return collected(
      [&](ExportTextWriter& out, ExportRowTicker& ticker) { writeCombinedYAML(combined, record, out, ticker); });
}
std::string renderCombinedMarkdown(const CombinedExportPayload& combined, const KelvraExportRecord& record) {
  return collected(
      [&](ExportTextWriter& out, ExportRowTicker& ticker) { writeCombinedMarkdown(combined, record, out, ticker); });
}

void writeExportRecord(const KelvraExportRecord& record, ExportFormat format, ExportKit::ExportTextSink& sink,
                       const ExportRowObserver* observer) {
  ExportRowTicker ticker(observer);
  std::optional<ObsidianFrontMatterSink> obsidian;
  if (format == ExportFormat::obsidian) obsidian.emplace(sink);
  ExportTextWriter out(obsidian ? static_cast<ExportTextSink&>(*obsidian) : sink);
  if (const auto* report = std::get_if<ExportReport>(&record.payload)) {
    switch (format) {
      case ExportFormat::csv: writeReportCSV(*report, record.settings, out, ticker); break;
      case ExportFormat::json: writeReportJSON(*report, record.settings, out, ticker); break;
      case ExportFormat::yaml:
      case ExportFormat::obsidian: writeReportYAML(*report, record, out, ticker); break;
      case ExportFormat::markdown: writeReportMarkdown(*report, record, out, ticker); break;
    }
  } else {
    const auto& combined = std::get<CombinedExportPayload>(record.payload);
    switch (format) {
      case ExportFormat::csv: writeCombinedCSV(combined, record.settings, record.generatedAt, out, ticker); break;
      case ExportFormat::json: writeCombinedJSON(combined, record, out, ticker); break;
      case ExportFormat::yaml:
      case ExportFormat::obsidian: writeCombinedYAML(combined, record, out, ticker); break;
      case ExportFormat::markdown: writeCombinedMarkdown(combined, record, out, ticker); break;
    }
  }
  out.flush();
  if (obsidian) obsidian->finish();
}

RenderedText renderExportRecord(const KelvraExportRecord& record, ExportFormat format) {
  ExportKit::StringExportTextSink sink;
  writeExportRecord(record, format, sink);
  return {std::move(sink.text()), contentType(format)};
}

}  // namespace kelvra
