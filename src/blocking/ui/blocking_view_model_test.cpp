#include "blocking/ui/blocking_view_model.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "blocking/block_target_rules.h"
#include "blocking/ui/testing/recording_blocking_rule_store.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using testing::RecordingBlockingRuleStore;
using testing::SettableHelperStatusProvider;

constexpr double kNow = 1'700'000'000;

BlockRule rule(BlockTargetType type, const std::string& value, bool enabled = true,
               std::optional<std::string> name = std::nullopt) {
  BlockRule rule;
  rule.id = BlockUuid::random();
  rule.target = BlockTarget{type, value, std::move(name)};
  rule.enabled = enabled;
  rule.enforcementMode = type == BlockTargetType::domain ? BlockEnforcementMode::domainNetwork
                                                         : BlockEnforcementMode::appFocus;
  rule.createdAt = rule.updatedAt = kNow - 100;
  return rule;
}

BlockRule website(const std::string& value, bool enabled = true) {
  return rule(BlockTargetType::domain, value, enabled);
}

BlockState stateFor(const BlockRule& r, std::int32_t strikes, std::optional<double> blockedUntil) {
  BlockState state;
  state.target = r.target;
  state.ruleID = r.id;
  state.strikeCount = strikes;
  state.blockedUntil = blockedUntil;
  state.updatedAt = kNow - 50;
  return state;
}

class BlockingViewModelTest : public ::testing::Test {
 protected:
  BlockingViewModel makeModel() { return BlockingViewModel(store, provider, clock); }
  BlockingViewModel loaded() {
    auto model = makeModel();
    model.reload();
    store->clearCalls();
    return model;
  }

  std::shared_ptr<RecordingBlockingRuleStore> store =
      std::make_shared<RecordingBlockingRuleStore>();
  std::shared_ptr<SettableHelperStatusProvider> provider =
      std::make_shared<SettableHelperStatusProvider>();
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kNow);
};

TEST_F(BlockingViewModelTest, RowsSortActiveThenOnThenLabelAndFeedTheHelperSummary) {
  const auto active = rule(BlockTargetType::app, "zeta", true);
  const auto beta = rule(BlockTargetType::app, "beta-id", true, "Beta");
  const auto alpha = rule(BlockTargetType::app, "alpha-id", true, "alpha");
  const auto off = rule(BlockTargetType::app, "aardvark", false);
  auto model = makeModel();
  model.rules = {off, beta, alpha, active};
  model.states = {stateFor(active, 2, indefiniteBlockEndDate)};
  model.activeBlocks = BlockingViewModel::computeActiveBlocks(model.rules, model.states, kNow);

  const auto rows = model.rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].rule.id, active.id);
  EXPECT_TRUE(rows[0].isActive);
  EXPECT_EQ(rows[0].activeUntil, indefiniteBlockEndDate);
  EXPECT_GT(rows[0].remainingSeconds, 1e11);
  EXPECT_EQ(rows[1].rule.id, alpha.id);  // the comparison ignores case
  EXPECT_EQ(rows[2].rule.id, beta.id);
  EXPECT_EQ(rows[3].rule.id, off.id);
  EXPECT_FALSE(rows[3].isActive);
  EXPECT_FALSE(rows[3].activeUntil);
  EXPECT_EQ(rows[3].remainingSeconds, 0);

  using Kind = BlockingHelperSummary::Kind;
  DomainBlockHelperStatus installed;
  installed.installState = DomainBlockHelperInstallState::installed;
  DomainBlockHelperStatus emptyError = installed;
  emptyError.lastErrorDescription = "";
  DomainBlockHelperStatus failing = installed;
  failing.lastErrorDescription = "Timed out.";
  DomainBlockHelperStatus upgrade;
  upgrade.installState = DomainBlockHelperInstallState::needsUpgrade;
  DomainBlockHelperStatus missing;
  missing.installState = DomainBlockHelperInstallState::notInstalled;
  auto monitored = website("watch.com");
  monitored.enforcementMode = BlockEnforcementMode::monitorOnly;
  struct Case {
    const char* name;
    std::vector<BlockRule> rules;
    DomainBlockHelperStatus status;
    BlockingHelperSummary expected;
  };
  const std::vector<Case> cases = {
      {"no rules", {}, installed, {Kind::noWebsiteBlocks, ""}},
      {"only a path block",
       {website("example.com/videos")},
       installed,
       {Kind::noWebsiteBlocks, ""}},
      {"switched off", {website("example.com", false)}, missing, {Kind::noWebsiteBlocks, ""}},
      {"monitor only", {monitored}, missing, {Kind::noWebsiteBlocks, ""}},
      {"ready",
       {website("example.com/videos"), website("example.com")},
       installed,
       {Kind::ready, ""}},
      {"empty error is no problem", {website("example.com")}, emptyError, {Kind::ready, ""}},
      {"problem", {website("example.com")}, failing, {Kind::problem, "Timed out."}},
      {"upgrade", {website("example.com")}, upgrade, {Kind::needsUpgrade, ""}},
      {"not installed", {website("example.com")}, missing, {Kind::needsSetup, ""}},
      {"unavailable",
       {website("example.com")},
       DomainBlockHelperStatus::unavailable(),
       {Kind::needsSetup, ""}},
  };
  for (const auto& c : cases) {
    model.rules = c.rules;
    model.helperStatus = c.status;
    EXPECT_EQ(model.helperSummary(), c.expected) << c.name;
  }
}

