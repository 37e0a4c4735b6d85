#include "export/export_text.h"
#include "export/export_format.h"

#include <algorithm>
#include <charconv>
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

// A cell as the text styles print it (escaped, linked for the first column),
// into a buffer that is reused from cell to cell.
void preparedCell(std::string& out, const std::string& cell, bool link, const std::string& noteFolder) {
  out = markdownCellText(cell);
  if (link) out = "[[" + linkTarget(out, noteFolder) + "\\|" + out + "]]";
}

void appendPadded(std::string& out, const std::string& cell, int target) {
  out += cell;
  const int length = graphemeCount(cell);
  if (length < target) out.append(static_cast<size_t>(target - length), ' ');
}

// GitHub and simple styles: the widths come from a first walk over the rows.
void writeTextTable(bool github, const std::vector<std::string>& headers, const TableRowWalk& rows, bool links,
                    const std::string& noteFolder, const std::function<void(std::string_view)>& line) {
  std::vector<std::string> headerCells;
  std::vector<int> widths;
  for (const auto& header : headers) {
    headerCells.push_back(markdownCellText(header));
    widths.push_back(graphemeCount(headerCells.back()));
  }
  std::string cell;
  rows([&](const std::vector<std::string>& row) {
    const size_t n = std::min(row.size(), headers.size());
    for (size_t i = 0; i < n; ++i) {
      preparedCell(cell, row[i], links && i == 0, noteFolder);
      widths[i] = std::max(widths[i], graphemeCount(cell));
    }
  });
  for (auto& width : widths) width = std::min(width, kMaxColumnWidth);

  const int gutter = github ? 0 : 2;
  std::string text;
  auto begin = [&] { text = github ? "| " : ""; };
  auto separator = [&](size_t i) {
    if (github && i > 0) text += " | ";
  };
  auto end = [&] {
    if (github) text += " |";
    line(text);
  };
  begin();
  for (size_t i = 0; i < headerCells.size(); ++i) {
    separator(i);
    appendPadded(text, headerCells[i], widths[i] + gutter);
  }
  end();
  begin();
  for (size_t i = 0; i < widths.size(); ++i) {
    separator(i);
    text.append(static_cast<size_t>(widths[i] + gutter), '-');
  }
  end();
  rows([&](const std::vector<std::string>& row) {
    begin();
    const size_t n = std::min(row.size(), headers.size());
    for (size_t i = 0; i < n; ++i) {
      separator(i);
      preparedCell(cell, row[i], links && i == 0, noteFolder);
      appendPadded(text, cell, widths[i] + gutter);
    }
    end();
  });
}

std::vector<std::string> collectLines(MarkdownTableStyle style, const std::vector<std::string>& headers,
                                      const TableRows& rows, bool linkAppsToNotes, const std::string& noteFolder) {
  std::vector<std::string> lines;
  lines.reserve(rows.size() + 9);
  writeMarkdownTable(
      style, headers,
      [&rows](const TableRowVisitor& visit) {
        for (const auto& row : rows) visit(row);
      },
      linkAppsToNotes, noteFolder, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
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
  return collectLines(MarkdownTableStyle::github, headers, rows, linkAppsToNotes, noteFolder);
}

std::vector<std::string> markdownSimpleTable(const std::vector<std::string>& headers, const TableRows& rows,
                                             bool linkAppsToNotes, const std::string& noteFolder) {
  return collectLines(MarkdownTableStyle::simple, headers, rows, linkAppsToNotes, noteFolder);
}

std::vector<std::string> markdownHTMLTable(const std::vector<std::string>& headers, const TableRows& rows,
                                           bool linkAppsToNotes, const std::string& noteFolder) {
  return collectLines(MarkdownTableStyle::html, headers, rows, linkAppsToNotes, noteFolder);
}

std::vector<std::string> markdownTable(MarkdownTableStyle style, const std::vector<std::string>& headers,
                                       const TableRows& rows, bool linkAppsToNotes) {
  return collectLines(style, headers, rows, linkAppsToNotes, "");
}

void writeMarkdownTable(MarkdownTableStyle style, const std::vector<std::string>& headers, const TableRowWalk& rows,
                        bool linkAppsToNotes, const std::string& noteFolder,
                        const std::function<void(std::string_view)>& line) {
  const bool links = wantsLinks(headers, linkAppsToNotes);
  if (style != MarkdownTableStyle::html) {
    writeTextTable(style == MarkdownTableStyle::github, headers, rows, links, noteFolder, line);
    return;
  }
  for (const char* text : {"<table>", "  <thead>", "    <tr>"}) line(text);
  for (const auto& header : headers) line("      <th>" + htmlEscaped(header) + "</th>");
  for (const char* text : {"    </tr>", "  </thead>", "  <tbody>"}) line(text);
  std::string text;
  rows([&](const std::vector<std::string>& row) {
    line("    <tr>");
    for (size_t i = 0; i < row.size(); ++i) {
      // The link is built from the escaped text so a cell cannot inject markup.
      const std::string escaped = htmlEscaped(row[i]);
      text = "      <td>";
      text += (links && i == 0) ? "[[" + linkTarget(escaped, noteFolder) + "|" + escaped + "]]" : escaped;
      text += "</td>";
      line(text);
    }
    line("    </tr>");
  });
  line("  </tbody>");
  line("</table>");
}

namespace {
void appendQuoted(std::string& out, std::string_view text, const CSVExportOptions& options) {
  const char delimiter = delimiterCharacter(options.delimiter);
  bool quote = false;
  switch (options.quoteStyle) {
    case CSVQuoteStyle::always: quote = true; break;
    case CSVQuoteStyle::never: quote = false; break;
    case CSVQuoteStyle::whenNeeded:
      for (const char c : text) {
        if (c == delimiter || c == '"' || c == '\n' || c == '\r') {
          quote = true;
          break;
        }
      }
      break;
  }
  if (!quote) {
    out.append(text);
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

bool looksLikeFormula(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case '=': case '+': case '-': case '@': case '\t': case '\r':
      return !isNumberCell(std::string(text));
    default:
      return false;
  }
}
}  // namespace

std::string csvQuoted(const std::string& text, const CSVExportOptions& options) {
  std::string out;
  appendQuoted(out, text, options);
  return out;
}

void appendCSVField(std::string& out, std::string_view text, const CSVExportOptions& options) {
  if (looksLikeFormula(text)) {
    appendQuoted(out, "'" + std::string(text), options);
    return;
  }
  appendQuoted(out, text, options);
}

std::string csvField(const std::string& text, const CSVExportOptions& options) {
  std::string out;
  appendCSVField(out, text, options);
  return out;
}

void appendCSVLine(std::string& out, const std::vector<std::string>& cells, const CSVExportOptions& options) {
  const char delimiter = delimiterCharacter(options.delimiter);
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += delimiter;
    appendCSVField(out, cells[i], options);
  }
}

std::string csvLine(const std::vector<std::string>& cells, const CSVExportOptions& options) {
  std::string line;
  appendCSVLine(line, cells, options);
  return line;
}

bool isNumberCell(const std::string& text, double* value) {
  if (text.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(text.front());
  if (first == ' ' || (first >= '\t' && first <= '\r')) return false;
  // What strtod could take whole starts with a digit, a sign, a point or a
  // letter of inf or nan; everything else is text without asking it.
  const bool candidate = (first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.' ||
                         first == 'i' || first == 'I' || first == 'n' || first == 'N';
  if (!candidate) return false;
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

void appendYAMLEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c; break;
    }
  }
}

std::string yamlEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  appendYAMLEscaped(out, text);
  return out;
}

