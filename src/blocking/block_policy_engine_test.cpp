#include "blocking/block_policy_engine.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "blocking/block_target_rules.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using Kind = BlockPolicyDecisionKind;
using testing::TempDir;

class EngineTest : public ::testing::Test {
 protected:
  BlockRule addRule(BlockTargetType type, const std::string& value, BlockPolicy policy = {},
                    std::int32_t priority = 0, bool enabled = true) {
    BlockRule rule;
    rule.id = BlockUuid::random();
    rule.target = BlockTarget::make(type, value);
    rule.policy = policy;
    rule.enabled = enabled;
    rule.enforcementMode = BlockEnforcementMode::domainNetwork;
    rule.priority = priority;
    store->upsertRule(rule);
    return rule;
  }

  static BlockAccessEvent appEvent(double at, std::optional<double> duration = std::nullopt,
                                   std::optional<std::string> category = std::nullopt) {
    BlockAccessEvent event;
    event.target = BlockTarget::make(BlockTargetType::app, "com.example.Editor");
    if (category)
      event.relatedTargets.push_back(BlockTarget::make(BlockTargetType::category, *category));
    event.occurredAt = at;
    event.observedDurationSeconds = duration;
    return event;
  }

  std::size_t auditCount() const { return store->fetchAuditEvents(100000).size(); }

  TempDir dir;
  std::shared_ptr<BlockRuleStore> store =
      std::make_shared<BlockRuleStore>(dir / "blocking-rules.db");
  BlockPolicyEngine engine{store};
};

struct Step {
  double at;
  std::optional<double> duration;
  Kind kind;
  std::optional<double> blockSeconds;  // for started cooldowns
  std::int32_t storedStrikes;          // the state row after the step (-1: no row)
};

struct Scenario {
  const char* name;
  BlockPolicy policy;
  std::vector<Step> steps;
};

BlockPolicy policyWith(void (*change)(BlockPolicy&)) {
  BlockPolicy policy;
  change(policy);
  return policy;
}