TEST_F(BlockingViewModelTest, NextPenaltyFollowsThePolicyAtTheStrikeCount) {
  struct Case {
    double base, multiplier, maximum;
    std::int32_t strikes;
    double expected;
  };
  const std::vector<Case> cases = {
      {60, 2.0, 14400, 3, 480},      {60, 2.0, 14400, 10, 14400},  // 61440 capped
      {60, 2.0, 14400, 0, 60},       {60, 1.0, 14400, 7, 60},
      {90.5, 1.0, 14400, 2, 91},     {60, 2.0, 14400, -4, 60},  // negative strikes count as none
      {60, 2.0, 14400, 5000, 14400},
  };
  for (const auto& c : cases) {
    auto r = website("example.com");
    r.policy.baseDurationSeconds = c.base;
    r.policy.multiplier = c.multiplier;
    r.policy.maxDurationSeconds = c.maximum;
    const auto rows =
        BlockingViewModel::makeRows({r}, {stateFor(r, c.strikes, std::nullopt)}, {}, kNow);
    EXPECT_EQ(rows.at(0).nextPenaltySeconds, c.expected)
        << c.base << " x" << c.multiplier << " at " << c.strikes;
  }
}

TEST_F(BlockingViewModelTest, RefusedDraftsWriteNothing) {
  const auto existing = rule(BlockTargetType::app, "org.example.chat", true, "Chat");
  store->seed({existing}, {});
  auto model = loaded();

  struct Case {
    const char* name;
    BlockingRuleDraft draft;
    std::string error;
  };
  BlockingRuleDraft empty;
  empty.targetValue = "   ";
  BlockingRuleDraft invalid;
  invalid.targetValue = "not a host";
  BlockingRuleDraft duplicate;
  duplicate.targetType = BlockTargetType::app;
  duplicate.targetValue = "Org.Example.CHAT";
  BlockingRuleDraft missing;
  missing.editingRuleID = BlockUuid::random();
  missing.targetValue = "example.com";
  BlockingRuleDraft badPolicy;
  badPolicy.targetValue = "example.com";
  badPolicy.preset = BlockingPolicyPreset::custom;
  badPolicy.customMultiplier = 0.5;
  const std::vector<Case> cases = {
      {"empty", empty, "A blocking target for Website cannot be empty."},
      {"invalid", invalid, "not a host is not a valid domain or website URL."},
      {"duplicate", duplicate,
       "A blocking rule for Chat already exists. Edit the existing rule instead."},
      {"missing", missing, "The selected blocking rule no longer exists."},
      {"policy", badPolicy, "Block multiplier must be at least 1.0."},
  };
  for (const auto& c : cases) {
    model.draft = c.draft;
    try {
      model.saveDraft();
      ADD_FAILURE() << c.name << " was saved";
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()), c.error) << c.name;
    }
    EXPECT_TRUE(store->writes().empty()) << c.name;
  }

  // Editing that same rule with the same value is no duplicate.
  model.draft = BlockingRuleDraft::fromRule(existing);
  model.draft.targetValue = "ORG.EXAMPLE.CHAT";
  EXPECT_EQ(model.saveDraft().id, existing.id);
}

