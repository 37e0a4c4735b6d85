#pragma once

// Text rules shared by every layout: character counts, Markdown headings and
// tables, CSV fields, the number test, YAML escaping and JSON writing.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "export/export_settings.h"
#include "export_engine/export_text_stream.h"

namespace kelvra {

// User-perceived characters (grapheme clusters) of UTF-8 text.
int graphemeCount(const std::string& text);
std::string upperCased(const std::string& text);
std::string lowerCased(const std::string& text);

std::string markdownHeading(const std::string& text, int level, MarkdownHeadingStyle style);

// Text written into a sink through a buffer: rows of many small pieces cost
// one sink write per 64 KB. Call flush() at the end; the destructor drops
// what was not flushed (the write failed or was cancelled anyway).
class ExportTextWriter {
 public:
  explicit ExportTextWriter(ExportKit::ExportTextSink& sink) : m_sink(sink) { m_buffer.reserve(kFlushSize); }
  void put(std::string_view text) {
    m_buffer.append(text);
    if (m_buffer.size() >= kFlushSize) flush();
  }
  void put(char c) {
    m_buffer += c;
    if (m_buffer.size() >= kFlushSize) flush();
  }
  void flush() {
    if (m_buffer.empty()) return;
    m_sink.write(m_buffer);
    m_buffer.clear();
  }

 private:
  static constexpr size_t kFlushSize = 1 << 16;
  ExportKit::ExportTextSink& m_sink;
  std::string m_buffer;
};

// Lines joined with line feeds: a line feed goes before every line but the
// first (the Markdown layouts end without one).
class ExportLineJoiner {
 public:
  explicit ExportLineJoiner(ExportTextWriter& out) : m_out(out) {}
  void line(std::string_view text) {
    if (!m_first) m_out.put('\n');
    m_first = false;
    m_out.put(text);
  }
  bool empty() const { return m_first; }

 private:
  ExportTextWriter& m_out;
  bool m_first = true;
};

using TableRows = std::vector<std::vector<std::string>>;
using TableRowVisitor = std::function<void(const std::vector<std::string>& cells)>;
// The rows of a table, walked as often as its writer needs: once, or twice
// for the text styles, which measure their columns first.
using TableRowWalk = std::function<void(const TableRowVisitor&)>;

// Writes the table's lines, each through `line`, in the style's layout.
void writeMarkdownTable(MarkdownTableStyle style, const std::vector<std::string>& headers, const TableRowWalk& rows,
                        bool linkAppsToNotes, const std::string& noteFolder,
                        const std::function<void(std::string_view line)>& line);
std::vector<std::string> markdownGitHubTable(const std::vector<std::string>& headers, const TableRows& rows,
                                             bool linkAppsToNotes, const std::string& noteFolder);
std::vector<std::string> markdownSimpleTable(const std::vector<std::string>& headers, const TableRows& rows,
                                             bool linkAppsToNotes, const std::string& noteFolder);
std::vector<std::string> markdownHTMLTable(const std::vector<std::string>& headers, const TableRows& rows,
                                           bool linkAppsToNotes, const std::string& noteFolder);
std::vector<std::string> markdownTable(MarkdownTableStyle style, const std::vector<std::string>& headers,
                                       const TableRows& rows, bool linkAppsToNotes);

// Quotes by the style, then guards a text cell that a spreadsheet would
// read as a formula with a leading "'".
std::string csvField(const std::string& text, const CSVExportOptions& options);
std::string csvLine(const std::vector<std::string>& cells, const CSVExportOptions& options);
void appendCSVField(std::string& out, std::string_view text, const CSVExportOptions& options);
void appendCSVLine(std::string& out, const std::vector<std::string>& cells, const CSVExportOptions& options);
// Quoting without the formula guard, for cells known to be numbers.
std::string csvQuoted(const std::string& text, const CSVExportOptions& options);

// Whole text is a finite decimal or hexadecimal number in the C locale; nan
// and inf words are text.
bool isNumberCell(const std::string& text, double* value = nullptr);

std::string yamlEscaped(const std::string& text);
void appendYAMLEscaped(std::string& out, std::string_view text);

// A JSON value for a cell: a number when the number test passes, else text.
nlohmann::ordered_json jsonCell(const std::string& text);
// The compact JSON text of jsonCell(text), as the JSON writer prints it.
void appendJSONCell(std::string& out, const std::string& text);
// The JSON text of a string, as the JSON writer prints it.
void appendJSONString(std::string& out, std::string_view text);
// An object whose members keep the given order, or ascending key order when
// sortKeys is set; a repeated key keeps its last value. Building objects in
// their final order spares a sorted copy of a large tree.
nlohmann::ordered_json makeJsonObject(std::vector<std::pair<std::string, nlohmann::ordered_json>> members,
                                      bool sortKeys);
// The object's own members in ascending key order when sortKeys is set
// (members are moved, nested objects untouched).
nlohmann::ordered_json finishJsonObject(nlohmann::ordered_json&& object, bool sortKeys);
// Objects must already be in their final key order (makeJsonObject).
std::string jsonExportText(const nlohmann::ordered_json& value, bool prettyPrint);

// A JSON document whose large arrays are written element by element: the
// small tree holds a placeholder per large array; write() prints the tree
// and, at each placeholder, calls that array's writer with the indentation
// of the line it stands on.
class JsonTreeWithArrays {
 public:
  using ArrayWriter = std::function<void(ExportTextWriter& out, size_t indent)>;
  nlohmann::ordered_json placeholder(ArrayWriter writer);
  void write(const nlohmann::ordered_json& root, bool prettyPrint, ExportTextWriter& out) const;

 private:
  std::vector<ArrayWriter> m_writers;
};

// The elements of a JSON array written one by one as the JSON writer prints
// them: compact, or indented two spaces per level from the indentation of
// the array's line. `finish()` closes the array ("[]" when empty).
class JsonArrayWriter {
 public:
  JsonArrayWriter(ExportTextWriter& out, size_t indent, bool prettyPrint);
  // Starts the next element and returns the text to append it to; it is
  // written by the next element() or finish().
  std::string& element();
  // Object members inside an element, as "key": value with the object's
  // indentation; `key` and `value` are JSON texts.
  void member(std::string& element, bool first, std::string_view key, std::string_view value) const;
  void finish();

 private:
  void flushElement();
  ExportTextWriter& m_out;
  bool m_pretty;
  std::string m_elementIndent;
  std::string m_memberIndent;
  std::string m_closingIndent;
  std::string m_element;
  bool m_open = false;
  bool m_any = false;
};

std::string joinLines(const std::vector<std::string>& lines);

}  // namespace kelvra
