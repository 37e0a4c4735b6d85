#include "blocking/enforcement/browser_path_block_activation_watcher.h"

#include <QPointer>

#include "base/data_access.h"
#include "base/log.h"

namespace kelvra {
namespace {

constexpr const char* kScopeReason = "browser-path-block-enforcement";

}  // namespace

BrowserPathBlockActivationWatcher::BrowserPathBlockActivationWatcher(
    std::shared_ptr<BrowserPathBlockEnforcer> enforcer, Scheduler* scheduler, QObject* parent)
    : QObject(parent),
      m_enforcer(std::move(enforcer)),
      m_ownScheduler(
          scheduler ? nullptr
                    : std::make_unique<QtScheduler>(QStringLiteral("kelvra.browser-path-blocks"))),
      m_scheduler(scheduler ? *scheduler : *m_ownScheduler) {}

BrowserPathBlockActivationWatcher::~BrowserPathBlockActivationWatcher() {
  if (m_observer) BlockRuleStore::removeChangeObserver(*m_observer);
  stopTicking();
}

std::unique_ptr<BrowserPathBlockActivationWatcher> BrowserPathBlockActivationWatcher::createLive(
    std::shared_ptr<BrowserURLControlling> controller, QObject* parent) {
  auto enforcer = std::make_shared<BrowserPathBlockEnforcer>(std::make_shared<const BlockRuleStore>(),
                                                             std::move(controller), Clock::system());
  return std::make_unique<BrowserPathBlockActivationWatcher>(std::move(enforcer), nullptr, parent);
}

void BrowserPathBlockActivationWatcher::start() {
  if (m_started) return;
  m_started = true;
  // Any write of rules or states may switch a path block on or off. Bursts
  // of writes collapse into one check.
  QPointer<BrowserPathBlockActivationWatcher> self(this);
  m_observer = BlockRuleStore::addChangeObserver([self, posted = m_refreshPosted](BlockRuleStore::Change) {
    postRefresh(self, posted);
  });
  refreshActivation();
}

void BrowserPathBlockActivationWatcher::postRefresh(QPointer<BrowserPathBlockActivationWatcher> self,
                                                    const std::shared_ptr<std::atomic<bool>>& posted) {
  if (posted->exchange(true)) return;
  postToMainThread([self] {
    if (self) self->refreshActivation();
  });
}

void BrowserPathBlockActivationWatcher::requestRefresh() { postRefresh(QPointer(this), m_refreshPosted); }

void BrowserPathBlockActivationWatcher::stop() {
  m_started = false;
  ++m_generation;
  if (m_observer) BlockRuleStore::removeChangeObserver(*m_observer);
  m_observer.reset();
  stopTicking();
  std::lock_guard lock(m_lock);
  m_isChecking = false;
}

void BrowserPathBlockActivationWatcher::refreshActivation() {
  m_refreshPosted->store(false);
  if (!m_started) return;
  const std::uint64_t generation = ++m_generation;
  // No browser can be scripted (no browser bridge connected): no pass can
  // act, so not even the database is asked.
  if (!m_enforcer->canScriptAnyBrowser()) {
    apply(generation, std::nullopt);
    return;
  }
  QPointer<BrowserPathBlockActivationWatcher> self(this);
  m_queue.submit([self, enforcer = m_enforcer, generation] {
    std::optional<double> remaining;
    bool known = true;
    DataAccessContext::withScope(DataAccessScope::background(kScopeReason), [&] {
      try {
        const auto blocks = enforcer->activePathBlocks();
        if (!blocks.empty()) remaining = blocks.front().remainingSeconds;
      } catch (const std::exception& error) {
        // Left as it is; the next change of the rules checks again.
        known = false;
        logLine(BrowserPathBlockEnforcer::kLogComponent,
                std::string("Failed to evaluate browser path block: ") + error.what(),
                LogLevel::Error);
      }
    });
    if (!known) return;
    postToMainThread([self, generation, remaining] {
      if (self) self->apply(generation, remaining);
    });
  });
}

void BrowserPathBlockActivationWatcher::apply(std::uint64_t generation,
                                              std::optional<double> remainingSeconds) {
  if (!m_started || generation != m_generation) return;
  if (!remainingSeconds) {
    stopTicking();
    return;
  }
  startTicking();
  // Checked again when the earliest path block ends (a far end fires early
  // and is simply checked again). Queued: the timer must not be replaced
  // from inside its own callback.
  m_expiry = m_scheduler.after(*remainingSeconds, [this] {
    QMetaObject::invokeMethod(
        this, [this] { refreshActivation(); }, Qt::QueuedConnection);
  });
}

void BrowserPathBlockActivationWatcher::startTicking() {
  if (m_tick) return;
  m_tick = m_scheduler.every(kInterval, kLeeway, [this] { checkNow(); });
  checkNow();
}

void BrowserPathBlockActivationWatcher::stopTicking() {
  m_tick.reset();
  m_expiry.reset();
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
    DataAccessContext::withScope(DataAccessScope::background(kScopeReason), [this] {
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
