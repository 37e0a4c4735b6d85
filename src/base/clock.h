#pragma once

#include <atomic>
#include <chrono>

namespace kelvra {

// The one source of "now". Core code receives a Clock; nothing else reads the
// system time, so every time-dependent rule can be tested with ManualClock.
//
// Two readings: now() says where on the calendar a moment lies and may jump
// (NTP's first step, a clock set by hand, a restored virtual machine);
// sinceBoot() never jumps and is what a length is measured on.
class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  using Duration = std::chrono::nanoseconds;
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // Time since this boot began, suspended time included (CLOCK_BOOTTIME):
  // never set, so the difference of two readings is how long passed between
  // them, whatever happened to now() meanwhile.
  virtual Duration sinceBoot() const = 0;

  // Seconds since 1970 as a double, the stamp format of traces and sessions.
  double secondsSince1970() const;
  double bootSeconds() const;

  // The process-wide system clock.
  static const Clock& system();
};

class SystemClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::system_clock::now(); }
  Duration sinceBoot() const override;
};

// A clock that only moves when told; safe to read from several threads.
// advance() lets time pass (both readings move); set() and stepWallClock()
// move the wall clock alone, as a clock step does.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(TimePoint start = TimePoint{}) : m_now(start.time_since_epoch().count()) {}
  explicit ManualClock(double secondsSince1970);

  TimePoint now() const override {
    return TimePoint(TimePoint::duration(m_now.load(std::memory_order_acquire)));
  }
  Duration sinceBoot() const override { return Duration(m_boot.load(std::memory_order_acquire)); }
  void set(TimePoint value) { m_now.store(value.time_since_epoch().count(), std::memory_order_release); }
  void setSecondsSince1970(double seconds);
  void stepWallClock(double seconds);
  void advance(std::chrono::nanoseconds by);
  void advanceSeconds(double seconds);

 private:
  std::atomic<TimePoint::duration::rep> m_now;
  std::atomic<Duration::rep> m_boot{0};
};

Clock::TimePoint timePointFromSeconds(double secondsSince1970);
double secondsFromTimePoint(Clock::TimePoint time);

}  // namespace kelvra
