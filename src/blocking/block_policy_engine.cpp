#include "blocking/block_policy_engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace kelvra {
namespace {

struct TargetKey {
  BlockTargetType type;
  std::string value;
  friend bool operator==(const TargetKey&, const TargetKey&) = default;
};

struct TargetKeyHash {
  std::size_t operator()(const TargetKey& key) const {
    return std::hash<std::string>{}(key.value) * 31 + static_cast<std::size_t>(key.type);
  }
};

TargetKey keyOf(const BlockTarget& target) {
  return {target.type, target.value};
}

using RankMap = std::unordered_map<TargetKey, std::size_t, TargetKeyHash>;
using RulesByTarget = std::unordered_map<TargetKey, std::vector<const BlockRule*>, TargetKeyHash>;

RulesByTarget rulesByTarget(const std::vector<BlockRule>& rules) {
  RulesByTarget grouped;
  for (const auto& rule : rules) grouped[keyOf(rule.target)].push_back(&rule);
  return grouped;
}

const BlockRule* firstRuleFor(const RulesByTarget& grouped, const BlockTarget& target) {
  const auto it = grouped.find(keyOf(target));
  return it == grouped.end() || it->second.empty() ? nullptr : it->second.front();
}

bool rulePrecedes(const BlockRule& a, const BlockRule& b, const RankMap& ranks) {
  auto rankOf = [&](const BlockRule& rule) {
    const auto it = ranks.find(keyOf(rule.target));
    return it == ranks.end() ? std::numeric_limits<std::size_t>::max() : it->second;
  };
  if (rankOf(a) != rankOf(b)) return rankOf(a) < rankOf(b);
  if (a.priority != b.priority) return a.priority > b.priority;
  const double firstA = BlockPolicyEngine::cooldownDuration(a.policy, 0);
  const double firstB = BlockPolicyEngine::cooldownDuration(b.policy, 0);
  if (firstA != firstB) return firstA > firstB;
  if (a.createdAt != b.createdAt) return a.createdAt < b.createdAt;
  return a.id.text() < b.id.text();
}

double maxDurationFor(const BlockRule* rule) {
  return rule ? rule->policy.maxDurationSeconds : BlockPolicy::defaultPolicy().maxDurationSeconds;
}

}  // namespace

std::mutex& blockPolicyMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string_view rawValue(BlockPolicyDecisionKind kind) {
  switch (kind) {
    case BlockPolicyDecisionKind::ignored:
      return "ignored";
    case BlockPolicyDecisionKind::allowedAndStartedCooldown:
      return "allowedAndStartedCooldown";
    case BlockPolicyDecisionKind::deniedActiveBlock:
      return "deniedActiveBlock";
  }
  return "ignored";
}

BlockPolicyEngine::BlockPolicyEngine() : m_store(std::make_shared<BlockRuleStore>()) {}

BlockPolicyEngine::BlockPolicyEngine(std::shared_ptr<const BlockRuleStore> store)
    : m_store(std::move(store)) {}

double BlockPolicyEngine::cooldownDuration(const BlockPolicy& policy, std::int64_t strikeCount) {
  double length = 0;
  if (policy.multiplier > 1.0) {
    const std::int64_t exponent = strikeCount < 0 ? 0 : std::min<std::int64_t>(strikeCount, 1024);
    const double raw =
        policy.baseDurationSeconds * std::pow(policy.multiplier, static_cast<double>(exponent));
    length = std::isfinite(raw) && raw > 0 ? std::min(raw, policy.maxDurationSeconds)
                                           : policy.maxDurationSeconds;
  } else {
    length = std::min(policy.baseDurationSeconds, policy.maxDurationSeconds);
  }
  return std::ceil(length);
}

std::optional<double> BlockPolicyEngine::effectiveBlockedUntil(const BlockState& state,
                                                               double maxDurationSeconds) {
  if (!state.blockedUntil) return std::nullopt;
  if (state.lastBlockedAt) {
    const double capped = *state.lastBlockedAt + maxDurationSeconds;
    if (capped < *state.blockedUntil) return capped;
  }
  return state.blockedUntil;
}

std::vector<BlockTarget> BlockPolicyEngine::candidateTargets(const BlockAccessEvent& event) {
  std::vector<BlockTarget> out{event.target};
  for (const auto& target : event.relatedTargets) {
    if (std::find(out.begin(), out.end(), target) == out.end()) out.push_back(target);
  }
  return out;
}