TEST_F(EngineTest, PolicyScenarios) {
  const Scenario scenarios[] = {
      {"first access starts the base cooldown",
       {},
       {{1000, {}, Kind::allowedAndStartedCooldown, 60, 1}}},
      {"access at the block end starts the next, longer cooldown",
       {},
       {{1000, {}, Kind::allowedAndStartedCooldown, 60, 1},
        {1060, {}, Kind::allowedAndStartedCooldown, 120, 2}}},
      {"access one second before the end is denied",
       {},
       {{1000, {}, Kind::allowedAndStartedCooldown, 60, 1},
        {1059, {}, Kind::deniedActiveBlock, {}, 1}}},
      {"escalation stops at the maximum",
       {},
       {{0, {}, Kind::allowedAndStartedCooldown, 60, 1},
        {60, {}, Kind::allowedAndStartedCooldown, 120, 2},
        {180, {}, Kind::allowedAndStartedCooldown, 240, 3},
        {420, {}, Kind::allowedAndStartedCooldown, 480, 4},
        {900, {}, Kind::allowedAndStartedCooldown, 960, 5},
        {1860, {}, Kind::allowedAndStartedCooldown, 1920, 6},
        {3780, {}, Kind::allowedAndStartedCooldown, 3840, 7},
        {7620, {}, Kind::allowedAndStartedCooldown, 7680, 8},
        {15300, {}, Kind::allowedAndStartedCooldown, 14400, 9},
        {29700, {}, Kind::allowedAndStartedCooldown, 14400, 10}}},
      {"minimum session: equal passes, shorter is ignored, unknown length counts",
       policyWith([](BlockPolicy& p) { p.minimumSessionSeconds = 10; }),
       {{0, 9.99, Kind::ignored, {}, -1},
        {1, 10, Kind::allowedAndStartedCooldown, 60, 1},
        {100, 1, Kind::ignored, {}, 1},
        {100, {}, Kind::allowedAndStartedCooldown, 120, 2}}},
      {"grace period ignores an access soon after the last allowed one",
       policyWith([](BlockPolicy& p) { p.gracePeriodSeconds = 300; }),
       {{1000, {}, Kind::allowedAndStartedCooldown, 60, 1},
        {1100, {}, Kind::ignored, {}, 1},
        {1299, {}, Kind::ignored, {}, 1},
        {1300, {}, Kind::allowedAndStartedCooldown, 120, 2}}},
      {"an event older than the last allowed access is denied while the block is recorded",
       policyWith([](BlockPolicy& p) { p.gracePeriodSeconds = 300; }),
       {{1000, {}, Kind::allowedAndStartedCooldown, 60, 1},
        {900, {}, Kind::deniedActiveBlock, {}, 1},
        {1100, {}, Kind::ignored, {}, 1},
        {900, {}, Kind::ignored, {}, 1}}},
      {"reset after idle",
       policyWith([](BlockPolicy& p) {
         p.decayBehavior = BlockDecayBehavior::resetAfterIdle;
         p.decayIntervalSeconds = 3600;
       }),
       {{0, {}, Kind::allowedAndStartedCooldown, 60, 1},
        {60, {}, Kind::allowedAndStartedCooldown, 120, 2},
        {3600, {}, Kind::allowedAndStartedCooldown, 240, 3},
        {10800, {}, Kind::allowedAndStartedCooldown, 60, 1}}},
      {"step down after idle",
       policyWith([](BlockPolicy& p) {
         p.decayBehavior = BlockDecayBehavior::stepDownAfterIdle;
         p.decayIntervalSeconds = 100000;
       }),
       {{0, {}, Kind::allowedAndStartedCooldown, 60, 1},
        {60, {}, Kind::allowedAndStartedCooldown, 120, 2},
        {180, {}, Kind::allowedAndStartedCooldown, 240, 3},
        {420, {}, Kind::allowedAndStartedCooldown, 480, 4},
        {900, {}, Kind::allowedAndStartedCooldown, 960, 5},
        {250900, {}, Kind::allowedAndStartedCooldown, 480, 4}}},
      {"decay across a gap of more steps than any integer holds",
       policyWith([](BlockPolicy& p) {
         p.decayBehavior = BlockDecayBehavior::stepDownAfterIdle;
         p.decayIntervalSeconds = 1e-300;
       }),
       {{0, {}, Kind::allowedAndStartedCooldown, 60, 1},
        {60, {}, Kind::allowedAndStartedCooldown, 60, 1},
        {1e9, {}, Kind::allowedAndStartedCooldown, 60, 1}}},
      {"decay interval is ignored without a decay behaviour",
       policyWith([](BlockPolicy& p) { p.decayIntervalSeconds = 1; }),
       {{0, {}, Kind::allowedAndStartedCooldown, 60, 1},
        {5000, {}, Kind::allowedAndStartedCooldown, 120, 2}}},
      {"multiplier 1 keeps the base, rounded up",
       policyWith([](BlockPolicy& p) {
         p.multiplier = 1;
         p.baseDurationSeconds = 90.5;
       }),
       {{0, {}, Kind::allowedAndStartedCooldown, 91, 1},
        {91, {}, Kind::allowedAndStartedCooldown, 91, 2}}},
  };
  for (const auto& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    TempDir scenarioDir;
    store = std::make_shared<BlockRuleStore>(scenarioDir / "rules.db");
    engine = BlockPolicyEngine(store);
    const auto rule = addRule(BlockTargetType::app, "com.example.editor", scenario.policy);
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
      const auto& step = scenario.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      const auto decision = engine.evaluate(appEvent(step.at, step.duration));
      EXPECT_EQ(decision.kind, step.kind);
      ASSERT_TRUE(decision.rule);
      EXPECT_EQ(decision.rule->id, rule.id);
      EXPECT_EQ(decision.blockDurationSeconds, step.blockSeconds);
      const auto stored = store->fetchState(rule.target);
      if (step.storedStrikes < 0) {
        EXPECT_FALSE(stored);
      } else {
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->strikeCount, step.storedStrikes);
      }
      if (step.kind == Kind::allowedAndStartedCooldown) {
        EXPECT_EQ(decision.blockedUntil, step.at + *step.blockSeconds);
        EXPECT_EQ(decision.state, stored);
      }
    }
  }
}

