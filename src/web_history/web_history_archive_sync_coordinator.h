#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/clock.h"

namespace kelvra::web_history {

// Runs each archive job at most once per key and refresh interval (and once
// more after each data refresh), and lets callers that arrive while a key's
// job runs wait for that job instead of starting another. One process-wide
// instance; tests make their own.
class WebHistoryArchiveSyncCoordinator {
 public:
  // `refreshGeneration`: the application's data refreshes so far
  // (DataRefreshGeneration when empty).
  WebHistoryArchiveSyncCoordinator(const Clock& clock, std::function<int()> intervalSeconds,
                                   std::function<std::uint64_t()> refreshGeneration = {});

  static WebHistoryArchiveSyncCoordinator& shared();

  // Runs `operation` on this thread unless a job for `key` is running (then
  // waits for it and returns, whatever its outcome) or the key was attempted
  // or succeeded less than one interval ago and since the latest data
  // refresh (then returns at once). A job started before the latest refresh
  // is waited for and then run again. Throws only the error of an operation
  // this call ran itself.
  void run(const std::string& key, const std::function<void()>& operation);

 private:
  struct Job {
    std::uint64_t generation = 0;
    bool done = false;
  };
  struct Record {
    Clock::TimePoint at;
    std::uint64_t generation = 0;
  };
  const Clock& m_clock;
  std::function<int()> m_intervalSeconds;
  std::function<std::uint64_t()> m_refreshGeneration;
  std::mutex m_mutex;
  std::condition_variable m_finished;
  std::map<std::string, std::shared_ptr<Job>> m_tasks;
  std::map<std::string, Record> m_lastAttemptedSync;
  std::map<std::string, Record> m_lastSuccessfulSync;
};

}  // namespace kelvra::web_history
