#include "web_history/web_history_archive_scheduler.h"

#include <QPointer>

#include <algorithm>

#include "base/data_access.h"
#include "base/perf_trace.h"
#include "base/qt/scheduler.h"
#include "web_history/web_history_services.h"

namespace kelvra::web_history {

WebHistoryArchiveScheduler::WebHistoryArchiveScheduler(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
  if (!m_options.runSnapshot) {
    m_options.runSnapshot = [] {
      DataAccessContext::withScope(DataAccessScope::background("web-history-archive"),
                                   [] { makeLiveBrowsingHistoryService().archiveRecentSnapshot(7); });
    };
  }
  if (!m_options.intervalMs) m_options.intervalMs = [](int seconds) { return seconds * 1000; };
}

WebHistoryArchiveScheduler::~WebHistoryArchiveScheduler() {
  *m_alive = false;
  m_queue.waitForIdle();
}

WebHistoryArchiveScheduler& WebHistoryArchiveScheduler::shared() {
  // Lives as long as the process; never destroyed.
  static auto* scheduler = new WebHistoryArchiveScheduler(Options{});
  return *scheduler;
}

void WebHistoryArchiveScheduler::start() { configureTimer(); }

void WebHistoryArchiveScheduler::stop() { cancelTimer(); }

void WebHistoryArchiveScheduler::configureTimer() {
  const int interval = m_options.settings.refreshIntervalSeconds();
  if (m_timer) {
    if (m_scheduledInterval == interval) return;
    m_timer.reset();
  }
  m_timer = std::make_unique<QTimer>();
  m_timer->setObjectName(QStringLiteral("kelvra.web-history-archive"));
  m_timer->setInterval(m_options.firstDelayMs);
  const int repeatMs = m_options.intervalMs(interval);
  // The refresh interval's leeway (5 s or more) allows a very coarse timer.
  m_timer->setTimerType(timerTypeForLeeway(std::chrono::milliseconds(std::min(m_options.firstDelayMs, repeatMs)),
                                           std::chrono::milliseconds(m_options.settings.refreshTimerLeewayMs())));
  QTimer* timer = m_timer.get();
  connect(timer, &QTimer::timeout, this, [this, timer, repeatMs] {
    if (timer->interval() != repeatMs) timer->setInterval(repeatMs);
    tick();
  });
  m_scheduledInterval = interval;
  m_timer->start();
  PerfTrace::log("WebHistoryArchiveScheduler refresh interval set to " + std::to_string(interval) + "s");
}

void WebHistoryArchiveScheduler::tick() {
  if (!m_options.settings.persistenceEnabled()) {
    // Switched off without stop(): the scheduler switches itself off.
    QMetaObject::invokeMethod(this, [this] { cancelTimer(); }, Qt::QueuedConnection);
    return;
  }
  if (m_isSyncing) return;
  m_isSyncing = true;
  QPointer<WebHistoryArchiveScheduler> self(this);
  auto alive = m_alive;
  m_queue.submit([self, alive, run = m_options.runSnapshot] {
    run();
    if (!*alive) return;
    postToMainThread([self] {
      if (self) self->m_isSyncing = false;
    });
  });
}

void WebHistoryArchiveScheduler::cancelTimer() {
  m_timer.reset();
  m_scheduledInterval.reset();
  m_isSyncing = false;
}

bool WebHistoryArchiveScheduler::waitForRuns(int timeoutMs) { return m_queue.waitForIdle(timeoutMs); }

}  // namespace kelvra::web_history
