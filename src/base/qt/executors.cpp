#include "base/qt/executors.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>

#include "base/log.h"

namespace kelvra {
namespace {

// A job must never take a worker thread down with it.
void runGuarded(const std::function<void()>& job, const QString& where) {
  try {
    job();
  } catch (const std::exception& error) {
    logLine("Executor", "Job on " + where.toStdString() + " failed: " + error.what(), LogLevel::Error);
  } catch (...) {
    logLine("Executor", "Job on " + where.toStdString() + " failed with an unknown error", LogLevel::Error);
  }
}

}  // namespace

void postToMainThread(std::function<void()> job) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(app, [job = std::move(job)] { runGuarded(job, QStringLiteral("main thread")); },
                            Qt::QueuedConnection);
}

std::function<void()> carryingCurrentScope(std::function<void()> job) {
  return [scope = DataAccessContext::current(), job = std::move(job)] {
    DataAccessContext::withOptionalScope(scope, job);
  };
}

BackgroundExecutor::BackgroundExecutor(QThreadPool* pool) : m_pool(pool) {}

void BackgroundExecutor::submit(std::function<void()> job) {
  m_pool->start([job = carryingCurrentScope(std::move(job))] {
    runGuarded(job, QStringLiteral("background pool"));
  });
}

SerialQueue::SerialQueue(QString label) : m_label(std::move(label)) {
  m_pool.setMaxThreadCount(1);
  m_pool.setObjectName(m_label);
}

SerialQueue::~SerialQueue() { m_pool.waitForDone(); }

void SerialQueue::submit(std::function<void()> job) {
  // One thread and FIFO order for equal priorities keep jobs serial.
  m_pool.start([this, job = carryingCurrentScope(std::move(job))] { runGuarded(job, m_label); });
}

bool SerialQueue::waitForIdle(int timeoutMs) { return m_pool.waitForDone(timeoutMs); }

}  // namespace kelvra
