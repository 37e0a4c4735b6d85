#pragma once

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "base/qt/executors.h"
#include "blocking/block_rule_store.h"
#include "blocking/enforcement/app_block_enforcer.h"

namespace kelvra {

// The rules and states app-block evaluations read at a window switch, kept in
// memory so a switch never opens the database on the main thread nor waits
// for the policy lock. Read on `queue` at start and again after every
// committed change of rules or states (the store's change notification);
// changes that arrive while a read is queued share it. An ended cooldown
// needs no read: evaluations compare block ends with their own time. Audit
// events are written on the same queue.
class AppBlockPolicyCache : public QObject {
  Q_OBJECT
 public:
  AppBlockPolicyCache(std::shared_ptr<const BlockRuleStore> store, std::shared_ptr<SerialQueue> queue,
                      QObject* parent = nullptr);
  ~AppBlockPolicyCache() override;

  // Main thread. Starts listening and reads once.
  void start();
  void stop();

  // Any thread. Empty before the first read has ended (nothing is blocked
  // then; `loaded` follows).
  AppBlockPolicySnapshot snapshot() const;
  bool hasLoaded() const;
  // Any thread; returns at once.
  void writeAudit(const BlockAuditEvent& event);

 Q_SIGNALS:
  // The first read ended (main thread).
  void loaded();
  // A read ended, the first one included (main thread): a block may have
  // been switched on, off or removed.
  void changed();

 private:
  void requestRead();

  struct Shared {
    mutable std::mutex mutex;
    std::optional<AppBlockPolicySnapshot> snapshot;
    std::atomic<bool> readQueued{false};
  };
  std::shared_ptr<const BlockRuleStore> m_store;
  std::shared_ptr<SerialQueue> m_queue;
  std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
  std::optional<BlockRuleStore::ObserverId> m_observer;
};

}  // namespace kelvra