TEST_F(BlockingViewModelTest, EditingAHostMovesItsBlockAndKeepsStrikes) {
  const auto a = website("a.com");
  const auto b = website("b.com", false);
  store->seed({a, b}, {stateFor(a, 1, indefiniteBlockEndDate), stateFor(b, 3, std::nullopt)});
  auto model = loaded();
  // b.com's rule goes first, so a.com can take its host.
  model.deleteRule(b.id, false);
  store->clearCalls();

  model.draft = BlockingRuleDraft::fromRule(a);
  model.draft.targetValue = "https://www.B.com/";
  const auto saved = model.saveDraft();
  EXPECT_EQ(saved.id, a.id);
  EXPECT_EQ(saved.target.value, "b.com");
  EXPECT_EQ(saved.createdAt, a.createdAt);
  EXPECT_EQ(saved.updatedAt, kNow);
  EXPECT_EQ(store->writes(), (std::vector<std::string>{"deleteState:a.com", "upsertRule:b.com",
                                                       "upsertState:b.com"}));
  const auto states = store->storedStates();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].target.value, "b.com");
  EXPECT_EQ(states[0].strikeCount, 3);
  EXPECT_EQ(states[0].blockedUntil, indefiniteBlockEndDate);
  EXPECT_EQ(model.selectedRuleID, a.id);
  EXPECT_EQ(model.draft, BlockingRuleDraft::fromRule(saved));
  ASSERT_EQ(model.rows().size(), 1u);
  EXPECT_TRUE(model.rows()[0].isActive);
}

TEST_F(BlockingViewModelTest, SwitchingAndTurningEverythingOff) {
  const auto on = website("on.com");
  const auto off = rule(BlockTargetType::app, "chat", false);
  BlockState orphan;
  orphan.target = BlockTarget{BlockTargetType::domain, "gone.com", std::nullopt};
  orphan.strikeCount = 2;
  orphan.blockedUntil = kNow + 600;
  store->seed({on, off}, {stateFor(on, 1, indefiniteBlockEndDate), stateFor(off, 3, std::nullopt)});
  auto model = loaded();

  // A cooldown that ended meanwhile is cleared by the change's refresh.
  auto ended = stateFor(on, 4, kNow - 10);
  ended.lastBlockedAt = kNow - 70;
  store->upsertState(ended);
  model.setRuleEnabled(off, true);
  auto states = store->storedStates();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_FALSE(states[0].blockedUntil);
  EXPECT_EQ(states[0].strikeCount, 4);
  EXPECT_EQ(states[1].strikeCount, 3);  // strikes carried into the manual block
  EXPECT_EQ(model.states, states);
  EXPECT_EQ(model.rows()[0].rule.target.value, "chat");
  EXPECT_TRUE(model.rows()[0].isActive);
  EXPECT_FALSE(model.rows()[1].isActive);

  // A cooldown written by the policy engine meanwhile, for a target without a rule.
  store->upsertState(orphan);
  model.turnOffAllBlocks();
  EXPECT_TRUE(store->storedStates().empty());
  for (const auto& stored : store->storedRules())
    EXPECT_FALSE(stored.enabled) << stored.target.value;
  EXPECT_TRUE(model.activeBlocks.empty());
  EXPECT_FALSE(model.errorMessage);
}

TEST_F(BlockingViewModelTest, AReloadThatFailsAfterTheRulesKeepsNewRulesOldStatesAndTheError) {
  const auto first = website("first.com");
  store->seed({first}, {});
  auto model = loaded();
  const auto oldStates = model.states;
  ASSERT_EQ(oldStates.size(), 1u);  // the synchronisation gave it its block

  const auto second = website("second.com", false);
  store->upsertRule(second);
  int fetches = 0;
  store->beforeCall = [&](const std::string& call) {
    // The synchronisation and the cleanup read first; the reload's own reads come third.
    if (call == "fetchStates" && ++fetches == 3) throw std::runtime_error("disk I/O error");
  };
  model.reload();
  EXPECT_EQ(model.rules.size(), 2u);
  EXPECT_EQ(model.states, oldStates);
  EXPECT_EQ(model.errorMessage, "disk I/O error");
  EXPECT_FALSE(model.isLoading);
  EXPECT_EQ(provider->calls(), 1);  // only the first reload asked

  store->beforeCall = nullptr;
  model.reload();
  EXPECT_FALSE(model.errorMessage);
}

