#include "demo/demo_blocking_rule_store.h"

#include <algorithm>
#include <optional>

namespace kelvra {

namespace {

struct SeedRule {
  BlockTargetType type;
  const char* value;
  const char* displayName;
  BlockPolicy policy;
  bool enabled;
  BlockEnforcementMode mode;
};

// Built through the normal target and policy rules; a row that fails them is
// left out rather than stored unchecked.
std::optional<BlockRule> makeSeedRule(const SeedRule& seed, double now) {
  try {
    BlockRule rule;
    rule.id = BlockUuid::random();
    rule.target = BlockTarget::make(seed.type, seed.value, std::string(seed.displayName));
    seed.policy.validate();
    rule.policy = seed.policy;
    rule.enabled = seed.enabled;
    rule.enforcementMode = seed.mode;
    rule.priority = 0;
    rule.createdAt = now;
    rule.updatedAt = now;
    return rule;
  } catch (const BlockRuleValidationError&) {
    return std::nullopt;
  }
}

BlockPolicy policy(double base, double max) {
  BlockPolicy policy;
  policy.baseDurationSeconds = base;
  policy.multiplier = 2.0;
  policy.maxDurationSeconds = max;
  policy.decayBehavior = BlockDecayBehavior::none;
  policy.decayIntervalSeconds = std::nullopt;
  policy.gracePeriodSeconds = 0;
  policy.minimumSessionSeconds = 0;
  return policy;
}

}  // namespace

DemoBlockingRuleStore::DemoBlockingRuleStore(Clock::TimePoint now) {
  seed(now, *this);
}

void DemoBlockingRuleStore::seed(Clock::TimePoint now, DemoBlockingRuleStore& store) {
  const double seconds = secondsFromTimePoint(now);
  const auto website = makeSeedRule({BlockTargetType::domain, "youtube.com", "YouTube",
                                     policy(60, 14400), true, BlockEnforcementMode::domainNetwork},
                                    seconds);
  // The demo's messaging app (its desktop-file ID; the app rule keeps it lower-cased).
  const auto app = makeSeedRule({BlockTargetType::app, "org.gnome.Fractal", "Messages",
                                 policy(300, 28800), false, BlockEnforcementMode::appFocus},
                                seconds);
  std::lock_guard lock(store.m_lock);
  if (website) store.m_rules.push_back(*website);
  if (app) store.m_rules.push_back(*app);
  if (website) {
    BlockState state;
    state.target = website->target;
    state.ruleID = website->id;
    state.strikeCount = 1;
    state.blockedUntil = indefiniteBlockEndDate;
    state.updatedAt = seconds;
    store.m_states.push_back(state);
  }
}

std::vector<BlockRule> DemoBlockingRuleStore::fetchRules(bool includeDisabled) {
  std::lock_guard lock(m_lock);
  if (includeDisabled) return m_rules;
  std::vector<BlockRule> enabled;
  std::copy_if(m_rules.begin(), m_rules.end(), std::back_inserter(enabled),
               [](const BlockRule& rule) { return rule.enabled; });
  return enabled;
}

std::vector<BlockState> DemoBlockingRuleStore::fetchStates() {
  std::lock_guard lock(m_lock);
  return m_states;
}

void DemoBlockingRuleStore::upsertRule(const BlockRule& rule) {
  std::lock_guard lock(m_lock);
  const auto it = std::find_if(m_rules.begin(), m_rules.end(),
                               [&](const BlockRule& r) { return r.id == rule.id; });
  if (it != m_rules.end()) {
    *it = rule;
  } else {
    m_rules.push_back(rule);
  }
}

void DemoBlockingRuleStore::deleteRule(const BlockUuid& id, bool clearState) {
  std::lock_guard lock(m_lock);
  const auto it =
      std::find_if(m_rules.begin(), m_rules.end(), [&](const BlockRule& r) { return r.id == id; });
  if (it == m_rules.end()) return;
  const BlockTarget target = it->target;
  std::erase_if(m_rules, [&](const BlockRule& r) { return r.id == id; });
  // Target equality is type and value; the display name does not take part.
  if (clearState) std::erase_if(m_states, [&](const BlockState& s) { return s.target == target; });
}

void DemoBlockingRuleStore::deleteState(const BlockTarget& target) {
  std::lock_guard lock(m_lock);
  std::erase_if(m_states, [&](const BlockState& s) { return s.target == target; });
}

void DemoBlockingRuleStore::upsertState(const BlockState& state) {
  std::lock_guard lock(m_lock);
  const auto it = std::find_if(m_states.begin(), m_states.end(),
                               [&](const BlockState& s) { return s.target == state.target; });
  if (it != m_states.end()) {
    *it = state;
  } else {
    m_states.push_back(state);
  }
}

}  // namespace kelvra
