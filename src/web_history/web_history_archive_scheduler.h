#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "base/qt/executors.h"
#include "web_history/browser_settings.h"

namespace kelvra::web_history {

// Archives the last seven days of browsing while web-history persistence is
// on: 30 s after start(), then every data refresh interval. One run at a
// time; ticks that arrive during a run are dropped. The timer lives on this
// object's thread (the main thread); runs go to the serial queue
// "kelvra.web-history-archive-scheduler".
class WebHistoryArchiveScheduler : public QObject {
  Q_OBJECT

 public:
  struct Options {
    BrowserSettings settings;
    // One archive run; the live service's seven-day snapshot when empty.
    std::function<void()> runSnapshot;
    int firstDelayMs = 30000;
    // Milliseconds of a refresh interval given in seconds (tests shrink it).
    std::function<int(int seconds)> intervalMs;
  };

  explicit WebHistoryArchiveScheduler(Options options, QObject* parent = nullptr);
  ~WebHistoryArchiveScheduler() override;

  // The application's scheduler, created on first use (on the main thread).
  static WebHistoryArchiveScheduler& shared();

  // Arms the timer, or re-arms it when the refresh interval changed; a call
  // with the same interval leaves the running timer and its phase alone.
  void start();
  // Cancels the timer; a run in progress finishes normally.
  void stop();

  bool isArmed() const { return m_timer != nullptr; }
  std::optional<int> scheduledIntervalSeconds() const { return m_scheduledInterval; }
  bool isSyncing() const { return m_isSyncing; }
  // Waits for queued runs (tests and shutdown).
  bool waitForRuns(int timeoutMs);

 private:
  void configureTimer();
  void tick();
  void cancelTimer();

  Options m_options;
  std::unique_ptr<QTimer> m_timer;
  std::optional<int> m_scheduledInterval;
  bool m_isSyncing = false;
  std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
  SerialQueue m_queue{QStringLiteral("kelvra.web-history-archive-scheduler")};
};

}  // namespace kelvra::web_history
