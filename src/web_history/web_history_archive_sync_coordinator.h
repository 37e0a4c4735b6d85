#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/clock.h"

namespace kelvra::web_history {

// Runs each archive job at most once per key and refresh interval, and lets
// callers that arrive while a key's job runs wait for that job instead of
// starting another. One process-wide instance; tests make their own.
class WebHistoryArchiveSyncCoordinator {
 public:
  WebHistoryArchiveSyncCoordinator(const Clock& clock, std::function<int()> intervalSeconds);

  static WebHistoryArchiveSyncCoordinator& shared();

  // Runs `operation` on this thread unless a job for `key` is running (then
  // waits for it and returns, whatever its outcome) or the key was attempted
  // or succeeded less than one interval ago (then returns at once). Throws
  // only the error of an operation this call ran itself.
  void run(const std::string& key, const std::function<void()>& operation);

 private:
  struct Job {
    bool done = false;
  };
  const Clock& m_clock;
  std::function<int()> m_intervalSeconds;
  std::mutex m_mutex;
  std::condition_variable m_finished;
  std::map<std::string, std::shared_ptr<Job>> m_tasks;
  std::map<std::string, Clock::TimePoint> m_lastAttemptedSync;
  std::map<std::string, Clock::TimePoint> m_lastSuccessfulSync;
};

}  // namespace kelvra::web_history
