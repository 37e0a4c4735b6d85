#pragma once

#include <memory>
#include <vector>

#include "blocking/block_rule_store.h"

namespace kelvra {

// The rule operations the blocking screen needs; the live implementation
// forwards to BlockRuleStore, the demo environment keeps its own in memory.
class BlockingRuleStoring {
 public:
  virtual ~BlockingRuleStoring() = default;
  virtual std::vector<BlockRule> fetchRules(bool includeDisabled) = 0;
  virtual std::vector<BlockState> fetchStates() = 0;
  virtual void upsertRule(const BlockRule& rule) = 0;
  virtual void deleteRule(const BlockUuid& id, bool clearState) = 0;
  virtual void deleteState(const BlockTarget& target) = 0;
  virtual void upsertState(const BlockState& state) = 0;
};

class LiveBlockingRuleStore final : public BlockingRuleStoring {
 public:
  explicit LiveBlockingRuleStore(std::shared_ptr<const BlockRuleStore> store)
      : m_store(std::move(store)) {}

  std::vector<BlockRule> fetchRules(bool includeDisabled) override {
    return m_store->fetchRules(includeDisabled);
  }
  std::vector<BlockState> fetchStates() override { return m_store->fetchStates(); }
  void upsertRule(const BlockRule& rule) override { m_store->upsertRule(rule); }
  void deleteRule(const BlockUuid& id, bool clearState) override {
    m_store->deleteRule(id, clearState);
  }
  void deleteState(const BlockTarget& target) override {
    m_store->deleteState(target.type, target.value);
  }
  void upsertState(const BlockState& state) override { m_store->upsertState(state); }

 private:
  std::shared_ptr<const BlockRuleStore> m_store;
};

}  // namespace kelvra