nlohmann::ordered_json jsonCell(const std::string& text) {
  double value = 0;
  if (!isNumberCell(text, &value)) return text;
  if (std::floor(value) == value && std::fabs(value) < 9.0e15) return static_cast<std::int64_t>(value);
  return value;
}

void appendJSONString(std::string& out, std::string_view text) {
  // Printable ASCII without quote or backslash is written as it stands; the
  // rest goes through the JSON writer so escapes and invalid UTF-8 come out
  // exactly as it writes them.
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
      out += nlohmann::ordered_json(std::string(text)).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
      return;
    }
  }
  out += '"';
  out.append(text);
  out += '"';
}

void appendJSONCell(std::string& out, const std::string& text) {
  double value = 0;
  if (!isNumberCell(text, &value)) {
    appendJSONString(out, text);
    return;
  }
  if (std::floor(value) == value && std::fabs(value) < 9.0e15) {
    char digits[32];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(value)).ptr);
    return;
  }
  out += nlohmann::ordered_json(value).dump();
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

nlohmann::ordered_json JsonTreeWithArrays::placeholder(ArrayWriter writer) {
  m_writers.push_back(std::move(writer));
  return std::string("\x01\x02kelvra-rows-") + std::to_string(m_writers.size() - 1) + "\x02\x01";
}

void JsonTreeWithArrays::write(const nlohmann::ordered_json& root, bool prettyPrint, ExportTextWriter& out) const {
  const std::string tree = jsonExportText(root, prettyPrint);
  size_t position = 0;
  for (size_t i = 0; i < m_writers.size(); ++i) {
    const std::string marker =
        nlohmann::ordered_json(std::string("\x01\x02kelvra-rows-") + std::to_string(i) + "\x02\x01").dump();
    const size_t found = tree.find(marker, position);
    if (found == std::string::npos) continue;
    out.put(std::string_view(tree).substr(position, found - position));
    const size_t lineStart = tree.rfind('\n', found);
    size_t indent = 0;
    for (size_t k = lineStart == std::string::npos ? 0 : lineStart + 1; k < found && tree[k] == ' '; ++k) ++indent;
    m_writers[i](out, indent);
    position = found + marker.size();
  }
  out.put(std::string_view(tree).substr(position));
}

JsonArrayWriter::JsonArrayWriter(ExportTextWriter& out, size_t indent, bool prettyPrint)
    : m_out(out),
      m_pretty(prettyPrint),
      m_elementIndent(indent + 2, ' '),
      m_memberIndent(indent + 4, ' '),
      m_closingIndent(indent, ' ') {}

std::string& JsonArrayWriter::element() {
  flushElement();
  m_element.clear();
  m_element += m_any ? (m_pretty ? ",\n" : ",") : (m_pretty ? "[\n" : "[");
  if (m_pretty) m_element += m_elementIndent;
  m_any = true;
  m_open = true;
  return m_element;
}

void JsonArrayWriter::member(std::string& element, bool first, std::string_view key, std::string_view value) const {
  if (!first) element += m_pretty ? ",\n" : ",";
  if (m_pretty) element += m_memberIndent;
  element += key;
  element += m_pretty ? ": " : ":";
  element += value;
}

void JsonArrayWriter::flushElement() {
  if (!m_open) return;
  m_out.put(m_element);
  m_open = false;
}

void JsonArrayWriter::finish() {
  flushElement();
  if (!m_any) {
    m_out.put("[]");
    return;
  }
  if (m_pretty) {
    m_out.put('\n');
    m_out.put(m_closingIndent);
  }
  m_out.put(']');
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace kelvra
