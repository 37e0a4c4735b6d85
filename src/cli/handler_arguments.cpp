#include "cli/handler_arguments.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace kelvra::cli {
namespace {

// Beyond this the calendar answer would leave the four-digit years.
constexpr std::int64_t kMaxDayOffset = 4'000'000;

std::optional<std::tm> localTime(double seconds) {
  if (!std::isfinite(seconds) || std::fabs(seconds) > 3.0e11) return std::nullopt;
  const auto t = static_cast<std::time_t>(std::floor(seconds));
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return std::nullopt;
  return tm;
}

std::optional<double> makeTime(std::tm tm) {
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) {
    // -1 is also a valid instant; check by converting back.
    std::tm check{};
    if (!localtime_r(&t, &check) || check.tm_year != tm.tm_year) return std::nullopt;
  }
  if (tm.tm_year + 1900 < 1 || tm.tm_year + 1900 > 9999) return std::nullopt;
  return static_cast<double>(t);
}

int daysInMonth(int year, int month0) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month0 == 1) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return days[month0];
}

std::optional<double> startOfDay(double now) {
  auto tm = localTime(now);
  if (!tm) return std::nullopt;
  tm->tm_hour = tm->tm_min = tm->tm_sec = 0;
  return makeTime(*tm);
}

std::optional<double> addDays(double when, std::int64_t days) {
  if (days > kMaxDayOffset || days < -kMaxDayOffset) return std::nullopt;
  auto tm = localTime(when);
  if (!tm) return std::nullopt;
  tm->tm_mday += static_cast<int>(days);
  auto result = makeTime(*tm);
  if (!result) return std::nullopt;
  return *result + (when - std::floor(when));
}

std::optional<double> addMonths(double when, std::int64_t months) {
  if (months > kMaxDayOffset || months < -kMaxDayOffset) return std::nullopt;
  auto tm = localTime(when);
  if (!tm) return std::nullopt;
  const std::int64_t total =
      static_cast<std::int64_t>(tm->tm_year + 1900) * 12 + tm->tm_mon + months;
  const std::int64_t year = total >= 0 ? total / 12 : (total - 11) / 12;
  const int month = static_cast<int>(total - year * 12);
  if (year < 1 || year > 9999) return std::nullopt;
  tm->tm_year = static_cast<int>(year - 1900);
  tm->tm_mon = month;
  tm->tm_mday = std::min(tm->tm_mday, daysInMonth(static_cast<int>(year), month));
  auto result = makeTime(*tm);
  if (!result) return std::nullopt;
  return *result + (when - std::floor(when));
}

// Reads `digits` fields of a date text; returns false on any mismatch.
struct Cursor {
  const std::string& text;
  size_t pos = 0;
  bool number(int& out, size_t minDigits, size_t maxDigits) {
    size_t start = pos;
    long value = 0;
    while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
      value = value * 10 + (text[pos] - '0');
      ++pos;
    }
    if (pos - start < minDigits) return false;
    out = static_cast<int>(value);
    return true;
  }
  bool literal(char c) {
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  bool letterT() { return literal('T') || literal('t'); }
  bool done() const { return pos == text.size(); }
};

std::optional<double> parseLayout(const std::string& text, int timeFields) {
  Cursor c{text};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!c.number(year, 1, 4) || !c.literal('-') || !c.number(month, 1, 2) || !c.literal('-') ||
      !c.number(day, 1, 2)) {
    return std::nullopt;
  }
  if (timeFields >= 2) {
    if (!c.letterT() || !c.number(hour, 1, 2) || !c.literal(':') || !c.number(minute, 1, 2))
      return std::nullopt;
    if (timeFields == 3 && (!c.literal(':') || !c.number(second, 1, 2))) return std::nullopt;
  }
  if (!c.done()) return std::nullopt;
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month - 1) ||
      hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return makeTime(tm);
}

std::string lowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

double rangeStart(const std::optional<std::string>& since, const CalendarContext& calendar) {
  const double now = calendar.now;
  std::string specifier = since.value_or("7d");
  const auto first = specifier.find_first_not_of(" \t");
  specifier = first == std::string::npos
                  ? std::string()
                  : specifier.substr(first, specifier.find_last_not_of(" \t") - first + 1);
  specifier = lowerAscii(specifier);

  if (specifier == "today") return startOfDay(now).value_or(now);
  if (specifier == "yesterday") {
    auto day = addDays(now, -1);
    return day ? startOfDay(*day).value_or(now) : now;
  }
  if (specifier == "this_week") {
    auto tm = localTime(now);
    auto today = startOfDay(now);
    if (!tm || !today) return now;
    const int back = (tm->tm_wday - calendar.firstWeekday + 7) % 7;
    return addDays(*today, -back).value_or(now);
  }
  if (specifier == "this_month" || specifier == "this_year") {
    auto tm = localTime(now);
    if (!tm) return now;
    tm->tm_hour = tm->tm_min = tm->tm_sec = 0;
    tm->tm_mday = 1;
    if (specifier == "this_year") tm->tm_mon = 0;
    return makeTime(*tm).value_or(now);
  }
  if (specifier == "all") return 0;
  if (specifier.size() >= 2) {
    const char unit = specifier.back();
    if (unit == 'd' || unit == 'w' || unit == 'm' || unit == 'y') {
      if (auto count = parseDecimalInteger(specifier.substr(0, specifier.size() - 1))) {
        if (*count == std::numeric_limits<std::int64_t>::min()) return now;
        const std::int64_t n = -*count;
        std::optional<double> result;
        if (unit == 'd') result = addDays(now, n);
        if (unit == 'w')
          result = (n > kMaxDayOffset / 7 || n < -kMaxDayOffset / 7) ? std::nullopt
                                                                     : addDays(now, n * 7);
        if (unit == 'm') result = addMonths(now, n);
        if (unit == 'y') {
          result = (n > kMaxDayOffset / 12 || n < -kMaxDayOffset / 12) ? std::nullopt
                                                                       : addMonths(now, n * 12);
        }
        return result.value_or(now);
      }
    }
  }
  if (auto date = parseISODate(specifier)) return *date;
  return addDays(now, -7).value_or(now);
}

