#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "base/qt/executors.h"
#include "base/qt/scheduler.h"
#include "blocking/block_rule_store.h"
#include "blocking/enforcement/browser_path_block_enforcer.h"

namespace kelvra {

// Drives the browser-path enforcer once a second, but only while a pass could
// act: a path block is in force and the controller can script some browser.
// Started, it stays quiet otherwise: it checks again when rules or states
// change (the store's change notification), when the earliest path block
// ends, and when told that scripting support changed. Without scripting
// support it never reads the database.
//
// Timers live on the main thread (the injected scheduler); the database reads
// and every pass run on the watcher's own serial queue, because a pass reads
// blocking-rules.db and may wait for a browser. A tick that finds a pass
// still under way is dropped, not queued. start, stop, refreshActivation and
// the destructor belong to the main thread; the destructor waits for a
// running pass.
class BrowserPathBlockActivationWatcher : public QObject {
  Q_OBJECT

 public:
  static constexpr double kInterval = 1.0;
  // A quarter of a second late costs nothing; the scheduler may batch.
  static constexpr double kLeeway = 0.25;

  // `scheduler` must outlive the watcher; none: Qt timers on this thread.
  explicit BrowserPathBlockActivationWatcher(std::shared_ptr<BrowserPathBlockEnforcer> enforcer,
                                             Scheduler* scheduler = nullptr,
                                             QObject* parent = nullptr);
  ~BrowserPathBlockActivationWatcher() override;

  // The watcher the application runs: the live blocking-rules.db, this
  // system's browser controller and the system clock.
  static std::unique_ptr<BrowserPathBlockActivationWatcher> createLive(
      std::shared_ptr<BrowserURLControlling> controller, QObject* parent = nullptr);

  // Starts watching: ticks at once and every second if a pass could act,
  // else waits for a change. Nothing when already started.
  void start();
  // Stops ticking and waiting and clears the checking flag; a pass under way
  // runs to its end.
  void stop();
  // Rules, states or the controller's scripting support changed: decides
  // again whether to tick. Nothing while stopped.
  void refreshActivation();
  // The same from any thread (a browser bridge came or went): one refresh
  // on the main thread, however many calls arrive before it runs.
  void requestRefresh();
  // One tick: starts a pass unless one is under way.
  void checkNow();

  bool isStarted() const { return m_started; }
  // Started and ticking: a pass could act.
  bool isTicking() const { return m_tick != nullptr; }
  bool isChecking() const;
  // Tests: waits until queued checks and passes have run. Their outcome
  // reaches the main thread as a posted event.
  bool waitForIdle(int timeoutMs = -1) { return m_queue.waitForIdle(timeoutMs); }

 private:
  // Applies a check: seconds until the earliest path block ends, none when
  // no path block is in force.
  void apply(std::uint64_t generation, std::optional<double> remainingSeconds);
  void startTicking();
  void stopTicking();
  static void postRefresh(QPointer<BrowserPathBlockActivationWatcher> self,
                          const std::shared_ptr<std::atomic<bool>>& posted);

  std::shared_ptr<BrowserPathBlockEnforcer> m_enforcer;
  std::unique_ptr<QtScheduler> m_ownScheduler;
  Scheduler& m_scheduler;
  bool m_started = false;
  std::unique_ptr<ScheduledTimer> m_tick;
  std::unique_ptr<ScheduledTimer> m_expiry;
  // Only the newest check may switch ticking on or off.
  std::uint64_t m_generation = 0;
  std::optional<BlockRuleStore::ObserverId> m_observer;
  std::shared_ptr<std::atomic<bool>> m_refreshPosted = std::make_shared<std::atomic<bool>>(false);
  mutable std::mutex m_lock;  // guards m_isChecking; never held across a pass
  bool m_isChecking = false;
  // Last, so it is destroyed (and drained) before anything its jobs touch.
  SerialQueue m_queue{QStringLiteral("kelvra.browser-path-blocks")};
};

}  // namespace kelvra
