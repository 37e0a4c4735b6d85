#include "base/perf_trace.h"

#include <syslog.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "base/clock.h"
#include "base/log.h"
#include "base/preferences.h"

namespace kelvra::PerfTrace {
namespace {

std::atomic<const Clock*> g_clock{nullptr};

const Clock& traceClock() {
  const Clock* clock = g_clock.load(std::memory_order_acquire);
  return clock ? *clock : Clock::system();
}

std::string withDetail(std::string text, std::optional<std::string_view> detail) {
  if (detail && !detail->empty()) {
    text += ' ';
    text += *detail;
  }
  return text;
}

}  // namespace

bool isEnabled() {
  if (const char* value = std::getenv("KELVRA_PERF_TRACE"); value && std::strcmp(value, "1") == 0) {
    return true;
  }
  return standardPreferences()->boolValue("kelvraPerformanceTrace").value_or(false);
}

void log(std::string_view message) {
  if (!isEnabled()) return;
  logLine("PerfTrace", message);
}

double begin(std::string_view label, std::optional<std::string_view> detail) {
  const double start = traceClock().secondsSince1970();
  if (isEnabled()) log(withDetail("BEGIN " + std::string(label), detail));
  return start;
}

void end(std::string_view label, double start, std::optional<std::string_view> detail) {
  if (!isEnabled()) return;
  const double elapsedMs = (traceClock().secondsSince1970() - start) * 1000.0;
  char figure[64];
  std::snprintf(figure, sizeof figure, "%.1fms", elapsedMs);
  log(withDetail("END " + std::string(label) + " " + figure, detail));
}

void setClockForTesting(const Clock* clock) { g_clock.store(clock, std::memory_order_release); }

}  // namespace kelvra::PerfTrace
