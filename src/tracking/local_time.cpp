#include "tracking/local_time.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <vector>

namespace kelvra::local_time {

namespace {

std::tm localParts(TimePoint time) {
  const std::time_t seconds = static_cast<std::time_t>(std::floor(secondsFromTimePoint(time)));
  std::tm parts{};
  localtime_r(&seconds, &parts);
  return parts;
}

std::optional<TimePoint> localMidnight(int year, int month, int day) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&parts);
  if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
  return timePointFromSeconds(static_cast<double>(seconds));
}

std::string format(const std::tm& parts, const char* pattern) {
  char buffer[64];
  const size_t length = std::strftime(buffer, sizeof buffer, pattern, &parts);
  return std::string(buffer, length);
}

}  // namespace

TimePoint startOfDay(TimePoint time) {
  const auto parts = localParts(time);
  return localMidnight(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday).value_or(time);
}

std::optional<TimePoint> addDays(TimePoint day, int days) {
  const auto parts = localParts(day);
  return localMidnight(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday + days);
}

int hourOf(TimePoint time) { return localParts(time).tm_hour; }

std::string dayKey(TimePoint time) { return format(localParts(time), "%Y-%m-%d"); }

std::string localDateTime(TimePoint time) { return format(localParts(time), "%Y-%m-%dT%H:%M:%S"); }

std::string utcTimestamp(TimePoint time) {
  const std::time_t seconds = static_cast<std::time_t>(std::floor(secondsFromTimePoint(time)));
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  return format(parts, "%Y-%m-%dT%H:%M:%SZ");
}

std::optional<TimePoint> parseDayKey(std::string_view key) {
  std::vector<long> pieces;
  size_t position = 0;
  while (position <= key.size()) {
    const size_t dash = key.find('-', position);
    const auto piece = key.substr(position, dash == std::string_view::npos ? std::string_view::npos : dash - position);
    if (!piece.empty()) {
      auto text = piece;
      if (text.front() == '+') text.remove_prefix(1);
      long value = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
      pieces.push_back(value);
    }
    if (dash == std::string_view::npos) break;
    position = dash + 1;
  }
  if (pieces.size() != 3) return std::nullopt;
  if (pieces[1] < 1 || pieces[1] > 12 || pieces[2] < 1 || pieces[2] > 31 || pieces[0] < 1 || pieces[0] > 9999) {
    return std::nullopt;
  }
  return localMidnight(static_cast<int>(pieces[0]), static_cast<int>(pieces[1]), static_cast<int>(pieces[2]));
}

}  // namespace kelvra::local_time
