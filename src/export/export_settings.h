#pragma once

// The export settings and their option types live with the settings
// library; this adds the few text helpers the renderers need.

#include <chrono>
#include <cstdint>
#include <string>

#include "export/settings/export_settings.h"

namespace kelvra {

char delimiterCharacter(CSVDelimiter delimiter);
// Fixed POSIX formatting in the process's current time zone.
std::string formatTimestamp(ExportTimestampFormat format, std::chrono::system_clock::time_point date);

// formatTimestamp for the dates of many rows: the zone offset of the last
// hour seen is kept, so a row within it costs no time-zone lookup and no
// allocation. Same text as formatTimestamp for every date.
class ExportTimestampFormatter {
 public:
  explicit ExportTimestampFormatter(ExportTimestampFormat format) : m_format(format) {}
  // Replaces `out` with the text of the date.
  void format(std::chrono::system_clock::time_point date, std::string& out);
  std::string format(std::chrono::system_clock::time_point date) {
    std::string out;
    format(date, out);
    return out;
  }

 private:
  bool cachedOffset(std::int64_t seconds, long& offset);
  ExportTimestampFormat m_format;
  std::int64_t m_hourStart = 1;  // an hour start is a multiple of 3600; 1 is none
  long m_hourOffset = 0;
  bool m_hourUsable = false;
};

inline constexpr const char* rawSessionFieldSelectionKey = "details";

}  // namespace kelvra
