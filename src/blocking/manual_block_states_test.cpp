#include "blocking/manual_block_states.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using testing::TempDir;

constexpr double kNow = 1'700'000'000;

BlockRule rule(const std::string& domain, bool enabled = true,
               BlockEnforcementMode mode = BlockEnforcementMode::domainNetwork) {
  BlockRule rule;
  rule.id = BlockUuid::random();
  rule.target = BlockTarget::make(BlockTargetType::domain, domain);
  rule.enabled = enabled;
  rule.enforcementMode = mode;
  rule.createdAt = rule.updatedAt = 1;
  return rule;
}

BlockState state(const std::string& domain, std::int32_t strikes, std::optional<double> blockedUntil,
                 std::optional<double> lastBlockedAt = std::nullopt) {
  BlockState state;
  state.target = BlockTarget::make(BlockTargetType::domain, domain);
  state.strikeCount = strikes;
  state.blockedUntil = blockedUntil;
  state.lastBlockedAt = lastBlockedAt;
  state.updatedAt = 5;
  return state;
}

std::optional<BlockState> stateOf(BlockingRuleStoring& store, const std::string& domain) {
  for (const auto& candidate : store.fetchStates())
    if (candidate.target.value == domain) return candidate;
  return std::nullopt;
}

class ManualBlockStatesTest : public ::testing::Test {
 protected:
  TempDir dir;
  LiveBlockingRuleStore store{std::make_shared<const BlockRuleStore>(dir / "blocking-rules.db")};
};

TEST_F(ManualBlockStatesTest, RulesAndStatesComeIntoLine) {
  const auto fresh = rule("fresh.com");
  const auto cooled = rule("cooled.com");
  auto borrowed = rule("borrowed.com");
  const auto off = rule("off.com", false);
  const auto offStrikes = rule("strikes.com", false);
  const auto watching = rule("watch.com", true, BlockEnforcementMode::monitorOnly);
  const auto almost = rule("almost.com");
  for (const auto& r : {fresh, cooled, borrowed, off, offStrikes, watching, almost}) store.upsertRule(r);

  store.upsertState(state("cooled.com", 3, kNow + 3600, kNow));
  auto foreign = state("borrowed.com", 2, indefiniteBlockEndDate);
  foreign.ruleID = BlockUuid::random();
  store.upsertState(foreign);
  store.upsertState(state("off.com", 1, kNow + 60));
  store.upsertState(state("strikes.com", 4, std::nullopt));
  store.upsertState(state("watch.com", 1, kNow + 60));
  store.upsertState(state("almost.com", 1, indefiniteBlockEndDate - 1));
  store.upsertState(state("orphan.com", 1, kNow + 60));
  store.upsertState(state("orphan-strikes.com", 2, std::nullopt));

  synchronizeManualBlockStates(store, kNow);

  const auto manual = stateOf(store, "fresh.com");
  ASSERT_TRUE(manual);
  EXPECT_EQ(manual->ruleID, fresh.id);
  EXPECT_EQ(manual->strikeCount, 1);
  EXPECT_EQ(manual->blockedUntil, indefiniteBlockEndDate);
  EXPECT_FALSE(manual->lastAllowedAt);
  EXPECT_FALSE(manual->lastBlockedAt);
  EXPECT_EQ(manual->updatedAt, kNow);

  const auto fromCooldown = stateOf(store, "cooled.com");
  ASSERT_TRUE(fromCooldown);
  EXPECT_EQ(fromCooldown->strikeCount, 3);
  EXPECT_EQ(fromCooldown->blockedUntil, indefiniteBlockEndDate);
  EXPECT_FALSE(fromCooldown->lastBlockedAt);
  EXPECT_EQ(stateOf(store, "borrowed.com")->ruleID, borrowed.id);
  EXPECT_EQ(stateOf(store, "almost.com")->blockedUntil, indefiniteBlockEndDate);  // compared exactly

  EXPECT_FALSE(stateOf(store, "off.com"));
  EXPECT_EQ(stateOf(store, "strikes.com")->strikeCount, 4);
  EXPECT_FALSE(stateOf(store, "watch.com"));
  EXPECT_FALSE(stateOf(store, "orphan.com"));
  EXPECT_TRUE(stateOf(store, "orphan-strikes.com"));
}

// Counts writes and fails the chosen one.
class CountingStore final : public BlockingRuleStoring {
 public:
  explicit CountingStore(BlockingRuleStoring& inner) : m_inner(inner) {}
  std::vector<BlockRule> fetchRules(bool includeDisabled) override { return m_inner.fetchRules(includeDisabled); }
  std::vector<BlockState> fetchStates() override { return m_inner.fetchStates(); }
  void upsertRule(const BlockRule& r) override { m_inner.upsertRule(r); }
  void deleteRule(const BlockUuid& id, bool clear) override { m_inner.deleteRule(id, clear); }
  void deleteState(const BlockTarget& target) override {
    write();
    m_inner.deleteState(target);
  }
  void upsertState(const BlockState& s) override {
    write();
    m_inner.upsertState(s);
  }
  int writes = 0;
  int failAt = 0;

 private:
  void write() {
    if (++writes == failAt) throw std::runtime_error("disk full");
  }
  BlockingRuleStoring& m_inner;
};

TEST_F(ManualBlockStatesTest, ASecondRunWritesNothingAndAFailedWriteKeepsTheEarlierOnes) {
  store.upsertRule(rule("a.com"));
  store.upsertRule(rule("b.com"));
  CountingStore counting(store);
  counting.failAt = 2;
  EXPECT_THROW(synchronizeManualBlockStates(counting, kNow), std::runtime_error);
  EXPECT_EQ(store.fetchStates().size(), 1u);

  counting.failAt = 0;
  synchronizeManualBlockStates(counting, kNow);
  EXPECT_EQ(store.fetchStates().size(), 2u);
  counting.writes = 0;
  synchronizeManualBlockStates(counting, kNow + 10);
  EXPECT_EQ(counting.writes, 0);
}

}  // namespace
}  // namespace kelvra
