#include "blocking/ui/blocking_view_model.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <unordered_map>

#include "blocking/block_target_rules.h"
#include "blocking/manual_block_states.h"

namespace kelvra {
namespace {

using TargetKey = ManualBlockTargetKey;
using TargetKeyHash = ManualBlockTargetKeyHash;

std::unordered_map<TargetKey, const BlockRule*, TargetKeyHash> firstRuleByTarget(
    const std::vector<BlockRule>& rules) {
  std::unordered_map<TargetKey, const BlockRule*, TargetKeyHash> first;
  for (const auto& rule : rules) first.emplace(TargetKey::of(rule.target), &rule);
  return first;
}

BlockEnforcementMode enforcementModeFor(BlockTargetType type) {
  return type == BlockTargetType::domain ? BlockEnforcementMode::domainNetwork
                                         : BlockEnforcementMode::appFocus;
}

std::optional<BlockState> stateFor(const std::vector<BlockState>& states,
                                   const BlockTarget& target) {
  const auto found = std::find_if(states.begin(), states.end(), [&](const BlockState& state) {
    return state.target.type == target.type && state.target.value == target.value;
  });
  return found == states.end() ? std::nullopt : std::optional<BlockState>(*found);
}

std::string describe(const std::exception& error) {
  return error.what();
}

// Sort keys of the labels under one collator: the localized, case-blind
// order, without building a collator per comparison.
std::vector<std::string> collationKeys(const std::vector<std::string>& labels) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale::getDefault(), status));
  std::vector<std::string> keys;
  keys.reserve(labels.size());
  if (U_FAILURE(status) || !collator) {
    for (const auto& label : labels) keys.push_back(label);
    return keys;
  }
  collator->setStrength(icu::Collator::SECONDARY);
  for (const auto& label : labels) {
    // Case folded first: some locales order case at the primary level.
    const auto folded = icu::UnicodeString::fromUTF8(label).foldCase();
    const int32_t length = collator->getSortKey(folded, nullptr, 0);
    std::string key(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0) {
      collator->getSortKey(folded, reinterpret_cast<uint8_t*>(key.data()), length);
      key.pop_back();  // the terminating zero
    }
    keys.push_back(std::move(key));
  }
  return keys;
}

}  // namespace

const std::vector<BlockingPolicyPreset>& allBlockingPolicyPresets() {
  static const std::vector<BlockingPolicyPreset> presets{BlockingPolicyPreset::oneMinute,
                                                         BlockingPolicyPreset::fiveMinutes,
                                                         BlockingPolicyPreset::custom};
  return presets;
}

std::string_view rawValue(BlockingPolicyPreset preset) {
  switch (preset) {
    case BlockingPolicyPreset::oneMinute:
      return "1m \u00d72, max 4h";
    case BlockingPolicyPreset::fiveMinutes:
      return "5m \u00d72, max 8h";
    case BlockingPolicyPreset::custom:
      return "Custom";
  }
  return "Custom";
}

std::optional<BlockingPolicyPreset> blockingPolicyPresetFromRaw(std::string_view raw) {
  for (auto preset : allBlockingPolicyPresets()) {
    if (rawValue(preset) == raw) return preset;
  }
  return std::nullopt;
}

BlockingRuleDraft BlockingRuleDraft::fromRule(const BlockRule& rule) {
  BlockingRuleDraft draft;
  draft.editingRuleID = rule.id;
  draft.targetType = rule.target.type;
  draft.targetValue = rule.target.value;
  draft.displayName = rule.target.displayName.value_or("");
  draft.enabled = rule.enabled;
  draft.enforcementMode = rule.enforcementMode;
  draft.priority = rule.priority;
  const auto& policy = rule.policy;
  draft.minimumSessionSeconds = policy.minimumSessionSeconds;
  if (policy.baseDurationSeconds == 60 && policy.multiplier == 2.0 &&
      policy.maxDurationSeconds == 14400) {
    draft.preset = BlockingPolicyPreset::oneMinute;
  } else if (policy.baseDurationSeconds == 300 && policy.multiplier == 2.0 &&
             policy.maxDurationSeconds == 28800) {
    draft.preset = BlockingPolicyPreset::fiveMinutes;
  } else {
    draft.preset = BlockingPolicyPreset::custom;
  }
  draft.customBaseMinutes = std::max(policy.baseDurationSeconds / 60.0, 1.0);
  draft.customMultiplier = policy.multiplier;
  draft.customMaxHours = std::max(policy.maxDurationSeconds / 3600.0, 0.25);
  return draft;
}

