#include "blocking/website_access_poller.h"

#include <gtest/gtest.h>

#include <map>

#include "base/log.h"
#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

class FakeHistory final : public WebsiteVisitReading {
 public:
  struct Call {
    std::string browser;
    double start;
    double end;
    int limit;
  };

  std::vector<std::string> availableBrowsers() const override { return browsers; }
  std::vector<WebsiteVisit> fetchVisits(const std::string& browser, double start, double end,
                                        int limit) override {
    calls.push_back({browser, start, end, limit});
    if (onFetch) onFetch();
    if (auto it = failures.find(browser); it != failures.end())
      throw std::runtime_error(it->second);
    std::vector<WebsiteVisit> out;
    for (const auto& visit : visits[browser]) {
      if (visit.visitTime >= start && visit.visitTime <= end) out.push_back(visit);
    }
    return out;
  }

  std::vector<std::string> browsers{"All", "Firefox", "Chrome"};
  std::map<std::string, std::vector<WebsiteVisit>> visits;
  std::map<std::string, std::string> failures;
  std::vector<Call> calls;
  std::function<void()> onFetch;
};

class FakeReconciler final : public WebsiteDomainBlockReconciling {
 public:
  void reconcile(double now) override {
    calls.push_back(now);
    if (fail) throw std::runtime_error("helper unavailable");
  }
  std::vector<double> calls;
  bool fail = false;
};

WebsiteVisit visit(std::string url, double at, std::string domain = "") {
  return WebsiteVisit{std::move(url), std::move(domain), at, std::nullopt};
}

class PollerTest : public ::testing::Test {
 protected:
  PollerTest() {
    WebsiteAccessDeduplicator::resetAllForTesting();
    addRule("example.com", BlockEnforcementMode::domainNetwork);
    WebsiteAccessPoller::Dependencies deps;
    deps.history = history;
    deps.highWaterStore = marks;
    deps.engine = std::make_shared<BlockPolicyEngine>(store);
    deps.preferences = preferences;
    deps.shouldPollDomainHistory = [this] {
      if (ruleCheckFails) throw std::runtime_error("rules unreadable");
      return store->hasEnabledDomainNetworkRules();
    };
    deps.domainReconcilerFactory = [this] { return reconciler; };
    deps.nextNetworkBlockEnd = [this](double now) { return WebsiteAccessPoller::nextNetworkBlockEnd(*store, now); };
    deps.clock = &clock;
    poller = std::make_unique<WebsiteAccessPoller>(std::move(deps));
    setLogSinkForTesting([this](LogLevel, const std::string& line) { logLines.push_back(line); });
  }
  ~PollerTest() override { setLogSinkForTesting({}); }

  BlockRule addRule(const std::string& value, BlockEnforcementMode mode) {
    BlockRule rule;
    rule.id = BlockUuid::random();
    rule.target = BlockTarget::make(BlockTargetType::domain, value);
    rule.enforcementMode = mode;
    store->upsertRule(rule);
    return rule;
  }

  std::size_t accessRows() {
    std::size_t count = 0;
    for (const auto& event : store->fetchAuditEvents(100000))
      count += event.kind == BlockAuditEventKind::accessObserved;
    return count;
  }

  testing::TempDir dir;
  std::shared_ptr<BlockRuleStore> store = std::make_shared<BlockRuleStore>(dir / "rules.db");
  std::shared_ptr<FakeHistory> history = std::make_shared<FakeHistory>();
  std::shared_ptr<InMemoryWebsiteAccessHighWaterStore> marks =
      std::make_shared<InMemoryWebsiteAccessHighWaterStore>();
  std::shared_ptr<InMemoryPreferencesStore> preferences =
      std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<FakeReconciler> reconciler = std::make_shared<FakeReconciler>();
  ManualClock clock{10000.0};
  bool ruleCheckFails = false;
  std::unique_ptr<WebsiteAccessPoller> poller;
  std::vector<std::string> logLines;
};

