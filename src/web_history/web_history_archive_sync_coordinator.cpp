#include "web_history/web_history_archive_sync_coordinator.h"

#include <chrono>

#include "base/data_refresh_generation.h"
#include "web_history/browser_settings.h"

namespace kelvra::web_history {

WebHistoryArchiveSyncCoordinator::WebHistoryArchiveSyncCoordinator(
    const Clock& clock, std::function<int()> intervalSeconds,
    std::function<std::uint64_t()> refreshGeneration)
    : m_clock(clock),
      m_intervalSeconds(std::move(intervalSeconds)),
      m_refreshGeneration(std::move(refreshGeneration)) {
  if (!m_refreshGeneration) m_refreshGeneration = [] { return DataRefreshGeneration::current(); };
}

WebHistoryArchiveSyncCoordinator& WebHistoryArchiveSyncCoordinator::shared() {
  static WebHistoryArchiveSyncCoordinator coordinator(Clock::system(),
                                                      [] { return BrowserSettings().refreshIntervalSeconds(); });
  return coordinator;
}

void WebHistoryArchiveSyncCoordinator::run(const std::string& key, const std::function<void()>& operation) {
  std::shared_ptr<Job> job;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    std::uint64_t generation = m_refreshGeneration();
    for (auto it = m_tasks.find(key); it != m_tasks.end(); it = m_tasks.find(key)) {
      const auto running = it->second;
      m_finished.wait(lock, [&] { return running->done; });
      // That run read the browser before the latest refresh: run again.
      if (running->generation == generation) return;
      generation = m_refreshGeneration();
    }
    const auto now = m_clock.now();
    const auto interval = std::chrono::duration<double>(m_intervalSeconds());
    auto recent = [&](const std::map<std::string, Record>& records) {
      auto it = records.find(key);
      return it != records.end() && it->second.generation == generation &&
             std::chrono::duration<double>(now - it->second.at) < interval;
    };
    if (recent(m_lastAttemptedSync) || recent(m_lastSuccessfulSync)) return;
    m_lastAttemptedSync[key] = {now, generation};
    job = std::make_shared<Job>();
    job->generation = generation;
    m_tasks[key] = job;
  }
  auto finish = [&](bool succeeded) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (succeeded) m_lastSuccessfulSync[key] = {m_clock.now(), job->generation};
    m_tasks.erase(key);
    job->done = true;
    m_finished.notify_all();
  };
  try {
    operation();
  } catch (...) {
    finish(false);
    throw;
  }
  finish(true);
}

}  // namespace kelvra::web_history
