#pragma once

#include <QString>
#include <Qt>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "base/clock.h"

namespace kelvra {

// A pending timer; destroying the handle cancels it.
class ScheduledTimer {
 public:
  virtual ~ScheduledTimer() = default;
};

// Timers of the main thread, injectable so that tests drive them by hand.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  virtual std::unique_ptr<ScheduledTimer> after(double seconds, std::function<void()> action) = 0;
  // First tick one interval from now; `tolerance` lets the system group wake-ups.
  virtual std::unique_ptr<ScheduledTimer> every(double interval, double tolerance,
                                                std::function<void()> action) = 0;
};

// The coarsest Qt timer type that keeps a timer of `interval` within
// `leeway`. Qt offers no free timer slack: a very coarse timer fires on a
// whole second (at most half a second off, its interval rounded to whole
// seconds), so the thread wakes once for every such timer due in that
// second; it needs a leeway and an interval of a second or more. Below that
// a coarse timer (5 % of the interval); no leeway, a precise one.
Qt::TimerType timerTypeForLeeway(std::chrono::milliseconds interval,
                                 std::chrono::milliseconds leeway);

// QTimer-backed timers on the calling thread's event loop; a tolerance picks
// the timer type (timerTypeForLeeway). `label` names the timers (their
// object name) in traces.
class QtScheduler final : public Scheduler {
 public:
  explicit QtScheduler(QString label = {}) : m_label(std::move(label)) {}
  std::unique_ptr<ScheduledTimer> after(double seconds, std::function<void()> action) override;
  std::unique_ptr<ScheduledTimer> every(double interval, double tolerance,
                                        std::function<void()> action) override;

 private:
  QString m_label;
};

// Timers that fire only when the test advances the clock they share. Like
// QTimer they count on the clock that never jumps: a step of the wall clock
// (ManualClock::set) makes none due.
class ManualScheduler final : public Scheduler {
 public:
  explicit ManualScheduler(ManualClock& clock) : m_clock(clock) {}
  std::unique_ptr<ScheduledTimer> after(double seconds, std::function<void()> action) override;
  std::unique_ptr<ScheduledTimer> every(double interval, double tolerance,
                                        std::function<void()> action) override;

  // Moves the clock forward, firing every due timer at its due time, in order.
  void advance(double seconds);
  size_t pendingCount() const {
    size_t count = 0;
    for (const auto& [id, entry] : m_timers) count += entry.action ? 1 : 0;
    return count;
  }
  // The tolerance of the repeating timer last created (tests check it).
  double lastTolerance() const { return m_lastTolerance; }
  double lastInterval() const { return m_lastInterval; }

 private:
  struct Entry {
    Clock::Duration due;  // on sinceBoot()
    double interval = 0;  // 0: one-shot
    std::function<void()> action;
  };
  class Handle;
  ManualClock& m_clock;
  std::map<uint64_t, Entry> m_timers;
  uint64_t m_nextId = 1;
  double m_lastTolerance = 0;
  double m_lastInterval = 0;
};

}  // namespace kelvra
