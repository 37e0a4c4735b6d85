#include "blocking/enforcement/app_block_policy_cache.h"

#include <QPointer>

#include "base/data_access.h"
#include "base/log.h"

namespace kelvra {

AppBlockPolicyCache::AppBlockPolicyCache(std::shared_ptr<const BlockRuleStore> store,
                                         std::shared_ptr<SerialQueue> queue, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_queue(std::move(queue)) {}

AppBlockPolicyCache::~AppBlockPolicyCache() { stop(); }

void AppBlockPolicyCache::start() {
  if (m_observer) return;
  m_observer = BlockRuleStore::addChangeObserver([this](BlockRuleStore::Change) { requestRead(); });
  requestRead();
}

void AppBlockPolicyCache::stop() {
  if (m_observer) BlockRuleStore::removeChangeObserver(*m_observer);
  m_observer.reset();
}

void AppBlockPolicyCache::requestRead() {
  if (m_shared->readQueued.exchange(true)) return;
  QPointer<AppBlockPolicyCache> self(this);
  DataAccessContext::withScope(DataAccessScope::background("app-block-enforcement"), [&] {
    m_queue->submit([self, shared = m_shared, store = m_store] {
      shared->readQueued = false;
      AppBlockPolicySnapshot read;
      try {
        read.rules = store->fetchRules(true);
        read.states = store->fetchStates();
      } catch (const std::exception& error) {
        // The last good copy stays; the next change reads again.
        logLine("AppBlockEnforcer", std::string("Failed to read block rules: ") + error.what(), LogLevel::Error);
        return;
      }
      bool first = false;
      {
        std::lock_guard lock(shared->mutex);
        first = !shared->snapshot;
        shared->snapshot = std::move(read);
      }
      postToMainThread([self, first] {
        if (!self) return;
        if (first) Q_EMIT self->loaded();
        Q_EMIT self->changed();
      });
    });
  });
}

AppBlockPolicySnapshot AppBlockPolicyCache::snapshot() const {
  std::lock_guard lock(m_shared->mutex);
  return m_shared->snapshot.value_or(AppBlockPolicySnapshot{});
}

bool AppBlockPolicyCache::hasLoaded() const {
  std::lock_guard lock(m_shared->mutex);
  return m_shared->snapshot.has_value();
}

void AppBlockPolicyCache::writeAudit(const BlockAuditEvent& event) {
  DataAccessContext::withScope(DataAccessScope::background("app-block-enforcement"), [&] {
    m_queue->submit([store = m_store, event] {
      try {
        store->insertAuditEvent(event);
      } catch (const std::exception&) {
        // A lost audit row never undoes the action.
      }
    });
  });
}

}  // namespace kelvra
