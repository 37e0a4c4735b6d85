#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace kelvra::web_history {

// The local calendar day and hour of whole UTC seconds, as localtime_r
// gives them, for many instants in a row. The zone's offset is looked up
// at both ends of each quarter hour of UTC and reused inside it; where it
// changes within one (a clock change off the quarter hour), each instant is
// looked up alone. A year of visits thus costs a few thousand look-ups
// instead of one per visit. Not thread-safe: one per reading pass.
class LocalDayHours {
 public:
  struct DayHour {
    std::int64_t day = 0;  // days since 1970-01-01, local
    int hour = 0;          // 0 to 23, local
  };

  DayHour at(std::int64_t utcSeconds);

  // "yyyy-MM-dd" of a local day number.
  static std::string dayKey(std::int64_t day);

 private:
  long offsetAt(std::int64_t utcSeconds);

  std::int64_t m_lastBucket = INT64_MIN;
  long m_lastOffset = 0;
  std::unordered_map<std::int64_t, long> m_offsets;  // bucket → offset, or kChanges
};

}  // namespace kelvra::web_history
