#pragma once

#include <cstdint>

namespace kelvra {

// A date of the proleptic Gregorian calendar.
struct CivilDate {
  std::int64_t year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
};

// The date `days` days after 1970-01-01 (negative: before it), after
// H. Hinnant's civil_from_days; exact for every 64-bit day count in use.
CivilDate civilFromDays(std::int64_t days);

// Division rounding toward negative infinity (seconds before 1970 still fall
// into the day that holds them).
inline std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

}  // namespace kelvra