BlockPolicy BlockingRuleDraft::makePolicy() const {
  BlockPolicy policy;
  policy.decayBehavior = BlockDecayBehavior::none;
  policy.decayIntervalSeconds = std::nullopt;
  policy.gracePeriodSeconds = 0;
  switch (preset) {
    case BlockingPolicyPreset::oneMinute:
      policy.baseDurationSeconds = 60;
      policy.multiplier = 2.0;
      policy.maxDurationSeconds = 14400;
      policy.minimumSessionSeconds = 0;
      break;
    case BlockingPolicyPreset::fiveMinutes:
      policy.baseDurationSeconds = 300;
      policy.multiplier = 2.0;
      policy.maxDurationSeconds = 28800;
      policy.minimumSessionSeconds = 0;
      break;
    case BlockingPolicyPreset::custom:
      policy.baseDurationSeconds = customBaseMinutes * 60;
      policy.multiplier = customMultiplier;
      policy.maxDurationSeconds = customMaxHours * 3600;
      policy.minimumSessionSeconds = minimumSessionSeconds;
      break;
  }
  policy.validate();
  return policy;
}

BlockingViewModelError BlockingViewModelError::duplicateTarget(const std::string& label) {
  return BlockingViewModelError(
      Kind::duplicateTarget,
      "A blocking rule for " + label + " already exists. Edit the existing rule instead.");
}

BlockingViewModelError BlockingViewModelError::ruleNotFound() {
  return BlockingViewModelError(Kind::ruleNotFound, "The selected blocking rule no longer exists.");
}

std::string displayLabel(const BlockRule& rule) {
  return rule.target.displayName ? *rule.target.displayName : rule.target.value;
}

bool isHostsFileRule(const BlockRule& rule) {
  return rule.enabled && rule.target.type == BlockTargetType::domain &&
         !websitePath(rule.target.value) &&
         rule.enforcementMode == BlockEnforcementMode::domainNetwork;
}

BlockingViewModel::BlockingViewModel(
    std::shared_ptr<BlockingRuleStoring> store,
    std::shared_ptr<BlockingHelperStatusProviding> helperStatusProvider,
    std::shared_ptr<const Clock> clock)
    : m_store(std::move(store)),
      m_helperStatusProvider(std::move(helperStatusProvider)),
      m_clock(std::move(clock)) {}

std::vector<BlockingRuleRow> BlockingViewModel::rows() const {
  return makeRows(rules, states, activeBlocks, now());
}

std::vector<BlockingRuleRow> BlockingViewModel::makeRows(
    const std::vector<BlockRule>& rules, const std::vector<BlockState>& states,
    const std::vector<ActiveBlock>& activeBlocks, double now) {
  // Should a store ever return two entries for one target, the first counts.
  std::unordered_map<TargetKey, const ActiveBlock*, TargetKeyHash> activeByTarget;
  for (const auto& block : activeBlocks)
    activeByTarget.emplace(TargetKey::of(block.state.target), &block);
  std::unordered_map<TargetKey, const BlockState*, TargetKeyHash> stateByTarget;
  for (const auto& state : states) stateByTarget.emplace(TargetKey::of(state.target), &state);

  std::vector<BlockingRuleRow> rows;
  rows.reserve(rules.size());
  for (const auto& rule : rules) {
    BlockingRuleRow row;
    row.rule = rule;
    const auto key = TargetKey::of(rule.target);
    if (const auto found = stateByTarget.find(key); found != stateByTarget.end())
      row.state = *found->second;
    if (const auto found = activeByTarget.find(key); found != activeByTarget.end()) {
      row.isActive = true;
      row.activeUntil = found->second->effectiveBlockedUntil;
      row.remainingSeconds = std::max(0.0, found->second->effectiveBlockedUntil - now);
    }
    row.nextPenaltySeconds =
        BlockPolicyEngine::cooldownDuration(rule.policy, row.state ? row.state->strikeCount : 0);
    rows.push_back(std::move(row));
  }

  std::vector<std::string> labels;
  labels.reserve(rows.size());
  for (const auto& row : rows) labels.push_back(displayLabel(row.rule));
  const auto keys = collationKeys(labels);
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (rows[a].isActive != rows[b].isActive) return rows[a].isActive;
    if (rows[a].rule.enabled != rows[b].rule.enabled) return rows[a].rule.enabled;
    return keys[a] < keys[b];
  });
  std::vector<BlockingRuleRow> sorted;
  sorted.reserve(rows.size());
  for (auto index : order) sorted.push_back(std::move(rows[index]));
  return sorted;
}