TEST_F(PollerTest, FirstPollLooksBackAndMarksTheNewestVisit) {
  history->visits["Firefox"] = {visit("https://example.com/a", 9800),
                                visit("https://example.com/old", 9600)};
  const auto decisions = poller->pollOnce("All");
  ASSERT_EQ(decisions.size(), 1u);
  EXPECT_EQ(decisions[0].kind, BlockPolicyDecisionKind::allowedAndStartedCooldown);
  EXPECT_EQ(history->calls.size(), 2u);  // "All" is skipped, both browsers read
  EXPECT_EQ(history->calls[0].browser, "Firefox");
  EXPECT_EQ(history->calls[0].start, 9700);
  EXPECT_EQ(history->calls[0].end, 10000);
  EXPECT_EQ(history->calls[0].limit, 250);
  EXPECT_EQ(marks->highWater("Firefox"), 9800);
  EXPECT_EQ(marks->highWater("Chrome"), std::nullopt);  // nothing seen, no mark
  EXPECT_EQ(reconciler->calls, std::vector<double>{10000});

  clock.setSecondsSince1970(10015);
  history->calls.clear();
  poller->pollOnce("All");
  EXPECT_EQ(history->calls[0].start, 9800);  // from the mark
  EXPECT_EQ(history->calls[1].start, 9715);  // Chrome looks back from its own time again
}

TEST_F(PollerTest, MarkBoundariesOrderAndKeys) {
  marks->setHighWater(9900, "Firefox");
  history->browsers = {"Firefox", "Chrome"};
  history->visits["Firefox"] = {
      visit("https://b.example.com/", 9950), visit("https://a.example.com/", 9950),
      visit("https://example.com/at-mark", 9900), visit("https://example.com/x", 9900.001)};
  // The same address at the same millisecond in another browser counts once per poll.
  history->visits["Chrome"] = {visit("https://a.example.com/", 9950)};
  const auto decisions = poller->pollOnce("All");
  // at-mark skipped; 9900.001 evaluated; a before b; Chrome's duplicate dropped.
  EXPECT_EQ(accessRows(), 3u);
  std::vector<std::string> targets;
  for (const auto& event : store->fetchAuditEvents(1000)) {
    if (event.kind == BlockAuditEventKind::accessObserved) targets.push_back(event.target->value);
  }
  std::sort(targets.begin(), targets.end());
  EXPECT_EQ(targets, (std::vector<std::string>{"a.example.com", "b.example.com", "example.com/x"}));
  EXPECT_EQ(marks->highWater("Firefox"), 9950);
  ASSERT_EQ(decisions.size(), 3u);
  EXPECT_EQ(decisions[0].kind,
            BlockPolicyDecisionKind::allowedAndStartedCooldown);  // example.com/x first in time
  EXPECT_EQ(decisions[1].kind, BlockPolicyDecisionKind::deniedActiveBlock);
}

TEST_F(PollerTest, DeduplicatesWithinTenSecondsOfVisitTime) {
  history->browsers = {"Firefox"};
  history->visits["Firefox"] = {visit("https://example.com/page", 9800),
                                visit("https://EXAMPLE.com/page", 9810),
                                visit("https://example.com/page", 9820.5)};
  poller->pollOnce("Firefox");
  EXPECT_EQ(accessRows(), 2u);
  EXPECT_EQ(marks->highWater("Firefox"), 9820.5);
}

TEST_F(PollerTest, EmptyUrlUsesDomainAndUnusableAddressStillAdvancesMark) {
  history->browsers = {"Firefox"};
  history->visits["Firefox"] = {visit("", 9800, "Example.com"), visit("localhost:3000/x", 9900)};
  const auto decisions = poller->pollOnce("Firefox");
  ASSERT_EQ(decisions.size(), 1u);
  EXPECT_EQ(decisions[0].rule->target.value, "example.com");
  EXPECT_EQ(marks->highWater("Firefox"), 9900);
}

