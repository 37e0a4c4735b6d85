#include "blocking/website_access_event_source.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "blocking/app_blocking_event_processor.h"
#include "tests/support/event_waits.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using kelvra::testing::waitUntil;

class CountingHistory final : public WebsiteVisitReading {
 public:
  std::vector<std::string> availableBrowsers() const override { return {"All", "Firefox"}; }
  std::vector<WebsiteVisit> fetchVisits(const std::string&, double, double, int) override {
    ++reads;
    while (hold.load()) QThread::msleep(2);
    return {WebsiteVisit{"https://example.com/", "", 9900, std::nullopt}};
  }
  std::atomic<int> reads{0};
  std::atomic<bool> hold{false};
};

class SourceTest : public ::testing::Test {
 protected:
  SourceTest() {
    WebsiteAccessDeduplicator::resetAllForTesting();
    rule.id = BlockUuid::random();
    rule.target = BlockTarget::make(BlockTargetType::domain, "example.com");
    rule.enforcementMode = BlockEnforcementMode::domainNetwork;
    store->upsertRule(rule);
    WebsiteAccessPoller::Dependencies deps;
    deps.history = history;
    deps.highWaterStore = std::make_shared<PreferencesWebsiteAccessHighWaterStore>(preferences);
    deps.engine = std::make_shared<BlockPolicyEngine>(store);
    deps.preferences = preferences;
    deps.shouldPollDomainHistory = [this] { return store->hasEnabledDomainNetworkRules(); };
    deps.clock = &clock;
    poller = std::make_shared<WebsiteAccessPoller>(std::move(deps));
  }

  testing::TempDir dir;
  std::shared_ptr<BlockRuleStore> store = std::make_shared<BlockRuleStore>(dir / "rules.db");
  std::shared_ptr<CountingHistory> history = std::make_shared<CountingHistory>();
  std::shared_ptr<InMemoryPreferencesStore> preferences =
      std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<SerialQueue> queue =
      std::make_shared<SerialQueue>(QStringLiteral("kelvra.blocking-test"));
  ManualClock clock{10000.0};
  BlockRule rule;
  std::shared_ptr<WebsiteAccessPoller> poller;
};

TEST_F(SourceTest, StartPollsAtOnceAndStoresTheMark) {
  WebsiteAccessEventSource source(poller, queue);
  source.start();
  EXPECT_TRUE(source.isStarted());
  ASSERT_TRUE(waitUntil([&] { return history->reads.load() == 1; }));
  queue->waitForIdle(5000);
  EXPECT_TRUE(source.isTicking());
  EXPECT_EQ(preferences->doubleValue("websiteAccessHighWater.Firefox"), 9900);
  source.start();  // already started: no second timer, no extra poll
  source.stop();
  EXPECT_FALSE(source.isStarted());
  EXPECT_FALSE(source.isTicking());
  queue->waitForIdle(5000);
  EXPECT_EQ(history->reads.load(), 1);
}

TEST_F(SourceTest, TicksDuringAPollAreDroppedNotQueued) {
  WebsiteAccessEventSource source(poller, queue, nullptr, 10);
  history->hold = true;
  source.start();
  ASSERT_TRUE(waitUntil([&] { return history->reads.load() == 1; }));
  // Many ticks pass while the first read is held.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  history->hold = false;
  queue->waitForIdle(5000);
  EXPECT_EQ(history->reads.load(), 1);
  ASSERT_TRUE(waitUntil([&] { return history->reads.load() >= 2; }));  // polling goes on afterwards
  source.stop();
  queue->waitForIdle(5000);
}

TEST_F(SourceTest, PollsOnlyWhileAnEnabledNetworkRuleExists) {
  rule.enabled = false;
  store->upsertRule(rule);
  WebsiteAccessEventSource source(poller, queue, nullptr, 10);
  source.start();
  queue->waitForIdle(5000);
  QCoreApplication::processEvents();
  EXPECT_TRUE(source.isStarted());
  EXPECT_FALSE(source.isTicking());

  // Switched on elsewhere in the process: polling starts at once.
  rule.enabled = true;
  store->upsertRule(rule);
  ASSERT_TRUE(waitUntil([&] { return source.isTicking() && history->reads.load() >= 1; }));

  store->deleteRule(rule.id, true);
  ASSERT_TRUE(waitUntil([&] { return !source.isTicking(); }));
  queue->waitForIdle(5000);
  const int reads = history->reads.load();
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(history->reads.load(), reads);
  source.stop();
}

TEST_F(SourceTest, PreferenceOffCreatesNoTimerAndSwitchedOffLaterStopsTheSource) {
  preferences->setBool(kWebsiteAccessBlockingEventsEnabledKey, false);
  {
    WebsiteAccessEventSource source(poller, queue);
    source.start();
    EXPECT_FALSE(source.isStarted());
    queue->waitForIdle(5000);
    EXPECT_EQ(history->reads.load(), 0);
  }
  preferences->setBool(kWebsiteAccessBlockingEventsEnabledKey, true);
  WebsiteAccessEventSource source(poller, queue, nullptr, 10);
  source.start();
  ASSERT_TRUE(waitUntil([&] { return history->reads.load() >= 1; }));
  preferences->setBool(kWebsiteAccessBlockingEventsEnabledKey, false);
  ASSERT_TRUE(waitUntil([&] { return !source.isStarted(); }));
  EXPECT_FALSE(source.isTicking());
  // Switching it on again waits for the next start.
  preferences->setBool(kWebsiteAccessBlockingEventsEnabledKey, true);
  store->upsertRule(rule);
  queue->waitForIdle(5000);
  QCoreApplication::processEvents();
  EXPECT_FALSE(source.isTicking());
}

TEST_F(SourceTest, StartAndStopFromAnotherThread) {
  WebsiteAccessEventSource source(poller, queue);
  std::thread([&] { source.start(); }).join();
  ASSERT_TRUE(waitUntil([&] { return source.isTicking(); }));
  std::thread([&] { source.stop(); }).join();
  ASSERT_TRUE(waitUntil([&] { return !source.isStarted(); }));
  queue->waitForIdle(5000);
}

}  // namespace
}  // namespace kelvra
