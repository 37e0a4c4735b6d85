#pragma once

#include <mutex>
#include <vector>

#include "base/clock.h"
#include "blocking/blocking_rule_storing.h"

namespace kelvra {

// The block-rule store of demo mode: two sample rules and one state, kept in
// memory for the life of the process. Opens no database, writes no audit
// entry, validates nothing it is given and never fails. One lock guards both
// lists; no operation calls out while holding it, and results are copies.
class DemoBlockingRuleStore final : public BlockingRuleStoring {
 public:
  // Seeds the store relative to `now`.
  explicit DemoBlockingRuleStore(Clock::TimePoint now);

  // Fills `store` with the YouTube website rule (enabled, blocked without
  // end) and the disabled messaging-app rule, both created at `now`.
  static void seed(Clock::TimePoint now, DemoBlockingRuleStore& store);

  std::vector<BlockRule> fetchRules(bool includeDisabled) override;
  std::vector<BlockState> fetchStates() override;
  void upsertRule(const BlockRule& rule) override;
  void deleteRule(const BlockUuid& id, bool clearState) override;
  void deleteState(const BlockTarget& target) override;
  void upsertState(const BlockState& state) override;

 private:
  std::mutex m_lock;
  std::vector<BlockRule> m_rules;    // insertion order; a replaced rule keeps its place
  std::vector<BlockState> m_states;  // insertion order; a replaced state keeps its place
};

}  // namespace kelvra