TEST_F(EngineTest, FirstCooldownStateAndAuditRows) {
  const auto rule = addRule(BlockTargetType::app, "com.example.editor");
  const auto decision = engine.evaluate(appEvent(1000));
  ASSERT_EQ(decision.kind, Kind::allowedAndStartedCooldown);
  EXPECT_FALSE(decision.reason);
  const auto state = store->fetchState(rule.target);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->ruleID, rule.id);
  EXPECT_EQ(state->blockedUntil, 1060);
  EXPECT_EQ(state->lastAllowedAt, 1000);
  EXPECT_EQ(state->lastBlockedAt, 1000);
  EXPECT_EQ(state->updatedAt, 1000);

  const auto events = store->fetchAuditEvents(10);
  ASSERT_EQ(events.size(), 3u);
  std::vector<BlockAuditEventKind> kinds;
  for (const auto& event : events) kinds.push_back(event.kind);
  // Equal timestamps: order among them is not fixed, the set is.
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds,
            (std::vector{BlockAuditEventKind::accessObserved, BlockAuditEventKind::ruleMatched,
                         BlockAuditEventKind::blockStarted}));
  for (const auto& event : events) {
    EXPECT_EQ(event.timestamp, 1000);
    if (event.kind == BlockAuditEventKind::blockStarted) {
      EXPECT_EQ(event.message, "Cooldown scheduled after allowed access");
      EXPECT_EQ(event.metadata, (std::map<std::string, std::string>{{"durationSeconds", "60.0"},
                                                                    {"blockedUntil", "1060.0"},
                                                                    {"strikeCount", "1"}}));
      EXPECT_EQ(event.ruleID, rule.id);
    }
    if (event.kind == BlockAuditEventKind::accessObserved) {
      EXPECT_FALSE(event.ruleID);
    }
  }
}

TEST_F(EngineTest, DeniedAccessLeavesStateAndExplainsEnd) {
  const auto rule = addRule(BlockTargetType::app, "com.example.editor");
  engine.evaluate(appEvent(1000));
  const auto before = store->fetchState(rule.target);
  const auto audits = auditCount();
  const auto decision = engine.evaluate(appEvent(1059));
  EXPECT_EQ(decision.kind, Kind::deniedActiveBlock);
  EXPECT_EQ(decision.blockedUntil, 1060);
  EXPECT_EQ(decision.reason, "Target is blocked until 1970-01-01 00:17:40 +0000.");
  EXPECT_EQ(store->fetchState(rule.target), before);
  EXPECT_EQ(auditCount(), audits + 3);
  EXPECT_EQ(store->fetchAuditEvents(1)[0].metadata.at("blockedUntil"), "1060.0");
}

TEST_F(EngineTest, NoRuleAndShortSessionWriteFewRows) {
  addRule(BlockTargetType::app, "com.example.editor",
          policyWith([](BlockPolicy& p) { p.minimumSessionSeconds = 5; }), 0, true);
  addRule(BlockTargetType::app, "com.other.app", {}, 9, false);  // disabled never matches

  BlockAccessEvent other;
  other.target = BlockTarget::make(BlockTargetType::app, "com.other.app");
  other.occurredAt = 10;
  auto decision = engine.evaluate(other);
  EXPECT_EQ(decision.kind, Kind::ignored);
  EXPECT_EQ(decision.reason, "No enabled blocking rule matched com.other.app.");
  EXPECT_FALSE(decision.rule);
  EXPECT_EQ(auditCount(), 1u);

  decision = engine.evaluate(appEvent(10, 4.9));
  EXPECT_EQ(decision.kind, Kind::ignored);
  EXPECT_EQ(decision.reason, "Observed duration was below the rule minimum session threshold.");
  EXPECT_EQ(auditCount(), 3u);
  EXPECT_TRUE(store->fetchStates().empty());
}

TEST_F(EngineTest, GraceAfterExpiryClearsTheBlockFirst) {
  const auto rule = addRule(BlockTargetType::app, "com.example.editor",
                            policyWith([](BlockPolicy& p) { p.gracePeriodSeconds = 300; }));
  engine.evaluate(appEvent(1000));
  const auto decision = engine.evaluate(appEvent(1100));
  EXPECT_EQ(decision.kind, Kind::ignored);
  EXPECT_EQ(decision.reason, "Access occurred inside the rule grace period.");
  const auto state = store->fetchState(rule.target);
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->blockedUntil);
  EXPECT_EQ(state->updatedAt, 1100);
  const auto latest = store->fetchAuditEvents(10);
  EXPECT_TRUE(std::any_of(latest.begin(), latest.end(), [](const BlockAuditEvent& e) {
    return e.kind == BlockAuditEventKind::blockExpired &&
           e.message == "Expired block cleared before scheduling next cooldown";
  }));
}