BlockingHelperSummary BlockingViewModel::helperSummary() const {
  return makeHelperSummary(rules, helperStatus);
}

BlockingHelperSummary BlockingViewModel::makeHelperSummary(const std::vector<BlockRule>& rules,
                                                           const DomainBlockHelperStatus& status) {
  using Kind = BlockingHelperSummary::Kind;
  if (std::none_of(rules.begin(), rules.end(), isHostsFileRule)) return {Kind::noWebsiteBlocks, {}};
  switch (status.installState) {
    case DomainBlockHelperInstallState::installed:
      if (status.lastErrorDescription && !status.lastErrorDescription->empty()) {
        return {Kind::problem, *status.lastErrorDescription};
      }
      return {Kind::ready, {}};
    case DomainBlockHelperInstallState::needsUpgrade:
      return {Kind::needsUpgrade, {}};
    case DomainBlockHelperInstallState::notInstalled:
    case DomainBlockHelperInstallState::unavailable:
      return {Kind::needsSetup, {}};
  }
  return {Kind::needsSetup, {}};
}

BlockingReloadResult BlockingViewModel::readForReload(BlockingRuleStoring& store,
                                                      BlockingHelperStatusProviding& provider,
                                                      const Clock& clock) {
  BlockingReloadResult result;
  try {
    std::lock_guard lock(blockPolicyMutex());
    const double now = clock.secondsSince1970();
    synchronizeManualBlockStates(store, now);
    clearExpiredStates(store, now);
    result.rules = store.fetchRules(true);
    result.states = store.fetchStates();
  } catch (const std::exception& error) {
    result.errorMessage = describe(error);
    return result;
  }
  result.activeBlocks =
      computeActiveBlocks(*result.rules, *result.states, clock.secondsSince1970());
  // Outside the lock: the live status reads the helper's files, the
  // reserved names the hosts file and the package sources.
  result.helperStatus = provider.helperStatus();
  result.reservedNames = provider.reservedNames();
  return result;
}

void BlockingViewModel::apply(const BlockingReloadResult& result) {
  if (result.rules) rules = *result.rules;
  if (result.states) states = *result.states;
  if (result.activeBlocks) activeBlocks = *result.activeBlocks;
  if (result.helperStatus) helperStatus = *result.helperStatus;
  if (result.reservedNames) reservedNames = *result.reservedNames;
  errorMessage = result.errorMessage;
  isLoading = false;
}

void BlockingViewModel::reload() {
  isLoading = true;
  apply(readForReload(*m_store, *m_helperStatusProvider, *m_clock));
}

void BlockingViewModel::refresh() {
  std::lock_guard lock(blockPolicyMutex());
  refreshHoldingLock();
}

void BlockingViewModel::refreshHoldingLock() {
  // The cleanup's own reads are what the refresh would read next, unless it
  // wrote a state: nobody else writes rules or states while the lock is held.
  std::vector<BlockRule> readRules;
  std::vector<BlockState> readStates;
  const bool cleared = clearExpiredStates(*m_store, now(), &readRules, &readStates);
  rules = std::move(readRules);
  states = cleared ? m_store->fetchStates() : std::move(readStates);
  activeBlocks = computeActiveBlocks(rules, states, now());
  errorMessage.reset();
}

bool BlockingViewModel::clearExpiredStates(BlockingRuleStoring& store, double now,
                                           std::vector<BlockRule>* rulesRead,
                                           std::vector<BlockState>* statesRead) {
  auto rules = store.fetchRules(true);
  auto states = store.fetchStates();
  const auto first = firstRuleByTarget(rules);
  bool cleared = false;
  for (auto state : states) {
    if (!state.blockedUntil) continue;
    const auto rule = first.find(TargetKey::of(state.target));
    const double maximum = rule != first.end() ? rule->second->policy.maxDurationSeconds
                                               : BlockPolicy::defaultPolicy().maxDurationSeconds;
    const auto end = BlockPolicyEngine::effectiveBlockedUntil(state, maximum);
    if (end && *end > now) continue;
    state.blockedUntil.reset();
    state.updatedAt = now;
    store.upsertState(state);
    cleared = true;
  }
  if (rulesRead) *rulesRead = std::move(rules);
  if (statesRead) *statesRead = std::move(states);
  return cleared;
}

