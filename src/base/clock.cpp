#include "base/clock.h"

#include <time.h>

#include <cmath>

namespace kelvra {

Clock::TimePoint timePointFromSeconds(double secondsSince1970) {
  const auto duration = std::chrono::duration<double>(secondsSince1970);
  return Clock::TimePoint(std::chrono::duration_cast<Clock::TimePoint::duration>(duration));
}

double secondsFromTimePoint(Clock::TimePoint time) {
  return std::chrono::duration<double>(time.time_since_epoch()).count();
}

double Clock::secondsSince1970() const { return secondsFromTimePoint(now()); }

double Clock::bootSeconds() const {
  return std::chrono::duration<double>(sinceBoot()).count();
}

const Clock& Clock::system() {
  static const SystemClock clock;
  return clock;
}

Clock::Duration SystemClock::sinceBoot() const {
  timespec value{};
  // Cannot fail for a clock the kernel has had since 2.6.39.
  ::clock_gettime(CLOCK_BOOTTIME, &value);
  return std::chrono::seconds(value.tv_sec) + std::chrono::nanoseconds(value.tv_nsec);
}

ManualClock::ManualClock(double secondsSince1970)
    : m_now(timePointFromSeconds(secondsSince1970).time_since_epoch().count()) {}

void ManualClock::setSecondsSince1970(double seconds) { set(timePointFromSeconds(seconds)); }

void ManualClock::stepWallClock(double seconds) {
  m_now.fetch_add(
      std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(seconds))
          .count(),
      std::memory_order_acq_rel);
}

void ManualClock::advance(std::chrono::nanoseconds by) {
  m_now.fetch_add(std::chrono::duration_cast<TimePoint::duration>(by).count(),
                  std::memory_order_acq_rel);
  m_boot.fetch_add(by.count(), std::memory_order_acq_rel);
}

void ManualClock::advanceSeconds(double seconds) {
  advance(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
}

}  // namespace kelvra
