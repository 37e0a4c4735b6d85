#pragma once

// The blocking screen's model without Qt: the rules, states and blocks in
// force as the screen last read them, their display rows, the helper's
// readiness, and the user's changes carried out against the block-rule store.
// Every rule here is an on/off block. Synchronous: the screen runs it on its
// worker queue and applies what came back on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "blocking/block_models.h"
#include "blocking/block_policy_engine.h"
#include "blocking/blocking_rule_storing.h"
#include "blocking/enforcement/blocking_helper_status_provider.h"
#include "blocking/enforcement/domain_block_helper.h"
#include "blocking/enforcement/domain_block_reserved_names.h"

namespace kelvra {

enum class BlockingPolicyPreset { oneMinute, fiveMinutes, custom };
const std::vector<BlockingPolicyPreset>& allBlockingPolicyPresets();
// "1m ×2, max 4h", "5m ×2, max 8h", "Custom" (× is U+00D7): also the label.
std::string_view rawValue(BlockingPolicyPreset preset);
std::optional<BlockingPolicyPreset> blockingPolicyPresetFromRaw(std::string_view raw);

// The rule being added or edited.
struct BlockingRuleDraft {
  std::optional<BlockUuid> editingRuleID;
  BlockTargetType targetType = BlockTargetType::domain;
  std::string targetValue;
  std::string displayName;  // empty: none
  bool enabled = true;
  BlockEnforcementMode enforcementMode =
      BlockEnforcementMode::domainNetwork;  // saving does not read it
  BlockingPolicyPreset preset = BlockingPolicyPreset::oneMinute;
  double customBaseMinutes = 1.0;
  double customMultiplier = 2.0;
  double customMaxHours = 4.0;
  double minimumSessionSeconds = 0;
  std::int32_t priority = 0;

  // The draft that edits `rule`.
  static BlockingRuleDraft fromRule(const BlockRule& rule);
  // The preset's policy, validated. Throws BlockRuleValidationError.
  BlockPolicy makePolicy() const;

  friend bool operator==(const BlockingRuleDraft&, const BlockingRuleDraft&) = default;
};

// One rule as the block list shows it.
struct BlockingRuleRow {
  BlockRule rule;
  std::optional<BlockState> state;
  bool isActive = false;
  std::optional<double> activeUntil;
  double remainingSeconds = 0;
  // The block the rule's policy gives at the target's strike count, whole seconds.
  double nextPenaltySeconds = 0;

  friend bool operator==(const BlockingRuleRow&, const BlockingRuleRow&) = default;
};

class BlockingViewModelError : public std::runtime_error {
 public:
  enum class Kind { duplicateTarget, ruleNotFound };

  static BlockingViewModelError duplicateTarget(const std::string& label);
  static BlockingViewModelError ruleNotFound();

  Kind kind() const { return m_kind; }
  std::string errorDescription() const { return what(); }
  friend bool operator==(const BlockingViewModelError& a, const BlockingViewModelError& b) {
    return a.m_kind == b.m_kind && std::string_view(a.what()) == b.what();
  }

 private:
  BlockingViewModelError(Kind kind, const std::string& description)
      : std::runtime_error(description), m_kind(kind) {}
  Kind m_kind;
};

// Whether website blocking is ready; the helper card follows it.
struct BlockingHelperSummary {
  enum class Kind { noWebsiteBlocks, needsSetup, needsUpgrade, ready, problem };
  Kind kind = Kind::noWebsiteBlocks;
  std::string message;  // the helper's error, for `problem`

  friend bool operator==(const BlockingHelperSummary&, const BlockingHelperSummary&) = default;
};

// A rule's name in titles and messages: its display name (even empty), else its value.
std::string displayLabel(const BlockRule& rule);
// An enabled whole-site website rule enforced through the hosts file.
bool isHostsFileRule(const BlockRule& rule);

// What a reload read before it stopped: fields it did not reach are absent.
struct BlockingReloadResult {
  std::optional<std::vector<BlockRule>> rules;
  std::optional<std::vector<BlockState>> states;
  std::optional<std::vector<ActiveBlock>> activeBlocks;
  std::optional<DomainBlockHelperStatus> helperStatus;
  std::optional<DomainBlockReservedNames> reservedNames;
  std::optional<std::string> errorMessage;
};

class BlockingViewModel {
 public:
  BlockingViewModel(std::shared_ptr<BlockingRuleStoring> store,
                    std::shared_ptr<BlockingHelperStatusProviding> helperStatusProvider,
                    std::shared_ptr<const Clock> clock);

  std::vector<BlockRule> rules;  // every rule, in the store's order
  std::vector<BlockState> states;
  std::vector<ActiveBlock> activeBlocks;
  DomainBlockHelperStatus helperStatus = DomainBlockHelperStatus::unavailable();
  // Names whole-site blocks leave out, as the helper status provider reads them.
  DomainBlockReservedNames reservedNames;
  std::optional<std::string> errorMessage;
  bool isLoading = false;
  BlockingRuleDraft draft;
  std::optional<BlockUuid> selectedRuleID;

  // Sorted: blocks in force first, then rules switched on, then by label.
  std::vector<BlockingRuleRow> rows() const;
  BlockingHelperSummary helperSummary() const;

  // Synchronises the on/off states, clears ended blocks, reads everything
  // and asks for the helper status and the names it leaves out. Never throws: a failure ends up in
  // errorMessage, and fields already read keep their new values.
  void reload();
  // Clears ended blocks and reads rules and states again. Throws.
  void refresh();

  // The changes. Each throws the first error it meets (validation,
  // duplicate, missing rule, store); checks come before any write, and
  // writes made before a store failure stay.
  BlockRule saveDraft();
  void setRuleEnabled(const BlockRule& rule, bool enabled);
  void deleteRule(const BlockUuid& id, bool clearState);
  void turnOffAllBlocks();

  // The reads of a reload, for a worker; `apply` puts them into a model.
  static BlockingReloadResult readForReload(BlockingRuleStoring& store,
                                            BlockingHelperStatusProviding& provider,
                                            const Clock& clock);
  void apply(const BlockingReloadResult& result);

  // Takes the block out of every state whose block has ended by `now`.
  // Returns whether it wrote; hands back the rules and states it read.
  static bool clearExpiredStates(BlockingRuleStoring& store, double now,
                                 std::vector<BlockRule>* rulesRead = nullptr,
                                 std::vector<BlockState>* statesRead = nullptr);
  static std::vector<ActiveBlock> computeActiveBlocks(const std::vector<BlockRule>& rules,
                                                      const std::vector<BlockState>& states,
                                                      double now);
  static std::vector<BlockingRuleRow> makeRows(const std::vector<BlockRule>& rules,
                                               const std::vector<BlockState>& states,
                                               const std::vector<ActiveBlock>& activeBlocks,
                                               double now);
  static BlockingHelperSummary makeHelperSummary(const std::vector<BlockRule>& rules,
                                                 const DomainBlockHelperStatus& status);

 private:
  void refreshHoldingLock();
  double now() const { return m_clock->secondsSince1970(); }

  std::shared_ptr<BlockingRuleStoring> m_store;
  std::shared_ptr<BlockingHelperStatusProviding> m_helperStatusProvider;
  std::shared_ptr<const Clock> m_clock;
};

}  // namespace kelvra
