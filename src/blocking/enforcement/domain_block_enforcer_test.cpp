#include "blocking/enforcement/domain_block_enforcer.h"

#include <gtest/gtest.h>

#include "blocking/block_uuid.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

class DomainBlockEnforcerTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::shared_ptr<BlockRuleStore> store = std::make_shared<BlockRuleStore>(dir / "blocking-rules.db");
  FakeDomainBlockHelperClient helper;
  const double now = 1700000000;

  void block(const std::string& value, std::optional<BlockEnforcementMode> mode, bool enabled = true) {
    const auto target = BlockTarget::make(BlockTargetType::domain, value);
    if (mode) {
      BlockRule rule;
      rule.id = BlockUuid::random();
      rule.target = target;
      rule.enabled = enabled;
      rule.enforcementMode = *mode;
      rule.createdAt = rule.updatedAt = now - 10;
      store->upsertRule(rule);
    }
    BlockState state;
    state.target = target;
    state.blockedUntil = indefiniteBlockEndDate;
    state.updatedAt = now - 10;
    store->upsertState(state);
  }
  void observe(const std::string& value) {
    BlockAuditEvent event;
    event.id = BlockUuid::random();
    event.timestamp = now - 5;
    event.kind = BlockAuditEventKind::accessObserved;
    event.target = BlockTarget::make(BlockTargetType::domain, value);
    event.message = "seen";
    store->insertAuditEvent(event);
  }
  DomainBlockEnforcer enforcer() {
    return DomainBlockEnforcer(store, helper, [this] { return now + 1; });
  }
};

TEST_F(DomainBlockEnforcerTest, OnlyWholeSiteNetworkBlocksReachTheHelper) {
  block("whole.com", BlockEnforcementMode::domainNetwork);
  block("slash.com/", BlockEnforcementMode::domainNetwork);
  block("path.com/news", BlockEnforcementMode::domainNetwork);
  block("monitor.com", BlockEnforcementMode::monitorOnly);
  block("off.com", BlockEnforcementMode::domainNetwork, /*enabled=*/false);
  block("norule.com", std::nullopt);
  enforcer().reconcile(now);
  ASSERT_EQ(helper.appliedStates.size(), 1u);
  EXPECT_EQ(helper.appliedStates[0].domains,
            (std::vector<std::string>{"norule.com", "slash.com", "whole.com"}));
  EXPECT_EQ(helper.appliedStates[0].generatedAt, now + 1);
}

TEST_F(DomainBlockEnforcerTest, EmptyStateStillReachesTheHelperAndAuditIsNotRead) {
  observe("m.whole.com");
  const auto blocks = BlockPolicyEngine::activeBlocks({}, {}, now);
  EXPECT_TRUE(DomainBlockEnforcer::observedSubdomainHostnames(*store, blocks).empty());
  enforcer().reconcile(now);
  ASSERT_EQ(helper.appliedStates.size(), 1u);
  EXPECT_TRUE(helper.appliedStates[0].domains.empty());
}

TEST_F(DomainBlockEnforcerTest, ObservedSubdomainsJoinOnce) {
  block("whole.com", BlockEnforcementMode::domainNetwork);
  observe("whole.com");
  observe("media.whole.com");
  observe("media.whole.com/path");
  observe("notwhole.com");
  enforcer().reconcile(now);
  ASSERT_EQ(helper.appliedStates.size(), 1u);
  EXPECT_EQ(helper.appliedStates[0].additionalHostnames, std::vector<std::string>{"media.whole.com"});
}

TEST_F(DomainBlockEnforcerTest, HelperErrorsReachTheCaller) {
  block("whole.com", BlockEnforcementMode::domainNetwork);
  helper.installed = false;
  try {
    enforcer().reconcile(now);
    ADD_FAILURE();
  } catch (const DomainBlockHelperError& error) {
    EXPECT_EQ(error.errorDescription(),
              "The kelvra domain blocking helper is unavailable: Helper is not installed.");
  }
}

TEST_F(DomainBlockEnforcerTest, InvalidAdditionalNameIsSkipped) {
  block("whole.com", BlockEnforcementMode::domainNetwork);
  DomainBlockEnforcer enforcer(store, helper, [this] { return now; },
                               [](const std::vector<ActiveBlock>&) {
                                 return std::vector<std::string>{"bad name.whole.com", "ok.whole.com"};
                               });
  enforcer.reconcile(now);
  ASSERT_EQ(helper.appliedStates.size(), 1u);
  EXPECT_EQ(helper.appliedStates[0].additionalHostnames, std::vector<std::string>{"ok.whole.com"});
}

}  // namespace
}  // namespace kelvra
