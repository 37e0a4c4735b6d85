#pragma once

#include <condition_variable>
#include <mutex>

namespace kelvra::testing {

// A gate a worker waits at until the test opens it, so the test decides
// when a background call may finish.
class Gate {
 public:
  void open() {
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  void wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_open; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
};

}  // namespace kelvra::testing
