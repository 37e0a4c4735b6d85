#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <mutex>

#include "base/qt/executors.h"
#include "blocking/enforcement/browser_path_block_enforcer.h"

namespace kelvra {

// Drives the browser-path enforcer once a second while running. The timer
// lives on the main thread; each tick hands one evaluation to the watcher's
// own serial queue, because a pass reads blocking-rules.db and may wait for a
// browser. A tick that finds an evaluation still under way is dropped, not
// queued. start, stop and the destructor belong to the main thread; the
// destructor waits for a running evaluation.
class BrowserPathBlockActivationWatcher : public QObject {
  Q_OBJECT

 public:
  static constexpr int kIntervalMs = 1000;

  explicit BrowserPathBlockActivationWatcher(std::shared_ptr<BrowserPathBlockEnforcer> enforcer,
                                             QObject* parent = nullptr,
                                             int intervalMs = kIntervalMs);
  ~BrowserPathBlockActivationWatcher() override;

  // The watcher the application runs: the live blocking-rules.db, this
  // system's browser controller and the system clock.
  static std::unique_ptr<BrowserPathBlockActivationWatcher> createLive(QObject* parent = nullptr);

  // Starts the timer and checks at once; nothing when already running.
  void start();
  // Stops the timer and clears the checking flag; an evaluation under way
  // runs to its end.
  void stop();
  // One tick: starts an evaluation unless one is under way.
  void checkNow();

  bool isRunning() const { return m_timer.isActive(); }
  bool isChecking() const;
  // Tests: waits until queued evaluations have run.
  bool waitForIdle(int timeoutMs = -1) { return m_queue.waitForIdle(timeoutMs); }

 private:
  std::shared_ptr<BrowserPathBlockEnforcer> m_enforcer;
  QTimer m_timer;
  mutable std::mutex m_lock;  // guards m_isChecking; never held across an evaluation
  bool m_isChecking = false;
  // Last, so it is destroyed (and drained) before anything its jobs touch.
  SerialQueue m_queue{QStringLiteral("kelvra.browser-path-blocks")};
};

}  // namespace kelvra
