#pragma once

#include <QMetaObject>
#include <QObject>

#include <memory>

#include "base/clock.h"
#include "base/qt/scheduler.h"

namespace kelvra {

class AppBlockEnforcer;
class AppBlockPolicyCache;

// Brings blocked applications back when their blocks go: asks the enforcer
// to release what no block holds any more after every read of rules and
// states by the policy cache (a block switched off or removed) and when the
// next block behind a hidden application or the notice ends (a cooldown
// runs out, which changes no row). Stopping (at Quit) brings back
// everything the enforcer hid. Main thread.
class AppBlockReleaseScheduler final : public QObject {
  Q_OBJECT
 public:
  // `scheduler` none: timers of the main thread's event loop.
  AppBlockReleaseScheduler(AppBlockEnforcer& enforcer, AppBlockPolicyCache& policy,
                           const Clock& clock = Clock::system(), Scheduler* scheduler = nullptr,
                           QObject* parent = nullptr);
  ~AppBlockReleaseScheduler() override;

  void start();
  // Stops following and releases everything.
  void stop();
  bool isStarted() const { return static_cast<bool>(m_changes); }

 private:
  void check();
  void reschedule();

  AppBlockEnforcer& m_enforcer;
  AppBlockPolicyCache& m_policy;
  const Clock& m_clock;
  std::unique_ptr<QtScheduler> m_ownScheduler;
  Scheduler& m_scheduler;
  QMetaObject::Connection m_changes;
  std::unique_ptr<ScheduledTimer> m_timer;
};

}  // namespace kelvra
