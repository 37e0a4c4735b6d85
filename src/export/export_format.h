#pragma once

// The shared vocabulary of the export pipeline: the five formats, the error
// the screens show, the report model every builder fills, and the text
// helpers for cells and dates. All texts are locale-independent.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/navigation_destination.h"
#include "export/settings/export_sections.h"

namespace kelvra {

using ExportDate = std::chrono::system_clock::time_point;

// ExportFormat and its names come with the settings vocabulary.

class ExportError : public std::runtime_error {
 public:
  enum class Kind { couldNotCreateOutputDirectory, writeFailed, unsupportedDestination };

  static ExportError couldNotCreateOutputDirectory(const std::string& path);
  static ExportError writeFailed(const std::string& path, const std::string& details);
  static ExportError unsupportedDestination();

  Kind kind() const { return m_kind; }
  const std::string& path() const { return m_path; }
  std::string recoverySuggestion() const;

 private:
  ExportError(Kind kind, std::string path, const std::string& message)
      : std::runtime_error(message), m_kind(kind), m_path(std::move(path)) {}
  Kind m_kind;
  std::string m_path;
};

// The user cancelled a running export.
class ExportCancelledError : public std::runtime_error {
 public:
  ExportCancelledError() : std::runtime_error("The export was cancelled.") {}
};

class ExportRowSource;

struct ExportSectionData {
  std::string title;
  std::vector<std::string> headers;
  std::vector<std::vector<std::string>> rows;
  // Set for a table that can hold millions of rows: they are read from here
  // while the table is written, and `rows` stays empty.
  std::shared_ptr<const ExportRowSource> rowSource;
  friend bool operator==(const ExportSectionData&, const ExportSectionData&) = default;
};

struct ExportReport {
  std::string title;
  NavigationDestination destination = NavigationDestination::overview;
  ExportDate generatedAt{};
  std::string filterSummary;
  std::vector<ExportSectionData> sections;
  friend bool operator==(const ExportReport&, const ExportReport&) = default;
};

// Cells shorter than their column (width, or width + 2 with a gutter) are
// padded with blanks on the right; longer cells stay whole. Counts are in
// user-perceived characters.
std::vector<std::string> padCells(const std::vector<std::string>& cells, const std::vector<int>& widths);
std::vector<std::string> padCellsWithGutter(const std::vector<std::string>& cells,
                                            const std::vector<int>& widths);

// Formats with a fixed POSIX pattern subset (yyyy MM dd HH mm ss 'T' ZZZZZ and
// quoted literals) in the current time zone.
std::string exportDateString(ExportDate date, const std::string& pattern);
std::string exportGeneratedAtString(ExportDate date);
std::string exportDayString(ExportDate date);

// Cell forms: fixed decimals with "." whatever the process locale.
std::string fixedDecimal(double value, int decimals);
std::string secondsCell(double seconds);
std::string integerCell(std::int64_t value);

}  // namespace kelvra
