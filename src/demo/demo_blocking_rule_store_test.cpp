#include "demo/demo_blocking_rule_store.h"

#include <gtest/gtest.h>

#include <thread>

namespace kelvra {
namespace {

const Clock::TimePoint kNow = timePointFromSeconds(1'773'223'200);  // 11 March 2026 10:00 UTC

struct Fixture {
  DemoBlockingRuleStore store{kNow};
  BlockRule youtube() { return store.fetchRules(true).at(0); }
  BlockRule messages() { return store.fetchRules(true).at(1); }
};

TEST(DemoBlockingRuleStore, SeedHoldsTwoRulesAndOneEndlessBlock) {
  Fixture f;
  const auto rules = f.store.fetchRules(true);
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].target.type, BlockTargetType::domain);
  EXPECT_EQ(rules[0].target.value, "youtube.com");
  EXPECT_EQ(rules[0].target.displayName, "YouTube");
  EXPECT_EQ(rules[0].policy.baseDurationSeconds, 60);
  EXPECT_EQ(rules[0].policy.maxDurationSeconds, 14400);
  EXPECT_TRUE(rules[0].enabled);
  EXPECT_EQ(rules[0].enforcementMode, BlockEnforcementMode::domainNetwork);
  EXPECT_EQ(rules[0].createdAt, secondsFromTimePoint(kNow));

  EXPECT_EQ(rules[1].target.type, BlockTargetType::app);
  EXPECT_EQ(rules[1].target.value, "org.gnome.fractal");
  EXPECT_EQ(rules[1].target.displayName, "Messages");
  EXPECT_EQ(rules[1].policy.baseDurationSeconds, 300);
  EXPECT_EQ(rules[1].policy.maxDurationSeconds, 28800);
  EXPECT_FALSE(rules[1].enabled);
  EXPECT_EQ(rules[1].enforcementMode, BlockEnforcementMode::appFocus);
  EXPECT_NE(rules[0].id, rules[1].id);

  const auto enabled = f.store.fetchRules(false);
  ASSERT_EQ(enabled.size(), 1u);
  EXPECT_EQ(enabled[0].id, rules[0].id);

  const auto states = f.store.fetchStates();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].target, rules[0].target);
  EXPECT_EQ(states[0].ruleID, rules[0].id);
  EXPECT_EQ(states[0].strikeCount, 1);
  EXPECT_EQ(states[0].blockedUntil, 253402300799.0);
  EXPECT_TRUE(isIndefiniteBlockEnd(states[0].blockedUntil));
  EXPECT_FALSE(states[0].lastAllowedAt);
  EXPECT_FALSE(states[0].lastBlockedAt);

  EXPECT_NE(DemoBlockingRuleStore(kNow).fetchRules(true)[0].id, rules[0].id);  // new ids every run
}

TEST(DemoBlockingRuleStore, UpsertRuleReplacesInPlaceOrAppends) {
  Fixture f;
  auto changed = f.messages();
  changed.enabled = true;
  changed.priority = -7;  // stored as given, unchecked
  f.store.upsertRule(changed);
  auto rules = f.store.fetchRules(true);
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[1], changed);
  EXPECT_EQ(f.store.fetchRules(false).size(), 2u);

  BlockRule added;
  added.id = BlockUuid::random();
  added.target = BlockTarget{BlockTargetType::category, "games", std::nullopt};
  added.priority = 100;  // no reordering by priority
  f.store.upsertRule(added);
  rules = f.store.fetchRules(true);
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[2].id, added.id);
}

TEST(DemoBlockingRuleStore, DeleteRuleClearsStateOnlyWhenAsked) {
  {
    Fixture f;
    const auto id = f.youtube().id;
    f.store.deleteRule(id, true);
    EXPECT_EQ(f.store.fetchRules(true).size(), 1u);
    EXPECT_TRUE(f.store.fetchStates().empty());
  }
  {
    Fixture f;
    f.store.deleteRule(f.youtube().id, false);
    EXPECT_EQ(f.store.fetchRules(true).size(), 1u);
    EXPECT_EQ(f.store.fetchStates().size(), 1u);
  }
  {
    Fixture f;
    f.store.deleteRule(BlockUuid::random(), true);  // matches nothing
    EXPECT_EQ(f.store.fetchRules(true).size(), 2u);
    EXPECT_EQ(f.store.fetchStates().size(), 1u);
  }
}

TEST(DemoBlockingRuleStore, StatesMatchByTypeAndValue) {
  Fixture f;
  f.store.deleteState(
      BlockTarget{BlockTargetType::domain, "youtube.com", std::string("Another name")});
  EXPECT_TRUE(f.store.fetchStates().empty());

  Fixture g;
  BlockState appState;
  appState.target = g.messages().target;
  appState.strikeCount = 3;
  g.store.upsertState(appState);
  auto states = g.store.fetchStates();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[1].strikeCount, 3);

  BlockState replaced = states[0];
  replaced.strikeCount = 9;
  replaced.target.displayName = std::nullopt;
  g.store.upsertState(replaced);
  states = g.store.fetchStates();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].strikeCount, 9);  // kept its place
  // A different type with the same value is another target.
  g.store.deleteState(BlockTarget{BlockTargetType::app, "youtube.com", std::nullopt});
  EXPECT_EQ(g.store.fetchStates().size(), 2u);
}

TEST(DemoBlockingRuleStore, CallsFromSeveralThreads) {
  Fixture f;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        BlockRule rule;
        rule.id = BlockUuid::random();
        f.store.upsertRule(rule);
        (void)f.store.fetchRules(false);
        f.store.deleteRule(rule.id, true);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(f.store.fetchRules(true).size(), 2u);
}

}  // namespace
}  // namespace kelvra
