#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/json_writer.h"

namespace kelvra::cli {

// The argument dictionary: option name to typed value.
using Arguments = Json;

class HandlerError : public std::runtime_error {
 public:
  enum class Kind { missingArgument, unknownCommand };
  static HandlerError missingArgument(const std::string& name) {
    return {Kind::missingArgument, "Missing required argument: " + name};
  }
  static HandlerError unknownCommand(const std::string& name) {
    return {Kind::unknownCommand, "Unknown command: " + name};
  }
  Kind kind() const { return m_kind; }

 private:
  HandlerError(Kind kind, const std::string& text) : std::runtime_error(text), m_kind(kind) {}
  Kind m_kind;
};

// A clock reading plus the calendar rules the range grammar needs.
struct CalendarContext {
  double now = 0;        // seconds since 1970
  int firstWeekday = 0;  // 0 = Sunday
};

struct DateRange {
  std::string start;  // inclusive, "yyyy-MM-dd'T'HH:mm:ss" local
  std::string end;    // exclusive
  Json toJson() const { return Json{{"start", start}, {"end", end}}; }
};

DateRange parseRangeStart(const std::optional<std::string>& since,
                          const std::optional<std::string>& until, const CalendarContext& calendar);
std::optional<double> parseISODate(const std::string& text);
std::string formatLocalTimestamp(double secondsSince1970);
double parseISOTimestamp(const std::string& text);

std::optional<std::string> stringArgument(const std::string& name, const Arguments* args);
std::int64_t integerArgument(const std::string& name, std::int64_t fallback, const Arguments* args);
double numberArgument(const std::string& name, const Arguments* args, double fallback);

// Decimal integer with optional sign, digits only, within 64 bits.
std::optional<std::int64_t> parseDecimalInteger(const std::string& text);
// strtod in the C locale; the whole text, no leading white space.
std::optional<double> parseCDouble(const std::string& text);
// Shortest text that reads back to the same double.
std::string shortestDoubleText(double value);

void sortRowsByTotalSeconds(std::vector<Json>& rows);
void sortRowsByDeltaMagnitude(std::vector<Json>& rows);
bool rowPrecedesInListedOrder(const Json& a, const Json& b, const std::string& key,
                              const std::vector<std::string>& order);
void sortRowsByListedOrder(std::vector<Json>& rows, const std::string& key,
                           const std::vector<std::string>& order);
Json addAverageSecondsPerDay(const Json& row);

// A numeric member as double (0 when absent or not a number).
double numberOf(const Json& row, const std::string& key);

}  // namespace kelvra::cli
