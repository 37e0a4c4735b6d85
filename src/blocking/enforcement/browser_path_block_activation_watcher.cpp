#include "blocking/enforcement/browser_path_block_activation_watcher.h"

#include "base/data_access.h"
#include "base/log.h"
#include "blocking/enforcement/linux_browser_url_controller.h"

namespace kelvra {

BrowserPathBlockActivationWatcher::BrowserPathBlockActivationWatcher(
    std::shared_ptr<BrowserPathBlockEnforcer> enforcer, QObject* parent, int intervalMs)
    : QObject(parent), m_enforcer(std::move(enforcer)) {
  m_timer.setInterval(intervalMs);
  // A late tick costs nothing; coarse timers let the system batch wake-ups.
  m_timer.setTimerType(Qt::CoarseTimer);
  connect(&m_timer, &QTimer::timeout, this, &BrowserPathBlockActivationWatcher::checkNow);
}

BrowserPathBlockActivationWatcher::~BrowserPathBlockActivationWatcher() {
  m_timer.stop();
}

std::unique_ptr<BrowserPathBlockActivationWatcher> BrowserPathBlockActivationWatcher::createLive(
    QObject* parent) {
  auto enforcer = std::make_shared<BrowserPathBlockEnforcer>(
      std::make_shared<const BlockRuleStore>(), std::make_shared<LinuxBrowserURLController>(),
      Clock::system());
  return std::make_unique<BrowserPathBlockActivationWatcher>(std::move(enforcer), parent);
}

void BrowserPathBlockActivationWatcher::start() {
  if (m_timer.isActive()) return;
  m_timer.start();
  checkNow();
}

void BrowserPathBlockActivationWatcher::stop() {
  m_timer.stop();
  std::lock_guard lock(m_lock);
  m_isChecking = false;
}

bool BrowserPathBlockActivationWatcher::isChecking() const {
  std::lock_guard lock(m_lock);
  return m_isChecking;
}

void BrowserPathBlockActivationWatcher::checkNow() {
  {
    std::lock_guard lock(m_lock);
    if (m_isChecking) return;
    m_isChecking = true;
  }
  m_queue.submit([this] {
    DataAccessContext::withScope(
        DataAccessScope::background("browser-path-block-enforcement"), [this] {
          try {
            m_enforcer->evaluateFrontmostBrowser();
          } catch (const std::exception& error) {
            // The enforcer reports its own failures; this only keeps the queue alive.
            logLine(BrowserPathBlockEnforcer::kLogComponent,
                    std::string("Failed to evaluate browser path block: ") + error.what(),
                    LogLevel::Error);
          }
        });
    std::lock_guard lock(m_lock);
    m_isChecking = false;
  });
}

}  // namespace kelvra
