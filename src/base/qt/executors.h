#pragma once

#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

#include "base/data_access.h"

namespace kelvra {

// Runs `job` on the main thread's event loop (a queued call on the
// application object). Safe from any thread; dropped when no application
// exists any more.
void postToMainThread(std::function<void()> job);

// Wraps a job so it runs with the DataAccessScope that was current when it
// was submitted: scopes are per thread and would otherwise be lost.
std::function<void()> carryingCurrentScope(std::function<void()> job);

// Shared background pool for long work (queries, exports, history copies).
// Jobs carry the submitter's data-access scope.
class BackgroundExecutor {
 public:
  explicit BackgroundExecutor(QThreadPool* pool = QThreadPool::globalInstance());
  void submit(std::function<void()> job);

 private:
  QThreadPool* m_pool;
};

// Runs jobs one at a time, in submission order, on a thread of its own pool.
// The label names the queue in logs ("kelvra.input-event-flush").
class SerialQueue {
 public:
  explicit SerialQueue(QString label);
  ~SerialQueue();  // waits for queued jobs
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const QString& label() const { return m_label; }
  void submit(std::function<void()> job);
  // The queue's one-thread pool, for executors that take a pool (a screen's
  // load runner whose loads must queue behind the owner's other jobs).
  QThreadPool* threadPool() { return &m_pool; }
  // Waits until every job submitted so far has run, at most `timeoutMs`
  // (-1 waits forever). Returns false on timeout.
  bool waitForIdle(int timeoutMs = -1);

 private:
  QString m_label;
  QThreadPool m_pool;
};

}  // namespace kelvra
