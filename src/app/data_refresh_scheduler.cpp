#include "app/data_refresh_scheduler.h"

#include "base/perf_trace.h"
#include "base/qt/scheduler.h"

namespace kelvra {

DataRefreshScheduler::DataRefreshScheduler(std::function<void()> refresh, std::function<bool()> isApplicationActive,
                                           Delays delays, QObject* parent)
    : QObject(parent), m_refresh(std::move(refresh)), m_isActive(std::move(isApplicationActive)), m_delays(delays) {
  m_oneShot.setSingleShot(true);
  m_oneShot.setTimerType(Qt::PreciseTimer);
  m_oneShot.setObjectName(QStringLiteral("kelvra.data-refresh"));
  m_periodic.setObjectName(QStringLiteral("kelvra.periodic-data-refresh"));
  connect(&m_oneShot, &QTimer::timeout, this, &DataRefreshScheduler::refreshNow);
  connect(&m_periodic, &QTimer::timeout, this, &DataRefreshScheduler::periodicTick);
}

void DataRefreshScheduler::scheduleDataRefresh(std::chrono::milliseconds delay) {
  // Restarting the one timer turns a burst of requests into one refresh.
  m_oneShot.start(delay);
}

void DataRefreshScheduler::startPeriodicDataRefresh(std::chrono::milliseconds interval,
                                                    std::chrono::milliseconds leeway) {
  // The refresh intervals' leeways (5 s and more) allow a very coarse timer.
  m_periodic.setTimerType(timerTypeForLeeway(interval, leeway));
  m_periodic.start(interval);
  PerfTrace::log("KelvraApp periodic data refresh interval set to " +
                 std::to_string(std::chrono::duration_cast<std::chrono::seconds>(interval).count()) + "s");
}

void DataRefreshScheduler::cancelAll() {
  m_oneShot.stop();
  m_periodic.stop();
}

void DataRefreshScheduler::sessionRecorded() {
  if (m_isActive()) {
    scheduleDataRefresh(m_delays.afterRecordedSession);
  } else {
    m_pendingWhileInactive = true;
  }
}

void DataRefreshScheduler::applicationBecameActive() {
  runOwedRefresh();
}

void DataRefreshScheduler::windowShown() {
  runOwedRefresh();
}

void DataRefreshScheduler::runOwedRefresh() {
  if (!m_pendingWhileInactive) return;
  m_pendingWhileInactive = false;
  scheduleDataRefresh(m_delays.afterActivation);
}

void DataRefreshScheduler::periodicTick() {
  if (m_isShown ? m_isShown() : m_isActive()) {
    refreshNow();
  } else {
    m_pendingWhileInactive = true;
  }
}

void DataRefreshScheduler::refreshNow() {
  // Whatever was owed is in this refresh.
  m_pendingWhileInactive = false;
  m_refresh();
}

}  // namespace kelvra