TEST_F(BlockingViewModelTest, DraftsOpenWithTheirPolicyPreset) {
  struct Case {
    double base, multiplier, maximum;
    BlockingPolicyPreset preset;
    double minutes, hours;
  };
  const std::vector<Case> cases = {
      {300, 2.0, 28800, BlockingPolicyPreset::fiveMinutes, 5, 8},
      {60, 2.0, 14400, BlockingPolicyPreset::oneMinute, 1, 4},
      {300, 2.0, 14400, BlockingPolicyPreset::custom, 5, 4},
      {30, 2.0, 14400, BlockingPolicyPreset::custom, 1, 4},
      {60, 2.0, 600, BlockingPolicyPreset::custom, 1, 0.25},
  };
  for (const auto& c : cases) {
    auto r = website("example.com");
    r.policy.baseDurationSeconds = c.base;
    r.policy.multiplier = c.multiplier;
    r.policy.maxDurationSeconds = c.maximum;
    const auto draft = BlockingRuleDraft::fromRule(r);
    EXPECT_EQ(draft.preset, c.preset) << c.base << "/" << c.maximum;
    EXPECT_DOUBLE_EQ(draft.customBaseMinutes, c.minutes);
    EXPECT_DOUBLE_EQ(draft.customMaxHours, c.hours);
  }
  EXPECT_EQ(rawValue(BlockingPolicyPreset::oneMinute), "1m \u00d72, max 4h");
  EXPECT_EQ(blockingPolicyPresetFromRaw("5m \u00d72, max 8h"), BlockingPolicyPreset::fiveMinutes);
  EXPECT_FALSE(blockingPolicyPresetFromRaw("5m x2, max 8h"));
}

TEST(BlockingViewModelStoreTest, RoundTripOverTheRealStore) {
  kelvra::testing::TempDir dir;
  const auto path = (dir / "rules" / "blocking-rules.db").string();
  kelvra::testing::ScopedEnv database("KELVRA_BLOCKING_DB_PATH", path.c_str());
  auto store = std::make_shared<LiveBlockingRuleStore>(std::make_shared<const BlockRuleStore>());
  auto clock = std::make_shared<ManualClock>(kNow);
  BlockingViewModel model(store, std::make_shared<SettableHelperStatusProvider>(), clock);
  model.reload();
  ASSERT_FALSE(model.errorMessage) << *model.errorMessage;

  model.draft.targetValue = "News.Example.com/Today/";
  model.draft.displayName = "  Today  ";
  const auto saved = model.saveDraft();
  EXPECT_EQ(saved.target.value, "news.example.com/today");
  EXPECT_EQ(saved.target.displayName, "Today");
  model.draft = BlockingRuleDraft();
  model.draft.targetType = BlockTargetType::app;
  model.draft.targetValue = "org.example.Chat";
  model.saveDraft();

  BlockingViewModel reopened(store, std::make_shared<SettableHelperStatusProvider>(), clock);
  reopened.reload();
  ASSERT_EQ(reopened.rows().size(), 2u);
  for (const auto& row : reopened.rows()) {
    EXPECT_TRUE(row.isActive) << row.rule.target.value;
    EXPECT_EQ(row.state->blockedUntil, indefiniteBlockEndDate);
  }
  reopened.setRuleEnabled(reopened.rows()[0].rule, false);
  reopened.deleteRule(saved.id, true);
  ASSERT_EQ(reopened.rules.size(), 1u);
  EXPECT_EQ(reopened.rules[0].target.value, "org.example.chat");
  EXPECT_EQ(reopened.rules[0].enabled, false);
  EXPECT_TRUE(reopened.states.empty());
}

}  // namespace
}  // namespace kelvra