std::int32_t BlockPolicyEngine::decayedStrikeCount(const BlockPolicy& policy,
                                                   std::int32_t strikeCount, double elapsed) {
  if (policy.decayBehavior == BlockDecayBehavior::none) return strikeCount;
  if (!policy.decayIntervalSeconds || !(*policy.decayIntervalSeconds > 0) || !(elapsed >= 0))
    return strikeCount;
  // Kept as a double: the step count may exceed any integer type, and any
  // count at least as large as the strikes has the same effect.
  const double steps = std::floor(elapsed / *policy.decayIntervalSeconds);
  if (!(steps >= 1)) return strikeCount;
  if (policy.decayBehavior == BlockDecayBehavior::resetAfterIdle) return 0;
  if (steps >= static_cast<double>(strikeCount)) return 0;
  return static_cast<std::int32_t>(strikeCount - static_cast<std::int64_t>(steps));
}

std::string BlockPolicyEngine::formatNumber(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e16) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
  }
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string BlockPolicyEngine::formatDate(double secondsSince1970) {
  const auto seconds = static_cast<std::time_t>(std::floor(secondsSince1970));
  std::tm parts{};
  if (!gmtime_r(&seconds, &parts)) return formatNumber(secondsSince1970);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &parts);
  return buffer;
}

void BlockPolicyEngine::audit(BlockAuditEventKind kind, const char* message,
                              std::optional<BlockTarget> target, std::optional<BlockUuid> ruleID,
                              double timestamp, std::map<std::string, std::string> metadata) const {
  BlockAuditEvent event;
  event.id = BlockUuid::random();
  event.timestamp = timestamp;
  event.kind = kind;
  event.target = std::move(target);
  event.ruleID = ruleID;
  event.message = message;
  event.metadata = std::move(metadata);
  m_store->insertAuditEvent(event);
}

std::optional<BlockRule> BlockPolicyEngine::matchingRule(const BlockAccessEvent& event) const {
  RankMap ranks;
  const auto candidates = candidateTargets(event);
  for (std::size_t i = 0; i < candidates.size(); ++i) ranks.emplace(keyOf(candidates[i]), i);
  std::vector<BlockRule> kept;
  for (auto& rule : m_store->fetchRules(false)) {
    if (ranks.count(keyOf(rule.target))) kept.push_back(std::move(rule));
  }
  if (kept.empty()) return std::nullopt;
  return *std::min_element(kept.begin(), kept.end(), [&](const BlockRule& a, const BlockRule& b) {
    return rulePrecedes(a, b, ranks);
  });
}

