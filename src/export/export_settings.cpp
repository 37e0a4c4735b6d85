#include "export/export_settings.h"

#include <cmath>

#include "export/export_format.h"

namespace kelvra {

char delimiterCharacter(CSVDelimiter delimiter) {
  switch (delimiter) {
    case CSVDelimiter::tab: return '\t';
    case CSVDelimiter::semicolon: return ';';
    case CSVDelimiter::pipe: return '|';
    case CSVDelimiter::comma: break;
  }
  return ',';
}

std::string formatTimestamp(ExportTimestampFormat format, std::chrono::system_clock::time_point date) {
  switch (format) {
    case ExportTimestampFormat::iso8601DateHour: return exportDateString(date, "yyyy-MM-dd'T'HH");
    case ExportTimestampFormat::dateOnly: return exportDateString(date, "yyyy-MM-dd");
    case ExportTimestampFormat::unixEpoch: {
      const double seconds = std::chrono::duration<double>(date.time_since_epoch()).count();
      return std::to_string(static_cast<long long>(std::trunc(seconds)));
    }
    case ExportTimestampFormat::iso8601Full: break;
  }
  return exportGeneratedAtString(date);
}

}  // namespace kelvra