TEST_F(PollerTest, GatesAndRuleCheck) {
  history->visits["Firefox"] = {visit("https://example.com/", 9800)};
  preferences->setBool("websiteAccessBlockingEventsEnabled", false);
  EXPECT_TRUE(poller->pollOnce("All").empty());
  EXPECT_TRUE(history->calls.empty());
  preferences->setString("websiteAccessBlockingEventsEnabled", "no");  // not a Boolean: on
  ruleCheckFails = true;
  EXPECT_EQ(poller->pollOnce("All").size(), 1u);
  EXPECT_EQ(logLines.front(),
            "[WebsiteAccessEventSource] Failed to inspect domain blocking rules: rules unreadable");

  testing::TempDir other;
  auto emptyStore = std::make_shared<BlockRuleStore>(other / "rules.db");
  ruleCheckFails = false;
  store = emptyStore;  // no domainNetwork rule: no reads at all
  history->calls.clear();
  EXPECT_TRUE(poller->pollOnce("All").empty());
  EXPECT_TRUE(history->calls.empty());
}

TEST_F(PollerTest, ReadFailureIsLoggedVerbatimAndOtherBrowsersRun) {
  marks->setHighWater(9000, "Firefox");
  history->failures["Firefox"] = "cannot read https://example.com/%n%s%x";
  history->visits["Chrome"] = {visit("https://example.com/", 9800)};
  const auto decisions = poller->pollOnce("All");
  EXPECT_EQ(decisions.size(), 1u);
  EXPECT_EQ(marks->highWater("Firefox"), 9000);
  ASSERT_FALSE(logLines.empty());
  EXPECT_EQ(logLines.front(),
            "[WebsiteAccessEventSource] Failed to read Firefox history: cannot read "
            "https://example.com/%n%s%x");
}

TEST_F(PollerTest, ReconcileOnlyForWholeSiteNetworkRules) {
  addRule("news.example.org/world", BlockEnforcementMode::domainNetwork);
  addRule("monitor.example.net", BlockEnforcementMode::monitorOnly);
  history->browsers = {"Firefox"};
  history->visits["Firefox"] = {visit("https://news.example.org/world/x", 9800),
                                visit("https://monitor.example.net/", 9801),
                                visit("https://unruled.org/", 9802)};
  EXPECT_EQ(poller->pollOnce("Firefox").size(), 3u);
  EXPECT_TRUE(reconciler->calls.empty());

  history->visits["Firefox"].push_back(visit("https://www.example.com/", 9900));
  reconciler->fail = true;
  EXPECT_EQ(poller->pollOnce("Firefox").size(), 1u);
  EXPECT_EQ(reconciler->calls.size(), 1u);
  EXPECT_EQ(logLines.back(),
            "[WebsiteAccessEventSource] Failed to reconcile domain blocks: helper unavailable");
}

TEST_F(PollerTest, AnEndedCooldownLeavesTheHostsFileAtTheNextPoll) {
  history->browsers = {"Firefox"};
  history->visits["Firefox"] = {visit("https://example.com/", 9990)};  // a 60 s cooldown to 10050
  poller->pollOnce("Firefox");
  EXPECT_EQ(reconciler->calls, std::vector<double>{10000});

  clock.setSecondsSince1970(10015);  // still cooling down, nothing new
  poller->pollOnce("Firefox");
  EXPECT_EQ(reconciler->calls.size(), 1u);

  clock.setSecondsSince1970(10060);  // over: the hosts file must let the site through again
  poller->pollOnce("Firefox");
  EXPECT_EQ(reconciler->calls, (std::vector<double>{10000, 10060}));
  clock.setSecondsSince1970(10075);
  poller->pollOnce("Firefox");
  EXPECT_EQ(reconciler->calls.size(), 2u);

  // On/off blocks have no end to wait for.
  EXPECT_EQ(WebsiteAccessPoller::nextNetworkBlockEnd(*store, 10075), std::nullopt);
  BlockState onOff;
  onOff.target = BlockTarget::make(BlockTargetType::domain, "example.com");
  onOff.blockedUntil = indefiniteBlockEndDate;
  store->upsertState(onOff);
  EXPECT_EQ(WebsiteAccessPoller::nextNetworkBlockEnd(*store, 10075), std::nullopt);
}

