#pragma once

// On/off blocks: a rule that is switched on blocks its target until it is
// switched off. The synchronisation keeps the stored block states in line
// with that: run at launch and before every reload of the blocking screen.

#include <cstddef>
#include <optional>
#include <string>

#include "blocking/blocking_rule_storing.h"

namespace kelvra {

// A target's identity for lookups: type and exact value; the display name
// takes no part.
struct ManualBlockTargetKey {
  BlockTargetType type = BlockTargetType::app;
  std::string value;

  static ManualBlockTargetKey of(const BlockTarget& target) { return {target.type, target.value}; }
  friend bool operator==(const ManualBlockTargetKey&, const ManualBlockTargetKey&) = default;
};

struct ManualBlockTargetKeyHash {
  std::size_t operator()(const ManualBlockTargetKey& key) const;
};

// The rule's never-ending block: strikes carried over (at least 1), ended
// only by removing the state.
BlockState manualBlockState(const BlockRule& rule, const std::optional<BlockState>& existing, double now);

// Throws the first store error; writes made before it stay.
void synchronizeManualBlockStates(BlockingRuleStoring& store, double now);

}  // namespace kelvra
