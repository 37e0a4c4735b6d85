#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "blocking/block_policy_engine.h"
#include "blocking/block_rule_store.h"
#include "blocking/enforcement/browser_url_controlling.h"

namespace kelvra {

struct BrowserPathBlockEnforcementResult {
  BrowserPathBlockContext context;
  BlockTarget matchedTarget;
  ActiveBlock activeBlock;
  std::string currentURL;
  double redirectedAt = 0;
  bool didRedirect = false;
  std::optional<std::string> errorDescription;
  friend bool operator==(const BrowserPathBlockEnforcementResult&,
                         const BrowserPathBlockEnforcementResult&) = default;
};

// Enforces website blocks that carry a path (a section of a site, which the
// hosts file cannot express) in the front browser tab: when the tab's address
// falls under an active path block, the tab is sent to a local page saying so
// and one audit event is written. One pass per call; callers run it off the
// main thread (it reads blocking-rules.db and may wait for a browser). The
// redirect table has its own lock; everything else is per call.
class BrowserPathBlockEnforcer {
 public:
  using ShortTimeFormatter = std::function<std::string(double secondsSince1970)>;

  static constexpr double kThrottleInterval = 3.0;

  BrowserPathBlockEnforcer(std::shared_ptr<const BlockRuleStore> store,
                           std::shared_ptr<BrowserURLControlling> controller, const Clock& clock,
                           double throttleInterval = kThrottleInterval,
                           ShortTimeFormatter shortTime = {});

  // One pass. Nothing when no path block is active, no scriptable browser is
  // in front, the tab shows nothing blocked, or the pass failed (logged as
  // one line).
  std::optional<BrowserPathBlockEnforcementResult> evaluateFrontmostBrowser();

  // Whether the controller can script the tabs of at least one browser;
  // without that no pass can ever act. Asks no browser and no database.
  bool canScriptAnyBrowser() const;
  // The path blocks in force now, earliest end first. Throws what the store
  // throws.
  std::vector<ActiveBlock> activePathBlocks() const;

  // The active blocks this enforcer acts on, in the given order: website
  // targets with a real path whose rule is absent, or enabled in
  // domainNetwork mode.
  static bool isPathBlock(const ActiveBlock& block);
  static std::vector<ActiveBlock> pathBlocks(const std::vector<ActiveBlock>& activeBlocks);
  // The first path block that covers an http(s) address; nothing for any
  // other scheme or an address without a usable host.
  static std::optional<ActiveBlock> matchingPathBlock(const std::string& address,
                                                      const std::vector<ActiveBlock>& pathBlocks);
  // False while the key's last redirect attempt is younger than the
  // throttle interval.
  bool shouldRedirect(const std::string& key, double now) const;
  // The data: address of the page that replaces a blocked tab.
  std::string blockedPageURL(const std::string& target, double blockedUntil) const;
  void recordAudit(const BrowserPathBlockEnforcementResult& result) const;

  // The page text before percent-encoding, and the encoding itself
  // (nothing when the text is not valid UTF-8).
  static std::string blockedPageHTML(const std::string& target, const std::string& message);
  static std::optional<std::string> percentEncoded(std::string_view text);
  static std::string htmlEscaped(std::string_view text);
  // The time of day in the current locale's short style, for the page.
  static std::string defaultShortTime(double secondsSince1970);

  static constexpr const char* kLogComponent = "BrowserPathBlockEnforcer";

 private:
  void noteRedirect(const std::string& key, double now);

  std::shared_ptr<const BlockRuleStore> m_store;
  BlockPolicyEngine m_engine;
  std::shared_ptr<BrowserURLControlling> m_controller;
  const Clock& m_clock;
  double m_throttleInterval;
  ShortTimeFormatter m_shortTime;
  mutable std::mutex m_lock;
  std::map<std::string, double> m_lastRedirectByKey;
};

}  // namespace kelvra
