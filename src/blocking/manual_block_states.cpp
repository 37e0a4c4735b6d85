#include "blocking/manual_block_states.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace kelvra {

std::size_t ManualBlockTargetKeyHash::operator()(const ManualBlockTargetKey& key) const {
  const std::size_t type = std::hash<std::string>()(std::string(rawValue(key.type)));
  return type ^ (std::hash<std::string>()(key.value) + 0x9e3779b97f4a7c15ULL + (type << 6) + (type >> 2));
}

BlockState manualBlockState(const BlockRule& rule, const std::optional<BlockState>& existing, double now) {
  BlockState state;
  state.target = rule.target;
  state.ruleID = rule.id;
  state.strikeCount = std::max<std::int32_t>(existing ? existing->strikeCount : 0, 1);
  state.blockedUntil = indefiniteBlockEndDate;
  state.updatedAt = now;
  return state;
}

void synchronizeManualBlockStates(BlockingRuleStoring& store, double now) {
  const auto rules = store.fetchRules(true);
  const auto states = store.fetchStates();

  // Taken once, before any write. Should a store ever hold two states for
  // one target, the first one listed is used.
  std::unordered_map<ManualBlockTargetKey, BlockState, ManualBlockTargetKeyHash> stateByKey;
  for (const auto& state : states) stateByKey.emplace(ManualBlockTargetKey::of(state.target), state);
  std::unordered_set<ManualBlockTargetKey, ManualBlockTargetKeyHash> ruleKeys;
  for (const auto& rule : rules) ruleKeys.insert(ManualBlockTargetKey::of(rule.target));

  for (const auto& rule : rules) {
    const auto found = stateByKey.find(ManualBlockTargetKey::of(rule.target));
    const std::optional<BlockState> existing =
        found == stateByKey.end() ? std::nullopt : std::optional<BlockState>(found->second);
    if (!rule.enabled || rule.enforcementMode == BlockEnforcementMode::monitorOnly) {
      // Strikes without a block stay for the policy's escalation.
      if (existing && existing->blockedUntil) store.deleteState(rule.target);
      continue;
    }
    const bool alreadyManual = existing && existing->blockedUntil == indefiniteBlockEndDate &&
                               existing->ruleID == rule.id && !existing->lastBlockedAt;
    if (!alreadyManual) store.upsertState(manualBlockState(rule, existing, now));
  }

  for (const auto& state : states) {
    if (state.blockedUntil && !ruleKeys.count(ManualBlockTargetKey::of(state.target))) store.deleteState(state.target);
  }
}

}  // namespace kelvra
