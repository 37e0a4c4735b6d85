#include "base/qt/scheduler.h"

#include <QTimer>
#include <chrono>
#include <cmath>
#include <limits>

namespace kelvra {

namespace {

class QtTimerHandle final : public ScheduledTimer {
 public:
  QtTimerHandle(const QString& label, double seconds, bool repeating, double tolerance,
                std::function<void()> action) {
    m_timer.setObjectName(label);
    m_timer.setSingleShot(!repeating);
    // QTimer counts in int milliseconds: a later deadline fires after ~24 days.
    const double ms =
        std::min(std::max(0.0, seconds) * 1000.0, double(std::numeric_limits<int>::max()));
    m_timer.setInterval(static_cast<int>(std::llround(ms)));
    m_timer.setTimerType(timerTypeForLeeway(
        std::chrono::milliseconds(m_timer.interval()),
        std::chrono::milliseconds(std::llround(std::max(0.0, tolerance) * 1000.0))));
    QObject::connect(&m_timer, &QTimer::timeout, [action = std::move(action)] { action(); });
    m_timer.start();
  }

 private:
  QTimer m_timer;
};

std::chrono::nanoseconds toDuration(double seconds) {
  return std::chrono::nanoseconds(static_cast<int64_t>(std::llround(seconds * 1e9)));
}

}  // namespace

Qt::TimerType timerTypeForLeeway(std::chrono::milliseconds interval,
                                 std::chrono::milliseconds leeway) {
  using std::chrono::seconds;
  if (leeway >= seconds(1) && interval >= seconds(1)) return Qt::VeryCoarseTimer;
  return leeway.count() > 0 ? Qt::CoarseTimer : Qt::PreciseTimer;
}

std::unique_ptr<ScheduledTimer> QtScheduler::after(double seconds, std::function<void()> action) {
  return std::make_unique<QtTimerHandle>(m_label, seconds, false, 0, std::move(action));
}

std::unique_ptr<ScheduledTimer> QtScheduler::every(double interval, double tolerance,
                                                   std::function<void()> action) {
  return std::make_unique<QtTimerHandle>(m_label, interval, true, tolerance, std::move(action));
}

class ManualScheduler::Handle final : public ScheduledTimer {
 public:
  Handle(ManualScheduler& scheduler, uint64_t id) : m_scheduler(scheduler), m_id(id) {}
  ~Handle() override { m_scheduler.m_timers.erase(m_id); }

 private:
  ManualScheduler& m_scheduler;
  uint64_t m_id;
};

std::unique_ptr<ScheduledTimer> ManualScheduler::after(double seconds,
                                                       std::function<void()> action) {
  const auto id = m_nextId++;
  m_timers[id] = {m_clock.sinceBoot() + toDuration(std::max(0.0, seconds)), 0, std::move(action)};
  return std::make_unique<Handle>(*this, id);
}

std::unique_ptr<ScheduledTimer> ManualScheduler::every(double interval, double tolerance,
                                                       std::function<void()> action) {
  m_lastInterval = interval;
  m_lastTolerance = tolerance;
  const auto id = m_nextId++;
  m_timers[id] = {m_clock.sinceBoot() + toDuration(interval), interval, std::move(action)};
  return std::make_unique<Handle>(*this, id);
}

void ManualScheduler::advance(double seconds) {
  const auto target = m_clock.sinceBoot() + toDuration(seconds);
  for (;;) {
    auto next = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
      if (it->second.due <= target && (next == m_timers.end() || it->second.due < next->second.due))
        next = it;
    }
    if (next == m_timers.end()) break;
    if (next->second.due > m_clock.sinceBoot())
      m_clock.advance(next->second.due - m_clock.sinceBoot());
    auto action = next->second.action;
    if (next->second.interval > 0) {
      next->second.due += toDuration(next->second.interval);
    } else {
      next->second.action = nullptr;
      next->second.due = Clock::Duration::max();  // fired; the handle still owns the entry
    }
    action();
  }
  if (target > m_clock.sinceBoot()) m_clock.advance(target - m_clock.sinceBoot());
}

}  // namespace kelvra