TEST_F(PollerTest, NoBrowsersAndOverlappingPolls) {
  history->browsers = {};
  EXPECT_TRUE(poller->pollOnce("All").empty());
  EXPECT_TRUE(history->calls.empty());

  history->browsers = {"Firefox"};
  std::vector<BlockPolicyDecision> nested{BlockPolicyDecision{}};
  history->onFetch = [&] {
    history->onFetch = nullptr;
    nested = poller->pollOnce("Firefox");
  };
  poller->pollOnce("Firefox");
  EXPECT_TRUE(nested.empty());
  EXPECT_FALSE(poller->isPolling());
}

TEST(WebsiteAccessResolver, VisitKeyAndEvent) {
  EXPECT_EQ(WebsiteAccessEventResolver::visitKey(visit("https://WWW.Example.com/A?q=1", 1.0005)),
            "example.com/a|1001|https://www.example.com/a?q=1");
  EXPECT_EQ(WebsiteAccessEventResolver::visitKey(visit("localhost/x", -1.0005, "LocalHost")),
            "localhost|-1001|localhost/x");
  EXPECT_EQ(WebsiteAccessEventResolver::visitKey(visit("", 1e300, "a.com"))
                .find("a.com|9223372036854775807|"),
            0u);

  WebsiteVisit withDuration = visit("https://a.b.example.com/x", 5);
  withDuration.durationSeconds = 12;
  const auto events = WebsiteAccessEventResolver::events(withDuration);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].target.value, "a.b.example.com/x");
  EXPECT_EQ(events[0].relatedTargets.size(), 5u);
  EXPECT_EQ(events[0].observedDurationSeconds, 12);
  EXPECT_TRUE(WebsiteAccessEventResolver::events(visit("not a url", 1)).empty());
}

TEST(WebsiteAccessDeduplicatorTest, WindowSharingAndCap) {
  WebsiteAccessDeduplicator::resetAllForTesting();
  WebsiteAccessDeduplicator dedup;
  EXPECT_TRUE(dedup.shouldProcess("Example.com", " https://example.com ", 100));
  EXPECT_FALSE(
      WebsiteAccessDeduplicator{}.shouldProcess("example.com", "HTTPS://example.com", 110));
  EXPECT_TRUE(dedup.shouldProcess("example.com", "https://example.com", 110.5));

  WebsiteAccessDeduplicator small{"small", 1e9, 3};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(small.shouldProcess("t", std::to_string(i), i));
  EXPECT_TRUE(small.shouldProcess("t", "0", 10));  // the oldest entry was dropped
  EXPECT_FALSE(small.shouldProcess("t", "3", 10));
}

TEST(WebsiteAccessHighWater, PreferencesKeysAndNonPositiveValues) {
  auto preferences = std::make_shared<InMemoryPreferencesStore>();
  PreferencesWebsiteAccessHighWaterStore marks(preferences);
  EXPECT_EQ(marks.highWater("Safari"), std::nullopt);
  marks.setHighWater(1234.5, "Safari");
  EXPECT_EQ(preferences->doubleValue("websiteAccessHighWater.Safari"), 1234.5);
  EXPECT_EQ(marks.highWater("Safari"), 1234.5);
  preferences->setDouble("websiteAccessHighWater.Chrome", 0);
  EXPECT_EQ(marks.highWater("Chrome"), std::nullopt);
  preferences->setInt("websiteAccessHighWater.Edge", 77);
  EXPECT_EQ(marks.highWater("Edge"), 77);
}

}  // namespace
}  // namespace kelvra
