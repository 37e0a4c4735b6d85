#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/clock.h"
#include "base/preferences.h"
#include "blocking/block_policy_engine.h"
#include "blocking/block_rule_store.h"

namespace kelvra {

// One visit read from a browser's history: what the website source needs.
struct WebsiteVisit {
  std::string url;
  std::string domain;
  double visitTime = 0;  // seconds since 1970
  std::optional<double> durationSeconds;

  // The url, or the domain when the url is empty.
  const std::string& address() const { return url.empty() ? domain : url; }
};

// The narrow view of browser history the website source polls. Browsers are
// named by their raw value ("Safari", "Firefox", ...; "All" for every one);
// the browsing-history service is adapted to it.
class WebsiteVisitReading {
 public:
  virtual ~WebsiteVisitReading() = default;
  // The browsers whose history can be read, in the service's order; may hold "All".
  virtual std::vector<std::string> availableBrowsers() const = 0;
  // Visits of one browser in [start, end], at most `limit`. Throws with a
  // description the user can read.
  virtual std::vector<WebsiteVisit> fetchVisits(const std::string& browser, double start,
                                                double end, int limit) = 0;
};

inline constexpr const char* kAllBrowsers = "All";

// Per browser, the time of the newest visit already handled.
class WebsiteAccessHighWaterStoring {
 public:
  virtual ~WebsiteAccessHighWaterStoring() = default;
  virtual std::optional<double> highWater(const std::string& browser) const = 0;
  virtual void setHighWater(double date, const std::string& browser) = 0;
};

// Marks in the preferences under keyPrefix + "." + browser, as doubles;
// 0 or less (or absent) is no mark.
class PreferencesWebsiteAccessHighWaterStore final : public WebsiteAccessHighWaterStoring {
 public:
  PreferencesWebsiteAccessHighWaterStore(std::shared_ptr<PreferencesStore> preferences,
                                         std::string keyPrefix = "websiteAccessHighWater");
  std::optional<double> highWater(const std::string& browser) const override;
  void setHighWater(double date, const std::string& browser) override;

 private:
  std::shared_ptr<PreferencesStore> m_preferences;
  std::string m_keyPrefix;
};

class InMemoryWebsiteAccessHighWaterStore final : public WebsiteAccessHighWaterStoring {
 public:
  std::optional<double> highWater(const std::string& browser) const override;
  void setHighWater(double date, const std::string& browser) override;

 private:
  mutable std::mutex m_mutex;
  std::unordered_map<std::string, double> m_values;
};

// Drops a repeat of the same target and address within `windowSeconds` of
// visit time. Entries live in one process-wide table per deduplicator id, so
// copies with the same id share them.
struct WebsiteAccessDeduplicator {
  std::string id = "00000000-0000-0000-0000-000000000001";
  double windowSeconds = 10.0;
  std::size_t maximumEntries = 1000;

  bool shouldProcess(const std::string& targetValue, const std::string& address, double date) const;
  static void resetAllForTesting();
};

struct WebsiteAccessEventResolver {
  // At most one event: the visited address's most specific target, the other
  // candidates as related targets.
  static std::vector<BlockAccessEvent> events(const WebsiteVisit& visit);
  // Identifies a visit within one poll: target|milliseconds|url.
  static std::string visitKey(const WebsiteVisit& visit);
};

// Brings the system's network-level website blocks up to date.
class WebsiteDomainBlockReconciling {
 public:
  virtual ~WebsiteDomainBlockReconciling() = default;
  virtual void reconcile(double now) = 0;  // may throw
};

// One poll of browser history into policy decisions, synchronous. The Qt
// source runs it on the blocking queue every 15 s.
class WebsiteAccessPoller {
 public:
  struct Dependencies {
    std::shared_ptr<WebsiteVisitReading> history;
    std::shared_ptr<WebsiteAccessHighWaterStoring> highWaterStore;
    std::shared_ptr<const BlockPolicyEngine> engine;
    std::shared_ptr<PreferencesStore> preferences;
    // Whether an enabled whole-site rule in domainNetwork mode exists; may throw.
    std::function<bool()> shouldPollDomainHistory;
    // Optional; gives no reconciler when the enforcement is not available.
    std::function<std::shared_ptr<WebsiteDomainBlockReconciling>()> domainReconcilerFactory;
    // Optional: the earliest end after `now` of a cooldown on a whole-site
    // network block (none when no such block runs); may throw. A poll that
    // finds the end it saw last time passed reconciles too, so an ended
    // cooldown leaves the hosts file within one poll.
    std::function<std::optional<double>(double now)> nextNetworkBlockEnd;
    const Clock* clock = &Clock::system();
    WebsiteAccessDeduplicator deduplicator;
    double lookbackInterval = 300;
    int fetchLimit = 250;
  };

  explicit WebsiteAccessPoller(Dependencies dependencies);

  bool isBlockingEventsEnabled() const;
  // Whether a poll could evaluate anything now: the preference is on and
  // `shouldPollDomainHistory` says yes. A failed rule check counts as yes
  // (logged), as it does in a poll. Runs under the poll's scope unless a
  // scope is in force.
  bool hasWorkToDo() const;
  // The decisions of the evaluations made, in order.
  std::vector<BlockPolicyDecision> pollOnce(const std::string& browser);
  // pollOnce under the background scope "website-access-poll" unless a scope
  // is already in force.
  std::vector<BlockPolicyDecision> pollWithScope(const std::string& browser);
  bool isPolling() const { return m_isPolling.load(); }

  // The earliest end after `now` of a cooldown on a whole-site block the
  // hosts file carries (no rule, or an enabled domainNetwork rule); none
  // while only on/off blocks or none run. Throws the store's error.
  static std::optional<double> nextNetworkBlockEnd(const BlockRuleStore& store, double now);

 private:
  void processVisits(std::vector<WebsiteVisit> visits, const std::string& browser,
                     std::optional<double> mark, std::unordered_set<std::string>& seenKeys,
                     std::vector<BlockPolicyDecision>& decisions);
  void reconcileIfNeeded(const std::vector<BlockPolicyDecision>& decisions, double now);

  Dependencies m_deps;
  std::atomic<bool> m_isPolling{false};
  std::optional<double> m_nextNetworkBlockEnd;  // read and written by the poll in progress only
};

}  // namespace kelvra
