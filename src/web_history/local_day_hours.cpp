#include "web_history/local_day_hours.h"

#include <climits>
#include <cstdio>
#include <ctime>

namespace kelvra::web_history {
namespace {

constexpr std::int64_t kBucketSeconds = 900;
constexpr long kChanges = LONG_MIN;  // the offset changes inside the bucket

std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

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
  // Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's
  // civil_from_days).
  const std::int64_t z = day + 719468;
  const std::int64_t era = floorDivide(z, 146097);
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const std::int64_t dayOfMonth = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  const std::int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[72];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(dayOfMonth));
  return text;
}

}  // namespace kelvra::web_history
