#include "blocking/enforcement/app_block_release_scheduler.h"

#include <algorithm>

#include "blocking/enforcement/app_block_enforcer.h"
#include "blocking/enforcement/app_block_policy_cache.h"

namespace kelvra {

AppBlockReleaseScheduler::AppBlockReleaseScheduler(AppBlockEnforcer& enforcer,
                                                   AppBlockPolicyCache& policy, const Clock& clock,
                                                   Scheduler* scheduler, QObject* parent)
    : QObject(parent),
      m_enforcer(enforcer),
      m_policy(policy),
      m_clock(clock),
      m_ownScheduler(
          scheduler ? nullptr
                    : std::make_unique<QtScheduler>(QStringLiteral("kelvra.app-block-release"))),
      m_scheduler(scheduler ? *scheduler : *m_ownScheduler) {}

AppBlockReleaseScheduler::~AppBlockReleaseScheduler() {
  m_enforcer.setReleaseChanged({});
}

void AppBlockReleaseScheduler::start() {
  if (m_changes) return;
  m_changes =
      connect(&m_policy, &AppBlockPolicyCache::changed, this, &AppBlockReleaseScheduler::check);
  m_enforcer.setReleaseChanged([this] { reschedule(); });
  reschedule();
}

void AppBlockReleaseScheduler::stop() {
  if (!m_changes) return;
  disconnect(m_changes);
  m_changes = {};
  m_enforcer.setReleaseChanged({});
  m_timer.reset();
  m_enforcer.releaseAll();
}

void AppBlockReleaseScheduler::check() {
  m_enforcer.releaseEndedBlocks();
}

void AppBlockReleaseScheduler::reschedule() {
  m_timer.reset();
  const auto next = m_enforcer.nextRelease();
  if (!next) return;
  // A block is over once the clock has reached its end. Queued: the timer
  // must not be replaced from inside its own callback.
  const double wait = std::max(0.0, *next - m_clock.secondsSince1970());
  m_timer = m_scheduler.after(wait, [this] {
    QMetaObject::invokeMethod(this, &AppBlockReleaseScheduler::check, Qt::QueuedConnection);
  });
}

}  // namespace kelvra
