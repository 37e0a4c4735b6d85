#include "blocking/app_blocking_event_dispatcher.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() {
    BlockRule rule;
    rule.id = BlockUuid::random();
    rule.target = BlockTarget::make(BlockTargetType::category, "Games");
    store->upsertRule(rule);
  }

  AppBlockingEventDispatcher makeDispatcher() {
    AppBlockingEventDispatcher::Dependencies deps;
    deps.preferences = preferences;
    deps.resolverFactory = [this] {
      ++resolversMade;
      return makeAppBlockingEventResolver(
          *preferences, [](const std::string&) { return std::optional<std::string>("Games"); },
          nullptr, {"io.kelvra.kelvra"});
    };
    deps.engineFactory = [this] { return std::make_shared<BlockPolicyEngine>(store); };
    deps.queue = queue;
    return AppBlockingEventDispatcher(std::move(deps));
  }

  std::size_t auditRows() {
    queue->waitForIdle(10000);
    return store->fetchAuditEvents(1000).size();
  }

  testing::TempDir dir;
  std::shared_ptr<BlockRuleStore> store = std::make_shared<BlockRuleStore>(dir / "rules.db");
  std::shared_ptr<InMemoryPreferencesStore> preferences =
      std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<SerialQueue> queue =
      std::make_shared<SerialQueue>(QStringLiteral("kelvra.blocking-test"));
  int resolversMade = 0;
};

TEST_F(DispatcherTest, MinimumLengthAndPreferenceGate) {
  auto dispatcher = makeDispatcher();
  dispatcher.dispatch("Solitaire", 0, 1.99);
  dispatcher.dispatch("Solitaire", 0, std::nan(""));
  EXPECT_EQ(auditRows(), 0u);
  EXPECT_EQ(resolversMade, 0);

  dispatcher.dispatch("Solitaire", 0, 2.0);
  EXPECT_EQ(auditRows(), 3u);  // observed, matched, started
  const auto state = store->fetchState(BlockTarget::make(BlockTargetType::category, "games"));
  ASSERT_TRUE(state);
  EXPECT_EQ(state->lastAllowedAt, 2.0);  // the session's end

  preferences->setString(kAppBlockingEventsEnabledKey, "off");  // not a Boolean: still on
  dispatcher.dispatch("Solitaire", 100, 5);
  EXPECT_EQ(auditRows(), 7u);  // the expired block is cleared first
  preferences->setBool(kAppBlockingEventsEnabledKey, false);
  EXPECT_FALSE(dispatcher.isBlockingEventsEnabled());
  dispatcher.dispatch("Solitaire", 1000, 5);
  EXPECT_EQ(auditRows(), 7u);
}

TEST_F(DispatcherTest, OwnApplicationOnlyWhenSelfBlockingAllowed) {
  auto dispatcher = makeDispatcher();
  dispatcher.dispatch("IO.Kelvra.Kelvra", 0, 10);
  EXPECT_EQ(auditRows(), 0u);
  preferences->setBool(kAppBlockingAllowSelfBlockingKey, true);
  dispatcher.dispatch("IO.Kelvra.Kelvra", 0, 10);
  EXPECT_EQ(auditRows(), 3u);
}

TEST_F(DispatcherTest, ConcurrentSessionsFromManyThreadsKeepEveryStrike) {
  auto dispatcher = makeDispatcher();
  // Sessions far apart in time: each starts the next cooldown once the last
  // one has ended, so every one of them must add a strike.
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      dispatcher.dispatch(AppBlockingSession{"Solitaire", i * 100000.0, 10, "Games"});
    });
    threads.back().join();  // tracker order: one after another, from other threads
  }
  queue->waitForIdle(10000);
  EXPECT_EQ(store->fetchState(BlockTarget::make(BlockTargetType::category, "games"))->strikeCount,
            4);
}

}  // namespace
}  // namespace kelvra
