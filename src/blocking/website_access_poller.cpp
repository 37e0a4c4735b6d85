#include "blocking/website_access_poller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/data_access.h"
#include "base/log.h"
#include "blocking/app_blocking_event_processor.h"
#include "blocking/block_target_rules.h"
#include "blocking/internal/text.h"

namespace kelvra {
namespace {

constexpr std::string_view kComponent = "WebsiteAccessEventSource";

struct DeduplicatorTable {
  std::mutex mutex;
  std::unordered_map<std::string, std::unordered_map<std::string, double>> entries;
};

DeduplicatorTable& deduplicatorTable() {
  static DeduplicatorTable table;
  return table;
}

// Whole milliseconds, halves away from zero, kept inside the 64-bit range.
std::int64_t wholeMilliseconds(double seconds) {
  const double ms = std::round(seconds * 1000.0);
  if (std::isnan(ms)) return 0;
  if (ms >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (ms <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(ms);
}

// A decision for an enabled whole-site rule enforced on the network level
// that started or hit a block: the hosts block must follow at once.
bool needsReconcile(const BlockPolicyDecision& decision) {
  if (decision.kind == BlockPolicyDecisionKind::ignored || !decision.rule) return false;
  const auto& rule = *decision.rule;
  return rule.enabled && rule.target.type == BlockTargetType::domain &&
         !websitePath(rule.target.value).has_value() &&
         rule.enforcementMode == BlockEnforcementMode::domainNetwork;
}

}  // namespace

PreferencesWebsiteAccessHighWaterStore::PreferencesWebsiteAccessHighWaterStore(
    std::shared_ptr<PreferencesStore> preferences, std::string keyPrefix)
    : m_preferences(std::move(preferences)), m_keyPrefix(std::move(keyPrefix)) {}

std::optional<double> PreferencesWebsiteAccessHighWaterStore::highWater(
    const std::string& browser) const {
  const auto value = m_preferences->doubleValue(m_keyPrefix + "." + browser).value_or(0);
  if (value > 0) return value;
  return std::nullopt;
}

void PreferencesWebsiteAccessHighWaterStore::setHighWater(double date, const std::string& browser) {
  m_preferences->setDouble(m_keyPrefix + "." + browser, date);
}

std::optional<double> InMemoryWebsiteAccessHighWaterStore::highWater(
    const std::string& browser) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_values.find(browser);
  if (it == m_values.end()) return std::nullopt;
  return it->second;
}

void InMemoryWebsiteAccessHighWaterStore::setHighWater(double date, const std::string& browser) {
  std::lock_guard lock(m_mutex);
  m_values[browser] = date;
}

bool WebsiteAccessDeduplicator::shouldProcess(const std::string& targetValue,
                                              const std::string& address, double date) const {
  const std::string key = internal::lowercased(targetValue) + "|" +
                          internal::lowercased(internal::trimWhiteSpace(address));
  auto& table = deduplicatorTable();
  std::lock_guard lock(table.mutex);
  auto& entries = table.entries[id];
  for (auto it = entries.begin(); it != entries.end();) {
    if (std::fabs(it->second - date) <= windowSeconds) {
      ++it;
    } else {
      it = entries.erase(it);
    }
  }
  if (entries.count(key)) return false;
  entries[key] = date;
  if (entries.size() > maximumEntries) {
    std::vector<std::pair<double, std::string>> byDate;
    byDate.reserve(entries.size());
    for (const auto& [entryKey, entryDate] : entries) byDate.emplace_back(entryDate, entryKey);
    std::sort(byDate.begin(), byDate.end());
    const auto surplus = entries.size() - maximumEntries;
    for (std::size_t i = 0; i < surplus; ++i) entries.erase(byDate[i].second);
  }
  return true;
}

void WebsiteAccessDeduplicator::resetAllForTesting() {
  auto& table = deduplicatorTable();
  std::lock_guard lock(table.mutex);
  table.entries.clear();
}

std::vector<BlockAccessEvent> WebsiteAccessEventResolver::events(const WebsiteVisit& visit) {
  std::vector<BlockTarget> candidates;
  try {
    candidates = websiteTargetCandidates(visit.address());
  } catch (const BlockRuleValidationError&) {
    return {};
  }
  if (candidates.empty()) return {};
  BlockAccessEvent event;
  event.target = candidates.front();
  event.relatedTargets.assign(candidates.begin() + 1, candidates.end());
  event.occurredAt = visit.visitTime;
  event.observedDurationSeconds = visit.durationSeconds;
  return {std::move(event)};
}

std::string WebsiteAccessEventResolver::visitKey(const WebsiteVisit& visit) {
  std::string target;
  try {
    target = normalizeWebsiteTarget(visit.address()).value();
  } catch (const BlockRuleValidationError&) {
    target = internal::lowercased(visit.domain);
  }
  return target + "|" + std::to_string(wholeMilliseconds(visit.visitTime)) + "|" +
         internal::lowercased(visit.url);
}

WebsiteAccessPoller::WebsiteAccessPoller(Dependencies dependencies)
    : m_deps(std::move(dependencies)) {}

bool WebsiteAccessPoller::isBlockingEventsEnabled() const {
  return isPreferenceGateOn(*m_deps.preferences, kWebsiteAccessBlockingEventsEnabledKey);
}

bool WebsiteAccessPoller::hasWorkToDo() const {
  if (!isBlockingEventsEnabled()) return false;
  if (!m_deps.shouldPollDomainHistory) return true;
  const auto check = [this] {
    try {
      return m_deps.shouldPollDomainHistory();
    } catch (const std::exception& error) {
      logLine(kComponent, std::string("Failed to inspect domain blocking rules: ") + error.what(),
              LogLevel::Warning);
      return true;
    }
  };
  if (DataAccessContext::current()) return check();
  return DataAccessContext::withScope(DataAccessScope::background("website-access-poll"), check);
}

std::vector<BlockPolicyDecision> WebsiteAccessPoller::pollWithScope(const std::string& browser) {
  if (DataAccessContext::current()) return pollOnce(browser);
  return DataAccessContext::withScope(DataAccessScope::background("website-access-poll"),
                                      [&] { return pollOnce(browser); });
}

std::vector<BlockPolicyDecision> WebsiteAccessPoller::pollOnce(const std::string& browser) {
  if (!isBlockingEventsEnabled()) return {};
  try {
    if (m_deps.shouldPollDomainHistory && !m_deps.shouldPollDomainHistory()) return {};
  } catch (const std::exception& error) {
    logLine(kComponent, std::string("Failed to inspect domain blocking rules: ") + error.what(),
            LogLevel::Warning);
  }
  if (m_isPolling.exchange(true)) return {};
  struct ClearFlag {
    std::atomic<bool>& flag;
    ~ClearFlag() { flag.store(false); }
  } clearFlag{m_isPolling};

  std::vector<std::string> browsers;
  if (browser != kAllBrowsers) {
    browsers.push_back(browser);
  } else {
    for (auto& name : m_deps.history->availableBrowsers()) {
      if (name != kAllBrowsers) browsers.push_back(std::move(name));
    }
  }

  std::unordered_set<std::string> seenKeys;
  std::vector<BlockPolicyDecision> decisions;
  for (const auto& name : browsers) {
    const auto mark = m_deps.highWaterStore->highWater(name);
    const double start = mark ? *mark : m_deps.clock->secondsSince1970() - m_deps.lookbackInterval;
    const double end = m_deps.clock->secondsSince1970();
    std::vector<WebsiteVisit> visits;
    try {
      visits = m_deps.history->fetchVisits(name, start, end, m_deps.fetchLimit);
    } catch (const std::exception& error) {
      logLine(kComponent, "Failed to read " + name + " history: " + error.what(),
              LogLevel::Warning);
      continue;
    }
    processVisits(std::move(visits), name, mark, seenKeys, decisions);
  }
  reconcileIfNeeded(decisions, m_deps.clock->secondsSince1970());
  return decisions;
}

void WebsiteAccessPoller::processVisits(std::vector<WebsiteVisit> visits,
                                        const std::string& browser, std::optional<double> mark,
                                        std::unordered_set<std::string>& seenKeys,
                                        std::vector<BlockPolicyDecision>& decisions) {
  std::stable_sort(visits.begin(), visits.end(), [](const WebsiteVisit& a, const WebsiteVisit& b) {
    if (a.visitTime != b.visitTime) return a.visitTime < b.visitTime;
    return a.url < b.url;  // UTF-8 byte order is code-point order
  });
  std::optional<double> latest = mark;
  for (const auto& visit : visits) {
    if (mark && !(visit.visitTime > *mark)) continue;
    if (!latest || visit.visitTime > *latest) latest = visit.visitTime;
    if (!seenKeys.insert(WebsiteAccessEventResolver::visitKey(visit)).second) continue;
    for (const auto& event : WebsiteAccessEventResolver::events(visit)) {
      if (!m_deps.deduplicator.shouldProcess(event.target.value, visit.address(), event.occurredAt))
        continue;
      try {
        decisions.push_back(m_deps.engine->evaluate(event));
      } catch (const std::exception& error) {
        logLine(kComponent, std::string("Failed to process website access event: ") + error.what(),
                LogLevel::Warning);
      }
    }
  }
  if (latest && latest != mark) m_deps.highWaterStore->setHighWater(*latest, browser);
}

std::optional<double> WebsiteAccessPoller::nextNetworkBlockEnd(const BlockRuleStore& store, double now) {
  std::optional<double> next;
  for (const auto& block : BlockPolicyEngine::activeBlocks(store.fetchRules(true), store.fetchStates(), now)) {
    const auto& target = block.state.target;
    if (target.type != BlockTargetType::domain || websitePath(target.value)) continue;
    if (block.rule && !(block.rule->enabled &&
                        block.rule->enforcementMode == BlockEnforcementMode::domainNetwork)) {
      continue;
    }
    if (isIndefiniteBlockEnd(block.effectiveBlockedUntil)) continue;
    if (!next || block.effectiveBlockedUntil < *next) next = block.effectiveBlockedUntil;
  }
  return next;
}

void WebsiteAccessPoller::reconcileIfNeeded(const std::vector<BlockPolicyDecision>& decisions,
                                            double now) {
  const bool blockEnded = m_nextNetworkBlockEnd && now >= *m_nextNetworkBlockEnd;
  if (m_deps.nextNetworkBlockEnd) {
    try {
      m_nextNetworkBlockEnd = m_deps.nextNetworkBlockEnd(now);
    } catch (const std::exception& error) {
      m_nextNetworkBlockEnd.reset();
      logLine(kComponent, std::string("Failed to inspect domain blocking rules: ") + error.what(),
              LogLevel::Warning);
    }
  }
  if (!blockEnded && std::none_of(decisions.begin(), decisions.end(), needsReconcile)) return;
  if (!m_deps.domainReconcilerFactory) return;
  const auto reconciler = m_deps.domainReconcilerFactory();
  if (!reconciler) return;
  try {
    reconciler->reconcile(now);
  } catch (const std::exception& error) {
    logLine(kComponent, std::string("Failed to reconcile domain blocks: ") + error.what(),
            LogLevel::Warning);
  }
}

}  // namespace kelvra
