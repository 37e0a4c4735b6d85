#include "store/models.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

#include <nlohmann/json.hpp>

#include "store/analytics_types.h"

namespace kelvra {

double secondsSince1970(Date date) {
  return std::chrono::duration<double>(date.time_since_epoch()).count();
}

Date dateFromSeconds(double seconds) {
  if (!std::isfinite(seconds)) return Date{};
  return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds)));
}

std::string makeUuid() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  const std::uint64_t high = engine();
  const std::uint64_t low = engine();
  unsigned char bytes[16];
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<unsigned char>(high >> (56 - 8 * i));
    bytes[8 + i] = static_cast<unsigned char>(low >> (56 - 8 * i));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

const std::vector<TimeGranularity>& allTimeGranularities() {
  static const std::vector<TimeGranularity> all = {TimeGranularity::day, TimeGranularity::week,
                                                   TimeGranularity::month, TimeGranularity::year};
  return all;
}

std::string rawValue(TimeGranularity granularity) {
  switch (granularity) {
    case TimeGranularity::day: return "day";
    case TimeGranularity::week: return "week";
    case TimeGranularity::month: return "month";
    case TimeGranularity::year: return "year";
  }
  return "day";
}

std::optional<TimeGranularity> timeGranularityFromRaw(const std::string& raw) {
  for (auto granularity : allTimeGranularities()) {
    if (rawValue(granularity) == raw) return granularity;
  }
  return std::nullopt;
}

std::string title(TimeGranularity granularity) {
  switch (granularity) {
    case TimeGranularity::day: return "Day";
    case TimeGranularity::week: return "Week";
    case TimeGranularity::month: return "Month";
    case TimeGranularity::year: return "Year";
  }
  return "Day";
}

std::string trailingRangeTitle(TimeGranularity granularity) {
  switch (granularity) {
    case TimeGranularity::day: return "Today";
    case TimeGranularity::week: return "Last 7 Days";
    case TimeGranularity::month: return "Last 30 Days";
    case TimeGranularity::year: return "Last 365 Days";
  }
  return "Today";
}

bool TimeOfDayRange::containsHour(int hour) const {
  if (startHour == endHour) return false;
  if (startHour < endHour) return hour >= startHour && hour < endHour;
  return hour >= startHour || hour < endHour;
}

void to_json(nlohmann::json& json, const TimeOfDayRange& range) {
  json = nlohmann::json{{"id", range.id}, {"startHour", range.startHour}, {"endHour", range.endHour}};
}

void from_json(const nlohmann::json& json, TimeOfDayRange& range) {
  range.id = json.at("id").get<std::string>();
  range.startHour = json.at("startHour").get<int>();
  range.endHour = json.at("endHour").get<int>();
}

std::string HeatmapCell::id() const { return std::to_string(weekday) + "-" + std::to_string(hour); }

std::string CursorHeatmapBin::id() const {
  return std::to_string(screenID) + "-" + std::to_string(binX) + "-" + std::to_string(binY);
}

std::string HeatmapCellAppUsage::id() const {
  return std::to_string(weekday) + "-" + std::to_string(hour) + "-" + appName;
}

std::string HourlyAppUsage::id() const { return std::to_string(hour) + "-" + appName; }

std::string AppTransition::id() const { return fromApp + "\u2192" + toApp; }

std::string ContextSwitchPoint::id() const {
  const auto seconds = static_cast<std::time_t>(std::floor(secondsSince1970(date)));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[48];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
  return std::string(text) + "-" + std::to_string(hour);
}

}  // namespace kelvra