TEST_F(EngineTest, RulePriorityBetweenAppCategoryAndWebsiteTargets) {
  // Only the category has a rule: state and later rows use the category.
  const auto category = addRule(BlockTargetType::category, "Social Networking", {}, 100);
  auto decision = engine.evaluate(appEvent(0, {}, "  Social   Networking "));
  ASSERT_TRUE(decision.rule);
  EXPECT_EQ(decision.rule->id, category.id);
  EXPECT_TRUE(store->fetchState(category.target));
  const auto events = store->fetchAuditEvents(10);
  for (const auto& event : events) {
    ASSERT_TRUE(event.target);
    EXPECT_EQ(event.target->type, event.kind == BlockAuditEventKind::accessObserved
                                      ? BlockTargetType::app
                                      : BlockTargetType::category);
  }

  // The app's own rule beats the category rule despite its lower priority.
  const auto app = addRule(BlockTargetType::app, "com.example.editor", {}, -5);
  decision = engine.evaluate(appEvent(10, {}, "Social Networking"));
  EXPECT_EQ(decision.rule->id, app.id);
  EXPECT_EQ(decision.kind, Kind::allowedAndStartedCooldown);

  // Website: the most specific candidate with a rule wins.
  const auto site = addRule(BlockTargetType::domain, "example.com", {}, 50);
  const auto path = addRule(BlockTargetType::domain, "news.example.com/world", {}, 0);
  auto candidates = websiteTargetCandidates("https://news.example.com/world/europe?id=1");
  BlockAccessEvent visit{
      candidates.front(), {candidates.begin() + 1, candidates.end()}, 20, std::nullopt};
  EXPECT_EQ(engine.evaluate(visit).rule->id, path.id);
  candidates = websiteTargetCandidates("https://news.example.com/sport");
  visit = BlockAccessEvent{
      candidates.front(), {candidates.begin() + 1, candidates.end()}, 20, std::nullopt};
  EXPECT_EQ(engine.evaluate(visit).rule->id, site.id);
}

TEST(EngineCandidates, RepeatsKeepTheirFirstPosition) {
  BlockAccessEvent event;
  event.target = {BlockTargetType::app, "a", "First"};
  event.relatedTargets = {{BlockTargetType::category, "c", std::nullopt},
                          {BlockTargetType::app, "a", "Second"},
                          {BlockTargetType::category, "c", "again"},
                          {BlockTargetType::category, "d", std::nullopt}};
  const auto candidates = BlockPolicyEngine::candidateTargets(event);
  ASSERT_EQ(candidates.size(), 3u);
  EXPECT_EQ(candidates[0].displayName, "First");
  EXPECT_EQ(candidates[1].value, "c");
  EXPECT_FALSE(candidates[1].displayName);
  EXPECT_EQ(candidates[2].value, "d");
}

TEST(EngineArithmetic, CooldownAndDecayAtTheLimits) {
  const BlockPolicy policy;
  EXPECT_EQ(BlockPolicyEngine::cooldownDuration(policy, -4), 60);
  EXPECT_EQ(BlockPolicyEngine::cooldownDuration(policy, 7), 7680);
  EXPECT_EQ(BlockPolicyEngine::cooldownDuration(policy, 8), 14400);
  EXPECT_EQ(BlockPolicyEngine::cooldownDuration(policy, 2000), 14400);
  EXPECT_EQ(BlockPolicyEngine::cooldownDuration(policy, std::numeric_limits<std::int64_t>::max()),
            14400);

  BlockPolicy step;
  step.decayBehavior = BlockDecayBehavior::stepDownAfterIdle;
  step.decayIntervalSeconds = 1e-300;
  const auto max32 = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(BlockPolicyEngine::decayedStrikeCount(step, max32, 1e300), 0);
  step.decayIntervalSeconds = 1;
  EXPECT_EQ(BlockPolicyEngine::decayedStrikeCount(step, max32, 2.5), max32 - 2);
  EXPECT_EQ(BlockPolicyEngine::decayedStrikeCount(step, 5, std::numeric_limits<double>::infinity()),
            0);
  EXPECT_EQ(BlockPolicyEngine::decayedStrikeCount(step, 5, std::nan("")), 5);
  EXPECT_EQ(BlockPolicyEngine::decayedStrikeCount(step, 5, 0.99), 5);
}