BlockPolicyDecision BlockPolicyEngine::evaluate(const BlockAccessEvent& event) const {
  std::lock_guard lock(blockPolicyMutex());
  const double at = event.occurredAt;
  audit(BlockAuditEventKind::accessObserved, "Access observed", event.target, std::nullopt, at);

  const auto rule = matchingRule(event);
  if (!rule) {
    BlockPolicyDecision decision;
    decision.reason = "No enabled blocking rule matched " + event.target.value + ".";
    return decision;
  }
  const BlockTarget& target = rule->target;
  const BlockPolicy& policy = rule->policy;
  audit(BlockAuditEventKind::ruleMatched, "Rule matched for access event", target, rule->id, at);

  if (event.observedDurationSeconds &&
      *event.observedDurationSeconds < policy.minimumSessionSeconds) {
    BlockPolicyDecision decision;
    decision.rule = rule;
    decision.state = m_store->fetchState(target);
    decision.reason = "Observed duration was below the rule minimum session threshold.";
    return decision;
  }

  BlockState working;
  if (auto stored = m_store->fetchState(target)) {
    working = std::move(*stored);
    if (!working.ruleID) working.ruleID = rule->id;
  } else {
    working.target = target;
    working.ruleID = rule->id;
    working.updatedAt = at;
  }

  const auto runningEnd = effectiveBlockedUntil(working, policy.maxDurationSeconds);
  if (runningEnd && *runningEnd > at) {
    audit(BlockAuditEventKind::blockDenied, "Access denied while block is active", target, rule->id,
          at, {{"blockedUntil", formatNumber(*runningEnd)}});
    BlockPolicyDecision decision;
    decision.kind = BlockPolicyDecisionKind::deniedActiveBlock;
    decision.rule = rule;
    decision.state = std::move(working);
    decision.blockedUntil = runningEnd;
    decision.reason = "Target is blocked until " + formatDate(*runningEnd) + ".";
    return decision;
  }

  if (working.blockedUntil) {
    working.blockedUntil.reset();
    working.updatedAt = at;
    m_store->upsertState(working);
    audit(BlockAuditEventKind::blockExpired,
          "Expired block cleared before scheduling next cooldown", target, rule->id, at);
  }

  if (policy.gracePeriodSeconds > 0 && working.lastAllowedAt &&
      at - *working.lastAllowedAt < policy.gracePeriodSeconds) {
    BlockPolicyDecision decision;
    decision.rule = rule;
    decision.state = std::move(working);
    decision.reason = "Access occurred inside the rule grace period.";
    return decision;
  }

  if (working.lastAllowedAt && at >= *working.lastAllowedAt) {
    const auto decayed =
        decayedStrikeCount(policy, working.strikeCount, at - *working.lastAllowedAt);
    if (decayed != working.strikeCount) working.updatedAt = at;
    working.strikeCount = decayed;
  }

  const double duration = cooldownDuration(policy, working.strikeCount);
  const double blockedUntil = at + duration;
  // Widened so that a count at the integer limit saturates instead of
  // wrapping into a negative number.
  const std::int64_t nextCount = static_cast<std::int64_t>(working.strikeCount) + 1;
  if (nextCount < 0)
    throw BlockRuleValidationError::invalidPolicy("Strike count cannot be negative.");
  const auto newCount = static_cast<std::int32_t>(
      std::min<std::int64_t>(nextCount, std::numeric_limits<std::int32_t>::max()));

  BlockState next;
  next.target = target;
  next.ruleID = rule->id;
  next.strikeCount = newCount;
  next.blockedUntil = blockedUntil;
  next.lastAllowedAt = at;
  next.lastBlockedAt = at;
  next.updatedAt = at;
  m_store->upsertState(next);
  audit(BlockAuditEventKind::blockStarted, "Cooldown scheduled after allowed access", target,
        rule->id, at,
        {{"durationSeconds", formatNumber(duration)},
         {"blockedUntil", formatNumber(blockedUntil)},
         {"strikeCount", std::to_string(newCount)}});

  BlockPolicyDecision decision;
  decision.kind = BlockPolicyDecisionKind::allowedAndStartedCooldown;
  decision.rule = rule;
  decision.state = std::move(next);
  decision.blockDurationSeconds = duration;
  decision.blockedUntil = blockedUntil;
  return decision;
}

std::vector<BlockState> BlockPolicyEngine::clearExpiredBlocks(double now) const {
  std::lock_guard lock(blockPolicyMutex());
  const auto rules = m_store->fetchRules(true);
  const auto grouped = rulesByTarget(rules);
  auto states = m_store->fetchStates();
  std::vector<BlockState> cleared;
  for (auto& state : states) {
    if (!state.blockedUntil) continue;
    const auto end =
        effectiveBlockedUntil(state, maxDurationFor(firstRuleFor(grouped, state.target)));
    if (end && *end > now) continue;
    state.blockedUntil.reset();
    state.updatedAt = now;
    m_store->upsertState(state);
    cleared.push_back(state);
    audit(BlockAuditEventKind::blockExpired, "Expired block cleared by scheduler cleanup",
          state.target, state.ruleID, now);
  }
  return cleared;
}

std::vector<ActiveBlock> BlockPolicyEngine::activeBlocks(const std::vector<BlockRule>& rules,
                                                         const std::vector<BlockState>& states,
                                                         double now) {
  const auto grouped = rulesByTarget(rules);
  std::vector<ActiveBlock> active;
  for (const auto& state : states) {
    if (!state.blockedUntil) continue;
    const BlockRule* rule = firstRuleFor(grouped, state.target);
    const auto end = effectiveBlockedUntil(state, maxDurationFor(rule));
    if (!end || *end <= now) continue;
    ActiveBlock block;
    if (rule) block.rule = *rule;
    block.state = state;
    block.effectiveBlockedUntil = *end;
    block.remainingSeconds = std::max(0.0, *end - now);
    active.push_back(std::move(block));
  }
  std::stable_sort(active.begin(), active.end(), [](const ActiveBlock& a, const ActiveBlock& b) {
    if (a.effectiveBlockedUntil != b.effectiveBlockedUntil)
      return a.effectiveBlockedUntil < b.effectiveBlockedUntil;
    return a.state.target.value < b.state.target.value;
  });
  return active;
}

}  // namespace kelvra
