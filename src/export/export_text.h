#pragma once

// Text rules shared by every layout: character counts, Markdown headings and
// tables, CSV fields, the number test, YAML escaping and JSON writing.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "export/export_settings.h"

namespace kelvra {

// User-perceived characters (grapheme clusters) of UTF-8 text.
int graphemeCount(const std::string& text);
std::string upperCased(const std::string& text);
std::string lowerCased(const std::string& text);

std::string markdownHeading(const std::string& text, int level, MarkdownHeadingStyle style);

using TableRows = std::vector<std::vector<std::string>>;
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
// Quoting without the formula guard, for cells known to be numbers.
std::string csvQuoted(const std::string& text, const CSVExportOptions& options);

// Whole text is a finite decimal or hexadecimal number in the C locale; nan
// and inf words are text.
bool isNumberCell(const std::string& text, double* value = nullptr);

std::string yamlEscaped(const std::string& text);

// A JSON value for a cell: a number when the number test passes, else text.
nlohmann::ordered_json jsonCell(const std::string& text);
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

std::string joinLines(const std::vector<std::string>& lines);

}  // namespace kelvra