TEST_F(EngineTest, StrikeCountAtTheIntegerLimitSaturates) {
  const auto rule = addRule(BlockTargetType::app, "com.example.editor");
  BlockState state{
      rule.target, rule.id, std::numeric_limits<std::int32_t>::max(), std::nullopt, 0.0, 0.0, 0.0};
  store->upsertState(state);
  const auto decision = engine.evaluate(appEvent(100));
  EXPECT_EQ(decision.kind, Kind::allowedAndStartedCooldown);
  EXPECT_EQ(decision.blockDurationSeconds, 14400);
  EXPECT_EQ(store->fetchState(rule.target)->strikeCount, std::numeric_limits<std::int32_t>::max());
}

TEST_F(EngineTest, LoweredMaximumShortensRunningBlocks) {
  auto rule = addRule(BlockTargetType::app, "com.example.editor");
  BlockState state{rule.target, rule.id, 8, 1000.0 + 14400, 1000.0, 1000.0, 1000.0};
  store->upsertState(state);
  rule.policy.maxDurationSeconds = 600;
  rule.policy.baseDurationSeconds = 60;
  store->upsertRule(rule);

  const auto active =
      BlockPolicyEngine::activeBlocks(store->fetchRules(true), store->fetchStates(), 1500);
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0].effectiveBlockedUntil, 1600);
  EXPECT_EQ(active[0].remainingSeconds, 100);
  EXPECT_EQ(engine.evaluate(appEvent(1599)).kind, Kind::deniedActiveBlock);
  EXPECT_EQ(engine.evaluate(appEvent(1599)).blockedUntil, 1600);
  EXPECT_EQ(engine.clearExpiredBlocks(1599).size(), 0u);
  EXPECT_EQ(engine.clearExpiredBlocks(1600).size(), 1u);
}

TEST(EngineActiveBlocks, CapsOrdersAndExcludes) {
  const auto target = [](const char* value) {
    return BlockTarget{BlockTargetType::domain, value, std::nullopt};
  };
  std::vector<BlockState> states = {
      {target("b.com"), std::nullopt, 1, 500.0, std::nullopt, std::nullopt, 0},
      {target("a.com"), std::nullopt, 1, 500.0, std::nullopt, std::nullopt, 0},
      {target("none.com"), std::nullopt, 1, std::nullopt, std::nullopt, std::nullopt, 0},
      {target("ends-now.com"), std::nullopt, 1, 100.0, std::nullopt, std::nullopt, 0},
      {target("capped.com"), std::nullopt, 1, 99999.0, std::nullopt, 0.0, 0},
      {target("forever.com"), std::nullopt, 1, indefiniteBlockEndDate, std::nullopt, std::nullopt,
       0},
  };
  BlockRule disabled;
  disabled.target = target("a.com");
  disabled.enabled = false;
  const auto active = BlockPolicyEngine::activeBlocks({disabled}, states, 100);
  ASSERT_EQ(active.size(), 4u);
  EXPECT_EQ(active[0].state.target.value, "a.com");
  EXPECT_TRUE(active[0].rule);  // disabled rules are still reported
  EXPECT_EQ(active[1].state.target.value, "b.com");
  EXPECT_FALSE(active[1].rule);
  EXPECT_EQ(active[2].state.target.value, "capped.com");
  EXPECT_EQ(active[2].effectiveBlockedUntil, 14400);
  EXPECT_EQ(active[3].state.target.value, "forever.com");
  EXPECT_EQ(active[3].effectiveBlockedUntil, indefiniteBlockEndDate);
}