locale_t cLocale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

DateRange parseRangeStart(const std::optional<std::string>& since,
                          const std::optional<std::string>& until,
                          const CalendarContext& calendar) {
  double end = 0;
  if (auto parsed = until ? parseISODate(*until) : std::nullopt) {
    end = *parsed;
  } else {
    auto today = startOfDay(calendar.now);
    auto tomorrow = today ? addDays(*today, 1) : std::nullopt;
    end = tomorrow.value_or(calendar.now);
  }
  return {formatLocalTimestamp(rangeStart(since, calendar)), formatLocalTimestamp(end)};
}

std::optional<double> parseISODate(const std::string& text) {
  for (int fields : {3, 2, 0}) {
    if (auto parsed = parseLayout(text, fields)) return parsed;
  }
  return std::nullopt;
}

std::string formatLocalTimestamp(double secondsSince1970) {
  auto tm = localTime(secondsSince1970);
  if (!tm) tm = localTime(0);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", tm->tm_year + 1900,
                tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec);
  return buffer;
}

double parseISOTimestamp(const std::string& text) {
  return parseLayout(text, 3).value_or(0);
}

std::optional<std::int64_t> parseDecimalInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  size_t pos = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (pos == text.size()) return std::nullopt;
  for (size_t i = pos; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
  auto result = std::from_chars(begin, text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> parseCDouble(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const char first = text[0];
  if (first == ' ' || first == '\t' || first == '\n' || first == '\v' || first == '\f' ||
      first == '\r') {
    return std::nullopt;
  }
  if (text.find('\0') != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double value = strtod_l(text.c_str(), &end, cLocale());
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

std::string shortestDoubleText(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::optional<std::string> stringArgument(const std::string& name, const Arguments* args) {
  if (!args || !args->is_object()) return std::nullopt;
  const auto it = args->find(name);
  if (it == args->end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) {
    return it->is_number_unsigned() ? std::to_string(it->get<std::uint64_t>())
                                    : std::to_string(it->get<std::int64_t>());
  }
  if (it->is_number_float()) return shortestDoubleText(it->get<double>());
  if (it->is_boolean()) return std::string(it->get<bool>() ? "1" : "0");
  return std::nullopt;
}

std::int64_t integerArgument(const std::string& name, std::int64_t fallback,
                             const Arguments* args) {
  if (!args || !args->is_object()) return fallback;
  const auto it = args->find(name);
  if (it == args->end()) return fallback;
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    return value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(value);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) {
    // Non-finite and out-of-range values saturate rather than trap.
    const double value = it->get<double>();
    if (std::isnan(value)) return fallback;
    if (value >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(value));
  }
  if (it->is_string()) return parseDecimalInteger(it->get<std::string>()).value_or(fallback);
  return fallback;
}

double numberArgument(const std::string& name, const Arguments* args, double fallback) {
  if (!args || !args->is_object()) return fallback;
  const auto it = args->find(name);
  if (it == args->end()) return fallback;
  if (it->is_number_float()) return it->get<double>();
  if (it->is_number_unsigned()) return static_cast<double>(it->get<std::uint64_t>());
  if (it->is_number_integer()) return static_cast<double>(it->get<std::int64_t>());
  if (it->is_string()) return parseCDouble(it->get<std::string>()).value_or(fallback);
  return fallback;
}

double numberOf(const Json& row, const std::string& key) {
  const auto it = row.find(key);
  if (it == row.end() || !it->is_number()) return 0;
  return it->get<double>();
}

void sortRowsByTotalSeconds(std::vector<Json>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
    return numberOf(a, "total_seconds") > numberOf(b, "total_seconds");
  });
}

void sortRowsByDeltaMagnitude(std::vector<Json>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
    return std::fabs(numberOf(a, "delta_seconds")) > std::fabs(numberOf(b, "delta_seconds"));
  });
}

bool rowPrecedesInListedOrder(const Json& a, const Json& b, const std::string& key,
                              const std::vector<std::string>& order) {
  auto position = [&](const Json& row) -> size_t {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string()) return 0;
    const auto found = std::find(order.begin(), order.end(), it->get<std::string>());
    return found == order.end() ? 0 : static_cast<size_t>(found - order.begin());
  };
  return position(a) < position(b);
}

void sortRowsByListedOrder(std::vector<Json>& rows, const std::string& key,
                           const std::vector<std::string>& order) {
  std::stable_sort(rows.begin(), rows.end(), [&](const Json& a, const Json& b) {
    return rowPrecedesInListedOrder(a, b, key, order);
  });
}

Json addAverageSecondsPerDay(const Json& row) {
  Json copy = row;
  std::int64_t days = 1;
  if (const auto it = row.find("days_observed"); it != row.end() && it->is_number_integer()) {
    const auto value = it->get<std::int64_t>();
    if (value >= 2) days = value;
  }
  copy["average_seconds_per_day"] = numberOf(row, "total_seconds") / static_cast<double>(days);
  return copy;
}

}  // namespace kelvra::cli