std::vector<ActiveBlock> BlockingViewModel::computeActiveBlocks(
    const std::vector<BlockRule>& rules, const std::vector<BlockState>& states, double now) {
  // Same effective-end rule as the policy engine; this screen only looks
  // blocks up by target, so the engine's order by end does no harm.
  return BlockPolicyEngine::activeBlocks(rules, states, now);
}

BlockRule BlockingViewModel::saveDraft() {
  const auto normalized = BlockTarget::normalizedValue(draft.targetValue, draft.targetType);
  std::optional<std::string> name;
  if (!draft.displayName.empty()) name = trimmedNonEmpty(draft.displayName);
  if (!name) name = normalized.suggestedDisplayName;

  for (const auto& rule : rules) {
    if (rule.target.type == draft.targetType && rule.target.value == normalized.value &&
        (!draft.editingRuleID || rule.id != *draft.editingRuleID)) {
      throw BlockingViewModelError::duplicateTarget(displayLabel(rule));
    }
  }
  std::optional<BlockRule> existing;
  if (draft.editingRuleID) {
    const auto found = std::find_if(rules.begin(), rules.end(), [&](const BlockRule& rule) {
      return rule.id == *draft.editingRuleID;
    });
    if (found == rules.end()) throw BlockingViewModelError::ruleNotFound();
    existing = *found;
  }
  const BlockPolicy policy = draft.makePolicy();

  std::lock_guard lock(blockPolicyMutex());
  const double at = now();
  BlockRule rule;
  rule.id = existing ? existing->id : BlockUuid::random();
  rule.target = BlockTarget{draft.targetType, normalized.value, name};
  rule.policy = policy;
  rule.enabled = draft.enabled;
  rule.enforcementMode = enforcementModeFor(draft.targetType);
  rule.priority = draft.priority;
  rule.createdAt = existing ? existing->createdAt : at;
  rule.updatedAt = at;

  if (existing && !(existing->target == rule.target)) m_store->deleteState(existing->target);
  m_store->upsertRule(rule);
  if (rule.enabled) {
    m_store->upsertState(manualBlockState(rule, stateFor(m_store->fetchStates(), rule.target), at));
  } else {
    m_store->deleteState(rule.target);
  }
  refreshHoldingLock();
  selectedRuleID = rule.id;
  draft = BlockingRuleDraft::fromRule(rule);
  return rule;
}

void BlockingViewModel::setRuleEnabled(const BlockRule& rule, bool enabled) {
  std::lock_guard lock(blockPolicyMutex());
  const double at = now();
  BlockRule changed = rule;
  changed.enabled = enabled;
  changed.enforcementMode = enforcementModeFor(rule.target.type);
  changed.updatedAt = at;
  m_store->upsertRule(changed);
  if (enabled) {
    m_store->upsertState(
        manualBlockState(changed, stateFor(m_store->fetchStates(), changed.target), at));
  } else {
    m_store->deleteState(changed.target);
  }
  refreshHoldingLock();
}

void BlockingViewModel::deleteRule(const BlockUuid& id, bool clearState) {
  std::lock_guard lock(blockPolicyMutex());
  m_store->deleteRule(id, clearState);
  if (selectedRuleID == id) {
    selectedRuleID.reset();
    draft = BlockingRuleDraft();
  }
  refreshHoldingLock();
}

void BlockingViewModel::turnOffAllBlocks() {
  std::lock_guard lock(blockPolicyMutex());
  const double at = now();
  for (auto rule : m_store->fetchRules(true)) {
    if (!rule.enabled) continue;
    rule.enabled = false;
    rule.updatedAt = at;
    m_store->upsertRule(rule);
    m_store->deleteState(rule.target);
  }
  for (const auto& state : m_store->fetchStates()) {
    if (state.blockedUntil) m_store->deleteState(state.target);
  }
  refreshHoldingLock();
}

}  // namespace kelvra
