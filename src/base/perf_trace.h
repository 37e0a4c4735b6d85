#pragma once

#include <optional>
#include <string_view>

namespace kelvra {

class Clock;

// The opt-in timing log: begin/end lines with elapsed milliseconds, prefixed
// "[PerfTrace] ", to standard error and the system log. On when
// KELVRA_PERF_TRACE is exactly "1", otherwise when the preference
// kelvraPerformanceTrace is true; read anew on every call so the preference
// can be switched while the program runs.
namespace PerfTrace {

bool isEnabled();
void log(std::string_view message);
// Always returns the current time (seconds since 1970), traced or not.
double begin(std::string_view label, std::optional<std::string_view> detail = std::nullopt);
void end(std::string_view label, double start, std::optional<std::string_view> detail = std::nullopt);

// The clock behind begin/end; the system clock unless a test sets another.
void setClockForTesting(const Clock* clock);

}  // namespace PerfTrace
}  // namespace kelvra
