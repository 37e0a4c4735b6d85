#include "blocking/enforcement/domain_block_enforcer.h"

#include <algorithm>
#include <set>

#include "base/log.h"
#include "blocking/block_target_rules.h"

namespace kelvra {
namespace {

constexpr const char* kComponent = "DomainBlockEnforcer";

std::vector<std::string> validHostnames(const std::vector<std::string>& names) {
  std::vector<std::string> kept;
  for (const auto& name : names) {
    try {
      DomainBlockDesiredState::normalizedHostname(name);
      kept.push_back(name);
    } catch (const BlockRuleValidationError& error) {
      logLine(kComponent, "Skipping host name: " + error.errorDescription(), LogLevel::Warning);
    }
  }
  return kept;
}

}  // namespace

DomainBlockEnforcer::DomainBlockEnforcer(std::shared_ptr<const BlockRuleStore> store,
                                         DomainBlockHelperClient& helper,
                                         CompilerClock compilerClock,
                                         AdditionalHostnameProvider provider)
    : m_store(std::move(store)),
      m_engine(m_store),
      m_helper(helper),
      m_compilerClock(std::move(compilerClock)),
      m_provider(std::move(provider)) {
  if (!m_provider) {
    m_provider = [store = m_store](const std::vector<ActiveBlock>& blocks) {
      return observedSubdomainHostnames(*store, blocks);
    };
  }
}

bool DomainBlockEnforcer::isWholeSiteDomainBlock(const ActiveBlock& block) {
  if (block.state.target.type != BlockTargetType::domain) return false;
  if (websitePath(block.state.target.value)) return false;
  if (!block.rule) return true;
  return block.rule->enabled && block.rule->enforcementMode == BlockEnforcementMode::domainNetwork;
}

std::vector<std::string> DomainBlockEnforcer::observedSubdomainHostnames(
    const BlockRuleStore& store, const std::vector<ActiveBlock>& blocks) {
  std::vector<std::string> blocked;
  for (const auto& block : blocks) {
    if (isWholeSiteDomainBlock(block)) blocked.push_back(websiteHost(block.state.target.value));
  }
  if (blocked.empty()) return {};
  std::vector<BlockAuditEvent> events;
  try {
    events = store.fetchAuditEvents(BlockRuleStore::kAuditEventsKept);
  } catch (const std::exception&) {
    return {};
  }
  std::set<std::string> result;
  for (const auto& event : events) {
    if (event.kind != BlockAuditEventKind::accessObserved || !event.target ||
        event.target->type != BlockTargetType::domain) {
      continue;
    }
    const std::string observed = websiteHost(event.target->value);
    for (const auto& domain : blocked) {
      if (observed != domain && observed.size() > domain.size() + 1 &&
          observed.ends_with("." + domain)) {
        result.insert(observed);
      }
    }
  }
  return {result.begin(), result.end()};
}

DomainBlockHelperApplyResult DomainBlockEnforcer::reconcile(double now) {
  m_engine.clearExpiredBlocks(now);
  const auto rules = m_store->fetchRules(true);
  const auto states = m_store->fetchStates();
  const auto active = BlockPolicyEngine::activeBlocks(rules, states, now);
  const double generatedAt = m_compilerClock();
  const auto additional = m_provider(active);
  std::vector<std::string> hosts;
  for (const auto& block : active) {
    if (isWholeSiteDomainBlock(block)) hosts.push_back(websiteHost(block.state.target.value));
  }
  const auto state =
      DomainBlockDesiredState::make(validHostnames(hosts), validHostnames(additional), generatedAt);
  return m_helper.apply(state);
}

}  // namespace kelvra
