#include "base/json_coding.h"

#include <cstdio>

namespace kelvra {

using namespace std::chrono;

std::string formatISO8601Instant(system_clock::time_point instant) {
  const auto nanos = duration_cast<nanoseconds>(instant.time_since_epoch());
  const auto secondsPart = floor<seconds>(nanos);
  const auto fraction = (nanos - secondsPart).count();
  const auto days = floor<std::chrono::days>(secondsPart);
  const year_month_day ymd{sys_days{days}};
  const hh_mm_ss<seconds> time{secondsPart - days};
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02ld:%02ld:%02ld",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<long>(time.hours().count()),
                static_cast<long>(time.minutes().count()),
                static_cast<long>(time.seconds().count()));
  std::string text = buffer;
  if (fraction > 0) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%09lld", static_cast<long long>(fraction));
    std::string frac = digits;
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    text += "." + frac;
  }
  return text + "Z";
}

std::optional<system_clock::time_point> parseISO8601Instant(std::string_view text) {
  bool valid = true;
  const auto number = [&](size_t pos, size_t count) {
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
      if (i >= text.size() || text[i] < '0' || text[i] > '9') {
        valid = false;
        return 0;
      }
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  // yyyy-MM-ddTHH:mm:ss[.fraction]Z
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text.back() != 'Z')
    return std::nullopt;
  const year_month_day ymd{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                           day{static_cast<unsigned>(number(8, 2))}};
  const int hour = number(11, 2);
  const int minute = number(14, 2);
  const int second = number(17, 2);
  if (!valid || !ymd.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  long long nanos = 0;
  size_t pos = 19;
  if (text[pos] == '.') {
    ++pos;
    int digits = 0;
    while (pos < text.size() - 1) {
      if (text[pos] < '0' || text[pos] > '9') return std::nullopt;
      if (digits < 9) {
        nanos = nanos * 10 + (text[pos] - '0');
        ++digits;
      }
      ++pos;
    }
    if (digits == 0) return std::nullopt;
    while (digits++ < 9) nanos *= 10;
  }
  if (pos != text.size() - 1) return std::nullopt;
  const auto total = sys_days{ymd}.time_since_epoch() + hours{hour} + minutes{minute} +
                     seconds{second} + nanoseconds{nanos};
  return system_clock::time_point{duration_cast<system_clock::duration>(total)};
}

bool jsonNestsDeeperThan(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace kelvra
