#include "blocking/enforcement/app_block_policy_cache.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "blocking/block_uuid.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

TEST(AppBlockPolicyCache, FollowsTheStoreOffTheCallingThread) {
  testing::TempDir dir;
  auto store = std::make_shared<BlockRuleStore>(dir / "rules.db");
  auto queue = std::make_shared<SerialQueue>(QStringLiteral("kelvra.test-app-block-policy"));
  BlockRule rule;
  rule.id = BlockUuid::random();
  rule.target = BlockTarget::make(BlockTargetType::app, "org.example.Game");
  rule.enforcementMode = BlockEnforcementMode::appFocus;
  store->upsertRule(rule);

  AppBlockPolicyCache cache(store, queue);
  int loaded = 0;
  QObject::connect(&cache, &AppBlockPolicyCache::loaded, [&] { ++loaded; });
  EXPECT_FALSE(cache.hasLoaded());
  EXPECT_TRUE(cache.snapshot().rules.empty());  // nothing is blocked before the first read
  cache.start();
  ASSERT_TRUE(queue->waitForIdle(5000));
  QCoreApplication::processEvents();
  EXPECT_EQ(loaded, 1);
  ASSERT_EQ(cache.snapshot().rules.size(), 1u);
  EXPECT_TRUE(cache.snapshot().states.empty());

  BlockState state;
  state.target = rule.target;
  state.blockedUntil = indefiniteBlockEndDate;
  store->upsertState(state);  // a change through any store of the process
  ASSERT_TRUE(queue->waitForIdle(5000));
  ASSERT_EQ(cache.snapshot().states.size(), 1u);

  BlockAuditEvent event;
  event.id = BlockUuid::random();
  event.kind = BlockAuditEventKind::blockDenied;
  event.message = "App block enforcement applied";
  cache.writeAudit(event);
  ASSERT_TRUE(queue->waitForIdle(5000));
  EXPECT_EQ(store->fetchAuditEvents(10).size(), 1u);

  cache.stop();
  store->deleteState(BlockTargetType::app, rule.target.value);
  ASSERT_TRUE(queue->waitForIdle(5000));
  EXPECT_EQ(cache.snapshot().states.size(), 1u);  // stopped: no longer follows
  QCoreApplication::processEvents();
  EXPECT_EQ(loaded, 1);
}

}  // namespace
}  // namespace kelvra
