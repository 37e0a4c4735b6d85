#include "export/export_format.h"

#include <charconv>
#include <ctime>

#include "export/export_text.h"

namespace kelvra {

namespace {
std::string pad(const std::string& cell, int target) {
  const int length = graphemeCount(cell);
  if (length >= target) return cell;
  return cell + std::string(static_cast<size_t>(target - length), ' ');
}

std::vector<std::string> padAll(const std::vector<std::string>& cells, const std::vector<int>& widths,
                                int extra) {
  std::vector<std::string> out;
  const size_t n = std::min(cells.size(), widths.size());
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(pad(cells[i], widths[i] + extra));
  return out;
}

std::string twoDigits(int value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}
}  // namespace

ExportError ExportError::couldNotCreateOutputDirectory(const std::string& path) {
  return ExportError(Kind::couldNotCreateOutputDirectory, path,
                     "Could not create export directory at " + path + ".");
}
ExportError ExportError::writeFailed(const std::string& path, const std::string& details) {
  return ExportError(Kind::writeFailed, path, "Failed to write export at " + path + ". " + details);
}
ExportError ExportError::unsupportedDestination() {
  return ExportError(Kind::unsupportedDestination, "", "This destination does not have exportable data yet.");
}
std::string ExportError::recoverySuggestion() const {
  switch (m_kind) {
    case Kind::couldNotCreateOutputDirectory:
      return "Check directory permissions, then try exporting again.";
    case Kind::writeFailed:
      return "Verify disk space and write permissions, then retry.";
    case Kind::unsupportedDestination:
      return "Choose Overview or Apps & Categories.";
  }
  return {};
}

std::vector<std::string> padCells(const std::vector<std::string>& cells, const std::vector<int>& widths) {
  return padAll(cells, widths, 0);
}
std::vector<std::string> padCellsWithGutter(const std::vector<std::string>& cells,
                                            const std::vector<int>& widths) {
  return padAll(cells, widths, 2);
}

std::string exportDateString(ExportDate date, const std::string& pattern) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    if (c == '\'') {
      const size_t close = pattern.find('\'', i + 1);
      if (close == std::string::npos) {
        out += pattern.substr(i + 1);
        break;
      }
      out += close == i + 1 ? std::string("'") : pattern.substr(i + 1, close - i - 1);
      i = close + 1;
      continue;
    }
    switch (c) {
      case 'y': {
        std::string year = std::to_string(local.tm_year + 1900);
        while (year.size() < 4) year = "0" + year;
        out += year;
        break;
      }
      case 'M': out += twoDigits(local.tm_mon + 1); break;
      case 'd': out += twoDigits(local.tm_mday); break;
      case 'H': out += twoDigits(local.tm_hour); break;
      case 'm': out += twoDigits(local.tm_min); break;
      case 's': out += twoDigits(local.tm_sec); break;
      case 'Z': {
        const long offset = local.tm_gmtoff;
        if (offset == 0) {
          out += "Z";
        } else {
          const long absolute = offset < 0 ? -offset : offset;
          out += offset < 0 ? "-" : "+";
          out += twoDigits(static_cast<int>(absolute / 3600)) + ":" +
                 twoDigits(static_cast<int>((absolute % 3600) / 60));
        }
        break;
      }
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}

std::string exportGeneratedAtString(ExportDate date) {
  return exportDateString(date, "yyyy-MM-dd'T'HH:mm:ssZZZZZ");
}
std::string exportDayString(ExportDate date) { return exportDateString(date, "yyyy-MM-dd"); }

std::string fixedDecimal(double value, int decimals) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}
std::string secondsCell(double seconds) { return fixedDecimal(seconds, 3); }
std::string integerCell(std::int64_t value) { return std::to_string(value); }

}  // namespace kelvra
