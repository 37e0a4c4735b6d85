#include "web_history/local_day_hours.h"

#include <climits>
#include <cstdio>
#include <ctime>

#include "base/civil_date.h"

namespace kelvra::web_history {
namespace {

constexpr std::int64_t kBucketSeconds = 900;
constexpr long kChanges = LONG_MIN;  // the offset changes inside the bucket

long zoneOffset(std::int64_t utcSeconds) {
  const std::time_t seconds = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return 0;
  return local.tm_gmtoff;
}

}  // namespace

long LocalDayHours::offsetAt(std::int64_t utcSeconds) {
  const std::int64_t bucket = floorDivide(utcSeconds, kBucketSeconds);
  if (bucket != m_lastBucket) {
    auto [it, inserted] = m_offsets.try_emplace(bucket, 0);
    if (inserted) {
      const long first = zoneOffset(bucket * kBucketSeconds);
      const long last = zoneOffset(bucket * kBucketSeconds + kBucketSeconds - 1);
      it->second = first == last ? first : kChanges;
    }
    m_lastBucket = bucket;
    m_lastOffset = it->second;
  }
  return m_lastOffset == kChanges ? zoneOffset(utcSeconds) : m_lastOffset;
}

LocalDayHours::DayHour LocalDayHours::at(std::int64_t utcSeconds) {
  const std::int64_t local = utcSeconds + offsetAt(utcSeconds);
  const std::int64_t day = floorDivide(local, 86400);
  return {day, static_cast<int>((local - day * 86400) / 3600)};
}

std::string LocalDayHours::dayKey(std::int64_t day) {
  const CivilDate date = civilFromDays(day);
  char text[72];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(date.year), date.month, date.day);
  return text;
}

}  // namespace kelvra::web_history
