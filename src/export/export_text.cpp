#include "export/export_text.h"
#include "export/export_format.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace kelvra {

namespace {
constexpr int kMaxColumnWidth = 200;

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  size_t position = 0;
  while ((position = text.find(from, position)) != std::string::npos) {
    text.replace(position, from.size(), to);
    position += to.size();
  }
  return text;
}

// A page title or app name must not open a new column or row of the table.
std::string markdownCellText(const std::string& text) {
  if (text.find_first_of("|\r\n") == std::string::npos) return text;
  std::string out = replaceAll(text, "|", "\\|");
  out = replaceAll(out, "\r\n", "<br>");
  out = replaceAll(out, "\n", "<br>");
  return replaceAll(out, "\r", "<br>");
}

bool wantsLinks(const std::vector<std::string>& headers, bool linkAppsToNotes) {
  return linkAppsToNotes && !headers.empty() && lowerCased(headers.front()).find("app") != std::string::npos;
}

std::string linkTarget(const std::string& cell, const std::string& noteFolder) {
  return noteFolder.empty() ? cell : noteFolder + "/" + cell;
}

struct PreparedTable {
  std::vector<std::string> headers;
  TableRows rows;
  std::vector<int> widths;
};

PreparedTable prepare(const std::vector<std::string>& headers, const TableRows& rows, bool linkAppsToNotes,
                      const std::string& noteFolder) {
  PreparedTable table;
  const bool links = wantsLinks(headers, linkAppsToNotes);
  for (const auto& header : headers) table.headers.push_back(markdownCellText(header));
  table.rows.reserve(rows.size());
  for (const auto& row : rows) {
    std::vector<std::string> cells;
    const size_t n = std::min(row.size(), headers.size());
    for (size_t i = 0; i < n; ++i) cells.push_back(markdownCellText(row[i]));
    if (links && !cells.empty()) {
      cells[0] = "[[" + linkTarget(cells[0], noteFolder) + "\\|" + cells[0] + "]]";
    }
    table.rows.push_back(std::move(cells));
  }
  for (size_t k = 0; k < headers.size(); ++k) {
    int width = graphemeCount(table.headers[k]);
    for (const auto& row : table.rows)
      if (k < row.size()) width = std::max(width, graphemeCount(row[k]));
    table.widths.push_back(std::min(width, kMaxColumnWidth));
  }
  return table;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

std::string htmlEscaped(const std::string& text) {
  std::string out = replaceAll(text, "&", "&amp;");
  out = replaceAll(out, "<", "&lt;");
  out = replaceAll(out, ">", "&gt;");
  out = replaceAll(out, "\"", "&quot;");
  out = replaceAll(out, "\r\n", "<br>");
  out = replaceAll(out, "\n", "<br>");
  return replaceAll(out, "\r", "<br>");
}

locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

int graphemeCount(const std::string& text) {
  bool ascii = true;
  for (unsigned char c : text)
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return static_cast<int>(text.size());
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !iterator) return unicode.countChar32();
  iterator->setText(unicode);
  int count = 0;
  iterator->first();
  while (iterator->next() != icu::BreakIterator::DONE) ++count;
  return count;
}

