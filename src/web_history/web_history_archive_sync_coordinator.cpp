#include "web_history/web_history_archive_sync_coordinator.h"

#include <chrono>

#include "web_history/browser_settings.h"

namespace kelvra::web_history {

WebHistoryArchiveSyncCoordinator::WebHistoryArchiveSyncCoordinator(const Clock& clock,
                                                                   std::function<int()> intervalSeconds)
    : m_clock(clock), m_intervalSeconds(std::move(intervalSeconds)) {}

WebHistoryArchiveSyncCoordinator& WebHistoryArchiveSyncCoordinator::shared() {
  static WebHistoryArchiveSyncCoordinator coordinator(Clock::system(),
                                                      [] { return BrowserSettings().refreshIntervalSeconds(); });
  return coordinator;
}

void WebHistoryArchiveSyncCoordinator::run(const std::string& key, const std::function<void()>& operation) {
  std::shared_ptr<Job> job;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (auto running = m_tasks.find(key); running != m_tasks.end()) {
      auto joined = running->second;
      m_finished.wait(lock, [&] { return joined->done; });
      return;
    }
    const auto now = m_clock.now();
    const auto interval = std::chrono::duration<double>(m_intervalSeconds());
    auto recent = [&](const std::map<std::string, Clock::TimePoint>& dates) {
      auto it = dates.find(key);
      return it != dates.end() && std::chrono::duration<double>(now - it->second) < interval;
    };
    if (recent(m_lastAttemptedSync) || recent(m_lastSuccessfulSync)) return;
    m_lastAttemptedSync[key] = now;
    job = std::make_shared<Job>();
    m_tasks[key] = job;
  }
  auto finish = [&](bool succeeded) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (succeeded) m_lastSuccessfulSync[key] = m_clock.now();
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
