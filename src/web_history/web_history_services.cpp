#include "web_history/web_history_services.h"

#include <QCoreApplication>
#include <QTimer>

#include "base/qt/executors.h"

namespace kelvra::web_history {

DelayedJobScheduler backgroundDelayedJobScheduler(int delayMs) {
  return [delayMs](std::function<void()> job) {
    // Timers need an event loop: arm it on the main thread, run on the pool.
    postToMainThread([delayMs, job = carryingCurrentScope(std::move(job))] {
      QTimer::singleShot(delayMs, QCoreApplication::instance(), [job] { BackgroundExecutor().submit(job); });
    });
  };
}

SQLiteBrowsingHistoryService makeLiveBrowsingHistoryService() {
  SQLiteBrowsingHistoryService::Dependencies deps;
  deps.scheduleBackgroundJob = backgroundDelayedJobScheduler();
  return SQLiteBrowsingHistoryService(std::move(deps));
}

}  // namespace kelvra::web_history