std::string upperCased(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

std::string lowerCased(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

std::string markdownHeading(const std::string& text, int level, MarkdownHeadingStyle style) {
  if (style == MarkdownHeadingStyle::setext && (level == 1 || level == 2)) {
    return text + "\n" + std::string(static_cast<size_t>(graphemeCount(text)), level == 1 ? '=' : '-');
  }
  return std::string(static_cast<size_t>(std::max(level, 0)), '#') + " " + text;
}

std::vector<std::string> markdownGitHubTable(const std::vector<std::string>& headers, const TableRows& rows,
                                             bool linkAppsToNotes, const std::string& noteFolder) {
  const PreparedTable table = prepare(headers, rows, linkAppsToNotes, noteFolder);
  std::vector<std::string> lines;
  lines.reserve(table.rows.size() + 2);
  lines.push_back("| " + joined(padCells(table.headers, table.widths), " | ") + " |");
  std::vector<std::string> separators;
  for (int width : table.widths) separators.emplace_back(static_cast<size_t>(width), '-');
  lines.push_back("| " + joined(separators, " | ") + " |");
  for (const auto& row : table.rows) lines.push_back("| " + joined(padCells(row, table.widths), " | ") + " |");
  return lines;
}

std::vector<std::string> markdownSimpleTable(const std::vector<std::string>& headers, const TableRows& rows,
                                             bool linkAppsToNotes, const std::string& noteFolder) {
  const PreparedTable table = prepare(headers, rows, linkAppsToNotes, noteFolder);
  std::vector<std::string> lines;
  lines.reserve(table.rows.size() + 2);
  lines.push_back(joined(padCellsWithGutter(table.headers, table.widths), ""));
  std::string separator;
  for (int width : table.widths) separator += std::string(static_cast<size_t>(width + 2), '-');
  lines.push_back(separator);
  for (const auto& row : table.rows) lines.push_back(joined(padCellsWithGutter(row, table.widths), ""));
  return lines;
}

std::vector<std::string> markdownHTMLTable(const std::vector<std::string>& headers, const TableRows& rows,
                                           bool linkAppsToNotes, const std::string& noteFolder) {
  const bool links = wantsLinks(headers, linkAppsToNotes);
  std::vector<std::string> lines{"<table>", "  <thead>", "    <tr>"};
  for (const auto& header : headers) lines.push_back("      <th>" + htmlEscaped(header) + "</th>");
  lines.insert(lines.end(), {"    </tr>", "  </thead>", "  <tbody>"});
  for (const auto& row : rows) {
    lines.push_back("    <tr>");
    for (size_t i = 0; i < row.size(); ++i) {
      // The link is built from the escaped text so a cell cannot inject markup.
      const std::string escaped = htmlEscaped(row[i]);
      const std::string cell =
          (links && i == 0) ? "[[" + linkTarget(escaped, noteFolder) + "|" + escaped + "]]" : escaped;
      lines.push_back("      <td>" + cell + "</td>");
    }
    lines.push_back("    </tr>");
  }
  lines.insert(lines.end(), {"  </tbody>", "</table>"});
  return lines;
}

std::vector<std::string> markdownTable(MarkdownTableStyle style, const std::vector<std::string>& headers,
                                       const TableRows& rows, bool linkAppsToNotes) {
  switch (style) {
    case MarkdownTableStyle::simple: return markdownSimpleTable(headers, rows, linkAppsToNotes, "");
    case MarkdownTableStyle::html: return markdownHTMLTable(headers, rows, linkAppsToNotes, "");
    case MarkdownTableStyle::github: break;
  }
  return markdownGitHubTable(headers, rows, linkAppsToNotes, "");
}

std::string csvQuoted(const std::string& text, const CSVExportOptions& options) {
  const char delimiter = delimiterCharacter(options.delimiter);
  bool quote = false;
  switch (options.quoteStyle) {
    case CSVQuoteStyle::always: quote = true; break;
    case CSVQuoteStyle::never: quote = false; break;
    case CSVQuoteStyle::whenNeeded:
      quote = text.find_first_of(std::string{delimiter, '"', '\n', '\r'}) != std::string::npos;
      break;
  }
  if (!quote) return text;
  return "\"" + replaceAll(text, "\"", "\"\"") + "\"";
}

std::string csvField(const std::string& text, const CSVExportOptions& options) {
  static const std::string formulaStarts = "=+-@\t\r";
  if (!text.empty() && formulaStarts.find(text.front()) != std::string::npos && !isNumberCell(text)) {
    return csvQuoted("'" + text, options);
  }
  return csvQuoted(text, options);
}

std::string csvLine(const std::vector<std::string>& cells, const CSVExportOptions& options) {
  std::string line;
  const char delimiter = delimiterCharacter(options.delimiter);
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += delimiter;
    line += csvField(cells[i], options);
  }
  return line;
}

bool isNumberCell(const std::string& text, double* value) {
  if (text.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(text.front());
  if (first == ' ' || (first >= '\t' && first <= '\r')) return false;
  if (text.find('\0') != std::string::npos) return false;
  const char* begin = text.c_str();
  char* end = nullptr;
  const double parsed = strtod_l(begin, &end, cLocale());
  if (end != begin + text.size()) return false;
  // nan, inf and numerals beyond a double are words, not numbers.
  if (!std::isfinite(parsed)) return false;
  if (value) *value = parsed;
  return true;
}

std::string yamlEscaped(const std::string& text) {
  if (text.find_first_of("\\\"\n\r\t") == std::string::npos) return text;
  std::string out = replaceAll(text, "\\", "\\\\");
  out = replaceAll(out, "\"", "\\\"");
  out = replaceAll(out, "\n", "\\n");
  out = replaceAll(out, "\r", "\\r");
  return replaceAll(out, "\t", "\\t");
}

nlohmann::ordered_json jsonCell(const std::string& text) {
  double value = 0;
  if (!isNumberCell(text, &value)) return text;
  if (std::floor(value) == value && std::fabs(value) < 9.0e15) return static_cast<std::int64_t>(value);
  return value;
}

nlohmann::ordered_json makeJsonObject(std::vector<std::pair<std::string, nlohmann::ordered_json>> members,
                                      bool sortKeys) {
  std::vector<std::pair<std::string, nlohmann::ordered_json>> unique;
  unique.reserve(members.size());
  for (auto& member : members) {
    auto found = std::find_if(unique.begin(), unique.end(), [&](const auto& kept) { return kept.first == member.first; });
    if (found != unique.end()) {
      found->second = std::move(member.second);
    } else {
      unique.push_back(std::move(member));
    }
  }
  if (sortKeys) {
    std::stable_sort(unique.begin(), unique.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (auto& [key, value] : unique) object.emplace(std::move(key), std::move(value));
  return object;
}

nlohmann::ordered_json finishJsonObject(nlohmann::ordered_json&& object, bool sortKeys) {
  if (!sortKeys || !object.is_object()) return std::move(object);
  std::vector<std::pair<std::string, nlohmann::ordered_json>> members;
  members.reserve(object.size());
  for (auto& [key, value] : object.items()) members.emplace_back(key, std::move(value));
  return makeJsonObject(std::move(members), true);
}

std::string jsonExportText(const nlohmann::ordered_json& value, bool prettyPrint) {
  // Invalid UTF-8 in a cell is replaced rather than failing the whole export.
  return value.dump(prettyPrint ? 2 : -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string joinLines(const std::vector<std::string>& lines) { return joined(lines, "\n"); }

}  // namespace kelvra
