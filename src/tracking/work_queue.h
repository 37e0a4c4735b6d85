#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kelvra {

// Where the tracker sends its slow work, in the order it was issued.
class WorkQueue {
 public:
  virtual ~WorkQueue() = default;
  virtual void post(std::function<void()> work) = 0;
  // Waits until everything posted so far has run; false on time-out.
  virtual bool waitForIdle(int timeoutMs) = 0;
};

// One worker thread, jobs in order. The destructor drains the queue.
class SerialWorkQueue final : public WorkQueue {
 public:
  explicit SerialWorkQueue(std::string label);
  ~SerialWorkQueue() override;

  void post(std::function<void()> work) override;
  bool waitForIdle(int timeoutMs) override;

 private:
  void run();

  std::string m_label;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::deque<std::function<void()>> m_jobs;
  bool m_busy = false;
  bool m_stopping = false;
  std::thread m_thread;
};

// Runs each job at once on the caller's thread (tests).
class InlineWorkQueue final : public WorkQueue {
 public:
  void post(std::function<void()> work) override { work(); }
  bool waitForIdle(int) override { return true; }
};

}  // namespace kelvra
