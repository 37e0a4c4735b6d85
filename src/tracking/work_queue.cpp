#include "tracking/work_queue.h"

#include <chrono>

#include "base/log.h"

namespace kelvra {

SerialWorkQueue::SerialWorkQueue(std::string label) : m_label(std::move(label)), m_thread([this] { run(); }) {}

SerialWorkQueue::~SerialWorkQueue() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void SerialWorkQueue::post(std::function<void()> work) {
  {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(work));
  }
  m_wake.notify_one();
}

bool SerialWorkQueue::waitForIdle(int timeoutMs) {
  std::unique_lock lock(m_mutex);
  return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_jobs.empty() && !m_busy; });
}

void SerialWorkQueue::run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
    if (m_jobs.empty()) return;  // stopping and drained
    auto job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_busy = true;
    lock.unlock();
    try {
      job();
    } catch (const std::exception& error) {
      logLine(m_label, std::string("Background job failed: ") + error.what(), LogLevel::Error);
    } catch (...) {
      logLine(m_label, "Background job failed", LogLevel::Error);
    }
    lock.lock();
    m_busy = false;
    if (m_jobs.empty()) m_idle.notify_all();
  }
}

}  // namespace kelvra
