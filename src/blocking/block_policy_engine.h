#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "blocking/block_models.h"
#include "blocking/block_rule_store.h"

namespace kelvra {

// The one lock of every read-modify-write sequence over block states in this
// process: the engine's evaluate and clearExpiredBlocks, the on/off
// synchronisation at launch and the blocking screen's changes. A sequence
// that read the states earlier can then never write back over a newer change
// (a switch-off undone by a cooldown). Not recursive: never call evaluate or
// clearExpiredBlocks while holding it.
std::mutex& blockPolicyMutex();

// One observed access to something blockable.
struct BlockAccessEvent {
  BlockTarget target;
  std::vector<BlockTarget> relatedTargets;  // in the caller's order of preference
  double occurredAt = 0;
  std::optional<double> observedDurationSeconds;
};

enum class BlockPolicyDecisionKind { ignored, allowedAndStartedCooldown, deniedActiveBlock };
std::string_view rawValue(BlockPolicyDecisionKind kind);

struct BlockPolicyDecision {
  BlockPolicyDecisionKind kind = BlockPolicyDecisionKind::ignored;
  std::optional<BlockRule> rule;
  std::optional<BlockState> state;
  std::optional<double> blockDurationSeconds;
  std::optional<double> blockedUntil;
  std::optional<std::string> reason;
};

struct ActiveBlock {
  std::optional<BlockRule> rule;
  BlockState state;
  double effectiveBlockedUntil = 0;
  double remainingSeconds = 0;

  friend bool operator==(const ActiveBlock&, const ActiveBlock&) = default;
};

// Decides, for each access, whether it is ignored, starts a cooldown or is
// denied by a running block, escalating by strikes. Works in event time: it
// never reads the clock. All state lives in blocking-rules.db.
//
// evaluate and clearExpiredBlocks are read-modify-write sequences over several
// store operations; they run one at a time across the whole process (one
// process-wide lock), so two callers never both start a cooldown from the same
// stored state and no strike or block is lost.
class BlockPolicyEngine {
 public:
  // Over the live blocking-rules.db.
  BlockPolicyEngine();
  explicit BlockPolicyEngine(std::shared_ptr<const BlockRuleStore> store);

  // Throws ScreenTimeDataError, FileError and BlockRuleValidationError.
  BlockPolicyDecision evaluate(const BlockAccessEvent& event) const;
  std::vector<BlockState> clearExpiredBlocks(double now) const;
  static std::vector<ActiveBlock> activeBlocks(const std::vector<BlockRule>& rules,
                                               const std::vector<BlockState>& states, double now);

  // Cooldown length for a policy at `strikeCount` (the count before the new
  // cooldown), whole seconds.
  static double cooldownDuration(const BlockPolicy& policy, std::int64_t strikeCount);
  static std::optional<double> effectiveBlockedUntil(const BlockState& state,
                                                     double maxDurationSeconds);
  // The event's target and related targets, later repeats dropped.
  static std::vector<BlockTarget> candidateTargets(const BlockAccessEvent& event);
  // Strikes left after `elapsed` seconds of idle time.
  static std::int32_t decayedStrikeCount(const BlockPolicy& policy, std::int32_t strikeCount,
                                         double elapsed);

  // Metadata numbers as the audit log writes them ("60.0", "1").
  static std::string formatNumber(double value);
  // "2023-11-14 22:13:20 +0000".
  static std::string formatDate(double secondsSince1970);

 private:
  std::optional<BlockRule> matchingRule(const BlockAccessEvent& event) const;
  void audit(BlockAuditEventKind kind, const char* message, std::optional<BlockTarget> target,
             std::optional<BlockUuid> ruleID, double timestamp,
             std::map<std::string, std::string> metadata = {}) const;

  std::shared_ptr<const BlockRuleStore> m_store;
};

}  // namespace kelvra