TEST_F(EngineTest, ClearExpiredBlocks) {
  EXPECT_TRUE(engine.clearExpiredBlocks(100).empty());
  EXPECT_EQ(auditCount(), 0u);

  const auto ruleID = BlockUuid::random();
  store->upsertState(
      {BlockTarget::make(BlockTargetType::domain, "ends.com"), ruleID, 3, 100.0, 40.0, 40.0, 40.0});
  store->upsertState({BlockTarget::make(BlockTargetType::domain, "orphan.com"), std::nullopt, 1,
                      50.0, std::nullopt, std::nullopt, 10.0});
  store->upsertState({BlockTarget::make(BlockTargetType::domain, "later.com"), std::nullopt, 1,
                      101.0, std::nullopt, std::nullopt, 20.0});
  store->upsertState({BlockTarget::make(BlockTargetType::domain, "forever.com"), std::nullopt, 0,
                      indefiniteBlockEndDate, std::nullopt, std::nullopt, 30.0});
  const auto cleared = engine.clearExpiredBlocks(100);
  ASSERT_EQ(cleared.size(), 2u);
  EXPECT_EQ(cleared[0].target.value, "ends.com");  // store order: newest update first
  EXPECT_EQ(cleared[0].strikeCount, 3);
  EXPECT_EQ(cleared[0].lastBlockedAt, 40);
  EXPECT_EQ(cleared[1].target.value, "orphan.com");
  EXPECT_FALSE(store->fetchState(cleared[0].target)->blockedUntil);
  const auto events = store->fetchAuditEvents(10);
  ASSERT_EQ(events.size(), 2u);
  for (const auto& event : events) {
    EXPECT_EQ(event.message, "Expired block cleared by scheduler cleanup");
    EXPECT_EQ(event.timestamp, 100);
    EXPECT_EQ(event.ruleID,
              event.target->value == "ends.com" ? std::optional(ruleID) : std::nullopt);
  }
  EXPECT_TRUE(
      store->fetchState(BlockTarget::make(BlockTargetType::domain, "forever.com"))->blockedUntil);
}

TEST_F(EngineTest, StoreFailureIsRethrown) {
  std::filesystem::create_directories(dir / "folder.db");
  BlockPolicyEngine broken(std::make_shared<BlockRuleStore>(dir / "folder.db"));
  EXPECT_THROW(broken.evaluate(appEvent(0)), ScreenTimeDataError);
  EXPECT_THROW(broken.clearExpiredBlocks(0), ScreenTimeDataError);
}

TEST_F(EngineTest, ConcurrentEvaluationsNeverLoseAStrike) {
  const auto rule = addRule(BlockTargetType::app, "com.example.editor");
  constexpr int kThreads = 12;
  std::vector<std::thread> threads;
  std::vector<Kind> kinds(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      BlockPolicyEngine own(store);
      kinds[i] = own.evaluate(appEvent(1000)).kind;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), Kind::allowedAndStartedCooldown), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), Kind::deniedActiveBlock), kThreads - 1);
  EXPECT_EQ(store->fetchState(rule.target)->strikeCount, 1);
}

TEST(EngineDefault, UsesTheDatabaseOfTheEnvironment) {
  TempDir dir;
  testing::ScopedEnv env("KELVRA_BLOCKING_DB_PATH", (dir / "env.db").c_str());
  BlockPolicyEngine engine;
  BlockAccessEvent event;
  event.target = BlockTarget::make(BlockTargetType::app, "x");
  EXPECT_EQ(engine.evaluate(event).kind, Kind::ignored);
  EXPECT_EQ(BlockRuleStore(dir / "env.db").fetchAuditEvents(10).size(), 1u);
}

TEST(EngineFormatting, NumbersAndDates) {
  EXPECT_EQ(BlockPolicyEngine::formatNumber(60), "60.0");
  EXPECT_EQ(BlockPolicyEngine::formatNumber(1700000000.25), "1700000000.25");
  EXPECT_EQ(BlockPolicyEngine::formatNumber(0.1), "0.1");
  EXPECT_EQ(BlockPolicyEngine::formatDate(1060.9), "1970-01-01 00:17:40 +0000");
  EXPECT_EQ(BlockPolicyEngine::formatDate(indefiniteBlockEndDate), "9999-12-31 23:59:59 +0000");
}

}  // namespace
}  // namespace kelvra
