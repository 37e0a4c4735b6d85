#include "export/kelvra_export_record.h"

#include <algorithm>

#include "export/export_text.h"

namespace kelvra {

namespace {
using Json = nlohmann::ordered_json;

std::string footer(bool emoji) {
  return std::string("*") + (emoji ? "\u23F1\uFE0F " : "") + "Exported by [kelvra](" + kProductWebAddress + ")*";
}

// Row lists are the bulk of a JSON export: they are written straight into the
// text instead of into a JSON tree. The tree holds a placeholder per list,
// replaced after the (small) tree is serialised.
class JsonRowsWriter {
 public:
  JsonRowsWriter(bool sortKeys, bool prettyPrint) : m_sortKeys(sortKeys), m_pretty(prettyPrint) {}

  Json rowObjects(const ExportSectionData& table) {
    m_tables.push_back(&table);
    return placeholder(m_tables.size() - 1);
  }

  std::string finish(const Json& root) const {
    const std::string tree = jsonExportText(root, m_pretty);
    std::string out;
    size_t position = 0;
    for (size_t i = 0; i < m_tables.size(); ++i) {
      const std::string marker = Json(placeholder(i)).dump();
      const size_t found = tree.find(marker, position);
      if (found == std::string::npos) continue;
      out.append(tree, position, found - position);
      const size_t lineStart = tree.rfind('\n', found);
      size_t indent = 0;
      for (size_t k = lineStart == std::string::npos ? 0 : lineStart + 1; k < found && tree[k] == ' '; ++k) ++indent;
      appendRows(out, *m_tables[i], indent);
      position = found + marker.size();
    }
    out.append(tree, position, std::string::npos);
    return out;
  }

 private:
  static std::string placeholder(size_t index) {
    return std::string("\x01\x02kelvra-rows-") + std::to_string(index) + "\x02\x01";
  }

  static std::string text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }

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

  void appendRows(std::string& out, const ExportSectionData& table, size_t indent) const {
    if (table.rows.empty()) {
      out += "[]";
      return;
    }
    std::vector<std::string> keys;
    for (const auto& header : table.headers) keys.push_back(text(Json(header)));
    const auto fullOrder = keyOrder(table.headers, table.headers.size());
    const std::string rowIndent(indent + 2, ' ');
    const std::string keyIndent(indent + 4, ' ');
    out += m_pretty ? "[\n" : "[";
    for (size_t r = 0; r < table.rows.size(); ++r) {
      const auto& row = table.rows[r];
      const auto order = row.size() >= table.headers.size() ? fullOrder : keyOrder(table.headers, row.size());
      if (r > 0) out += m_pretty ? ",\n" : ",";
      if (m_pretty) out += rowIndent;
      if (order.empty()) {
        out += "{}";
        continue;
      }
      out += m_pretty ? "{\n" : "{";
      for (size_t k = 0; k < order.size(); ++k) {
        if (k > 0) out += m_pretty ? ",\n" : ",";
        if (m_pretty) out += keyIndent;
        out += keys[order[k]];
        out += m_pretty ? ": " : ":";
        out += text(jsonCell(row[order[k]]));
      }
      if (m_pretty) out += "\n" + rowIndent;
      out += "}";
    }
    if (m_pretty) out += "\n" + std::string(indent, ' ');
    out += "]";
  }

  bool m_sortKeys;
  bool m_pretty;
  std::vector<const ExportSectionData*> m_tables;
};

// Each line is appended with its line feed: large tables never exist as a
// list of lines.
void appendYAMLTable(std::string& out, const ExportSectionData& table) {
  out += "    headers:\n";
  for (const auto& header : table.headers) out += "      - " + header + "\n";
  out += "    data:\n";
  for (const auto& row : table.rows) {
    out += "      -\n";
    const size_t n = std::min(row.size(), table.headers.size());
    for (size_t i = 0; i < n; ++i) {
      out += "        ";
      out += table.headers[i];
      if (isNumberCell(row[i])) {
        out += ": ";
        out += row[i];
      } else {
        out += ": \"";
        out += yamlEscaped(row[i]);
        out += "\"";
      }
      out += "\n";
    }
  }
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

void appendLines(std::vector<std::string>& lines, std::vector<std::string> more) {
  lines.insert(lines.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}
}  // namespace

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
  auto isBreak = [&](size_t position, size_t& length) {
    const unsigned char c = static_cast<unsigned char>(yaml[position]);
    if (c >= 0x0A && c <= 0x0D) return (length = 1, true);
    if (c == 0xC2 && position + 1 < yaml.size() && static_cast<unsigned char>(yaml[position + 1]) == 0x85)
      return (length = 2, true);
    if (c == 0xE2 && position + 2 < yaml.size() && static_cast<unsigned char>(yaml[position + 1]) == 0x80 &&
        (static_cast<unsigned char>(yaml[position + 2]) == 0xA8 ||
         static_cast<unsigned char>(yaml[position + 2]) == 0xA9))
      return (length = 3, true);
    return false;
  };
  size_t begin = 0;
  size_t length = 0;
  while (begin < yaml.size() && isBreak(begin, length)) begin += length;
  size_t end = yaml.size();
  for (bool trimmed = true; trimmed && end > begin;) {
    trimmed = false;
    for (size_t back = 1; back <= 3 && back <= end - begin; ++back) {
      if (isBreak(end - back, length) && length == back) {
        end -= back;
        trimmed = true;
        break;
      }
    }
  }
  std::string out;
  out.reserve(end - begin + 9);
  out += "---\n";
  out.append(yaml, begin, end - begin);
  out += "\n---\n";
  return out;
}

std::string renderReportCSV(const ExportReport& report, const ExportSettings& settings) {
  const auto& options = settings.csvOptions;
  std::vector<std::string> lines;
  if (options.includeMetadataComments) {
    lines = {"# kelvra Export",
             "# Schema Version: 1",
             "# Title: " + report.title,
             "# Destination: " + destinationTitle(report.destination),
             "# Generated At: " + exportGeneratedAtString(report.generatedAt),
             "# Filters: " + report.filterSummary};
  }
  for (const auto& section : report.sections) {
    if (options.includeMetadataComments) {
      lines.emplace_back();
      lines.push_back("[" + section.title + "]");
    } else if (!lines.empty()) {
      lines.emplace_back();
    }
    if (options.includeHeader) lines.push_back(csvLine(section.headers, options));
    for (const auto& row : section.rows) lines.push_back(csvLine(row, options));
  }
  return joinLines(lines) + "\n";
}

std::string renderReportJSON(const ExportReport& report, const ExportSettings& settings) {
  const auto& options = settings.jsonOptions;
  JsonRowsWriter rows(options.sortKeys, options.prettyPrint);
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
  return rows.finish(root);
}

std::string renderReportYAML(const ExportReport& report, const KelvraExportRecord& record) {
  const auto& filters = record.filters;
  std::vector<std::string> lines{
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
  std::string out = joinLines(lines) + "\n";
  for (const auto& section : report.sections) {
    out += "  - name: \"" + yamlEscaped(section.title) + "\"\n";
    appendYAMLTable(out, section);
  }
  return out;
}

std::string renderReportMarkdown(const ExportReport& report, const KelvraExportRecord& record) {
  const auto& options = record.settings.markdownOptions;
  const auto& filters = record.filters;
  const bool rules = options.includeHorizontalRules;
  std::vector<std::string> lines{markdownHeading(report.title, 1, options.headingStyle), ""};
  if (options.includeMetadataHeader) {
    const std::string p = options.includeEmoji ? "\U0001F4CA " : "";
    lines.push_back(p + "**Schema Version:** 1");
    lines.push_back(p + "**Generated:** " + exportGeneratedAtString(report.generatedAt));
    lines.push_back(p + "**Date Range:** " + exportDayString(filters.startDate) + " \u2192 " +
                    exportDayString(filters.endDate));
    lines.push_back(p + "**Granularity:** " + rawValue(filters.granularity));
    lines.emplace_back();
    if (rules) lines.insert(lines.end(), {"---", ""});
  }
  if (options.includeTableOfContents && report.sections.size() >= 2) {
    lines.push_back(markdownHeading("Table of Contents", 2, options.headingStyle));
    for (const auto& section : report.sections)
      lines.push_back("- [" + section.title + "](#" + anchor(section.title) + ")");
    lines.emplace_back();
    if (rules) lines.insert(lines.end(), {"---", ""});
  }
  for (size_t k = 0; k < report.sections.size(); ++k) {
    const auto& section = report.sections[k];
    lines.push_back(markdownHeading(section.title, 2, options.headingStyle));
    lines.emplace_back();
    appendLines(lines, markdownTable(options.tableStyle, section.headers, section.rows, options.linkAppsToNotes));
    lines.emplace_back();
    if (rules && k + 1 < report.sections.size()) lines.insert(lines.end(), {"---", ""});
  }
  lines.emplace_back();
  lines.push_back(footer(options.includeEmoji));
  return joinLines(lines);
}

std::string renderCombinedCSV(const CombinedExportPayload& combined, const ExportSettings& settings,
                              ExportDate generatedAt) {
  const auto& options = settings.csvOptions;
  static const std::string banner = [] {
    std::string line = "# ";
    for (int i = 0; i < 39; ++i) line += "\u2550";
    return line;
  }();
  std::vector<std::string> lines;
  if (options.includeMetadataComments) {
    lines = {"# kelvra Combined Export", "# Schema Version: 1", "# Sections: " + joinedTitles(combined.sections),
             "# Generated At: " + exportGeneratedAtString(generatedAt)};
  }
  for (const auto section : combined.sections) {
    const auto found = combined.reports.find(section);
    if (found == combined.reports.end()) continue;
    const auto& report = found->second;
    if (options.includeMetadataComments) {
      lines.insert(lines.end(), {"", banner, "# SECTION: " + upperCased(title(section)), banner});
    } else if (!lines.empty()) {
      lines.emplace_back();
    }
    for (const auto& table : report.sections) {
      if (options.includeMetadataComments && report.sections.size() >= 2) lines.push_back("[" + table.title + "]");
      if (options.includeHeader) lines.push_back(csvLine(table.headers, options));
      for (const auto& row : table.rows) lines.push_back(csvLine(row, options));
    }
  }
  return joinLines(lines) + "\n";
}

std::string renderCombinedJSON(const CombinedExportPayload& combined, const KelvraExportRecord& record) {
  const auto& options = record.settings.jsonOptions;
  JsonRowsWriter rows(options.sortKeys, options.prettyPrint);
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
  return rows.finish(root);
}

std::string renderCombinedYAML(const CombinedExportPayload& combined, const KelvraExportRecord& record) {
  const auto& filters = record.filters;
  std::vector<std::string> lines{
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
  std::string out = joinLines(lines) + "\n";
  for (const auto section : combined.sections) {
    const auto found = combined.reports.find(section);
    if (found == combined.reports.end()) continue;
    out += "  - id: " + rawValue(section) + "\n";
    out += "    name: \"" + yamlEscaped(title(section)) + "\"\n";
    for (const auto& table : found->second.sections) appendYAMLTable(out, table);
  }
  return out;
}

std::string renderCombinedMarkdown(const CombinedExportPayload& combined, const KelvraExportRecord& record) {
  const auto& options = record.settings.markdownOptions;
  const auto& filters = record.filters;
  const bool emoji = options.includeEmoji;
  const bool rules = options.includeHorizontalRules;
  std::vector<std::string> lines{
      markdownHeading(std::string(emoji ? "\U0001F4CA " : "") + "kelvra Data Export", 1, options.headingStyle), ""};
  if (options.includeMetadataHeader) {
    lines.push_back("**Schema Version:** 1");
    lines.push_back("**Generated:** " + exportGeneratedAtString(record.generatedAt));
    lines.push_back("**Date Range:** " + exportDayString(filters.startDate) + " \u2192 " +
                    exportDayString(filters.endDate));
    lines.push_back("**Sections:** " + joinedTitles(combined.sections));
    lines.emplace_back();
    if (rules) lines.insert(lines.end(), {"---", ""});
  }
  if (options.includeTableOfContents) {
    lines.push_back(markdownHeading("Table of Contents", 2, options.headingStyle));
    for (const auto section : combined.sections) {
      const std::string name = title(section);
      lines.push_back("- [" + sectionEmoji(name, emoji) + name + "](#" + anchor(name) + ")");
    }
    lines.emplace_back();
    if (rules) lines.insert(lines.end(), {"---", ""});
  }
  for (const auto section : combined.sections) {
    const auto found = combined.reports.find(section);
    if (found == combined.reports.end()) continue;
    const auto& report = found->second;
    const std::string name = title(section);
    lines.push_back(markdownHeading(sectionEmoji(name, emoji) + name, 2, options.headingStyle));
    lines.emplace_back();
    for (const auto& table : report.sections) {
      if (report.sections.size() != 1) {
        lines.push_back("### " + table.title);
        lines.emplace_back();
      }
      appendLines(lines, markdownTable(options.tableStyle, table.headers, table.rows, options.linkAppsToNotes));
      lines.emplace_back();
    }
    if (rules && section != combined.sections.back()) lines.insert(lines.end(), {"---", ""});
  }
  lines.push_back(footer(emoji));
  return joinLines(lines);
}

RenderedText renderExportRecord(const KelvraExportRecord& record, ExportFormat format) {
  std::string text;
  if (const auto* report = std::get_if<ExportReport>(&record.payload)) {
    switch (format) {
      case ExportFormat::csv: text = renderReportCSV(*report, record.settings); break;
      case ExportFormat::json: text = renderReportJSON(*report, record.settings); break;
      case ExportFormat::yaml: text = renderReportYAML(*report, record); break;
      case ExportFormat::markdown: text = renderReportMarkdown(*report, record); break;
      case ExportFormat::obsidian: text = obsidianWrapped(renderReportYAML(*report, record)); break;
    }
  } else {
    const auto& combined = std::get<CombinedExportPayload>(record.payload);
    switch (format) {
      case ExportFormat::csv: text = renderCombinedCSV(combined, record.settings, record.generatedAt); break;
      case ExportFormat::json: text = renderCombinedJSON(combined, record); break;
      case ExportFormat::yaml: text = renderCombinedYAML(combined, record); break;
      case ExportFormat::markdown: text = renderCombinedMarkdown(combined, record); break;
      case ExportFormat::obsidian: text = obsidianWrapped(renderCombinedYAML(combined, record)); break;
    }
  }
  return {std::move(text), contentType(format)};
}

}  // namespace kelvra
