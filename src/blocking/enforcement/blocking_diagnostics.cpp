#include "blocking/enforcement/blocking_diagnostics.h"

#include <algorithm>

#include "blocking/block_target_rules.h"
#include "blocking/enforcement/browser_path_block_enforcer.h"
#include "blocking/enforcement/domain_block_hosts_file.h"
#include "blocking/enforcement/privileged_domain_block_helper_client.h"

namespace kelvra {
namespace {

using S = BlockingDiagnosticSeverity;

BlockingDiagnosticCheck check(std::string id, std::string title, S severity, std::string message,
                              std::optional<std::string> hint = std::nullopt) {
  return {std::move(id), std::move(title), severity, std::move(message), std::move(hint)};
}

std::string listText(const std::vector<std::string>& names) {
  std::string text = "[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += "\"" + names[i] + "\"";
  }
  return text + "]";
}

std::size_t countOf(const std::string& text, std::string_view needle) {
  std::size_t count = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

bool isWholeSite(const ActiveBlock& block) {
  if (block.state.target.type != BlockTargetType::domain || websitePath(block.state.target.value)) {
    return false;
  }
  return !block.rule ||
         (block.rule->enabled && block.rule->enforcementMode == BlockEnforcementMode::domainNetwork);
}

bool enforcesApp(const ActiveBlock& block) {
  const auto type = block.state.target.type;
  return (type == BlockTargetType::app || type == BlockTargetType::category) &&
         (!block.rule || block.rule->enforcementMode != BlockEnforcementMode::monitorOnly);
}

}  // namespace

std::string_view rawValue(BlockingDiagnosticSeverity severity) {
  switch (severity) {
    case S::healthy: return "healthy";
    case S::degraded: return "degraded";
    case S::broken: return "broken";
  }
  return "healthy";
}

BlockingManagedFileInspecting::Result DomainBlockingManagedFileInspector::inspect() const {
  Result result;
  try {
    const auto bytes = readWholeFileIfPresent(m_paths.hostsPath);
    if (bytes) {
      if (!DomainBlockHostsFile::isValidUtf8(*bytes)) {
        result.hosts = {ManagedFileState::unreadable,
                        DomainBlockHelperError::hostsFileNotUTF8().errorDescription()};
      } else {
        const auto begins = countOf(*bytes, DomainBlockHostsFile::beginMarker);
        const auto ends = countOf(*bytes, DomainBlockHostsFile::endMarker);
        if (begins == 0 && ends == 0) {
          result.hosts = {ManagedFileState::absent, std::nullopt};
        } else if (begins == ends) {
          result.hosts = {ManagedFileState::present, std::nullopt};
        } else {
          result.hosts = {ManagedFileState::incomplete, "Found an incomplete kelvra hosts marker block."};
        }
      }
    }
  } catch (const std::exception& error) {
    result.hosts = {ManagedFileState::unreadable, std::string(error.what())};
  }
  try {
    const auto bytes = readWholeFileIfPresent(m_paths.pfAnchorPath);
    if (bytes && !bytes->empty()) result.pfAnchor = {ManagedFileState::present, std::nullopt};
  } catch (const std::exception& error) {
    result.pfAnchor = {ManagedFileState::unreadable, std::string(error.what())};
  }
  return result;
}

BlockingDiagnosticsService::BlockingDiagnosticsService(const BlockingPolicyStateStore& store,
                                                       DomainBlockHelperClient& helper,
                                                       const BlockingManagedFileInspecting& fileInspector,
                                                       std::function<bool()> appEnforcerEnabledProvider,
                                                       std::function<double()> now,
                                                       std::shared_ptr<const BrowserURLControlling> browser)
    : m_store(store),
      m_helper(helper),
      m_fileInspector(fileInspector),
      m_appEnforcerEnabled(std::move(appEnforcerEnabledProvider)),
      m_now(std::move(now)),
      m_browser(std::move(browser)) {}

BlockingDiagnosticCheck BlockingDiagnosticsService::helperStatusCheck(
    const DomainBlockHelperStatus& status, const std::vector<std::string>& desired) {
  const char* id = "helper-status";
  const char* title = "Domain helper connectivity";
  if (status.lastErrorDescription && !status.lastErrorDescription->empty()) {
    return check(id, title, S::broken, "Helper reported an error: " + *status.lastErrorDescription,
                 "Run Repair helper or Remove all managed blocks.");
  }
  switch (status.installState) {
    case DomainBlockHelperInstallState::installed:
      return check(id, title, S::healthy, "Domain helper is reachable.");
    case DomainBlockHelperInstallState::needsUpgrade:
      return check(id, title, S::degraded, "Domain helper needs an upgrade before enforcing blocks.",
                   "Install or upgrade the helper.");
    default:
      break;
  }
  if (!desired.empty()) {
    return check(id, title, S::degraded,
                 "Active domain blocks exist but the helper is not installed or unavailable.",
                 "Install the helper or remove active domain blocks.");
  }
  return check(id, title, S::healthy, "No active domain blocks require the helper.");
}

BlockingDiagnosticCheck BlockingDiagnosticsService::desiredStateCheck(
    const DomainBlockHelperStatus& status, const std::vector<std::string>& desired) {
  auto helper = status.activeDomains;
  auto wanted = desired;
  std::sort(helper.begin(), helper.end());
  std::sort(wanted.begin(), wanted.end());
  if (helper == wanted) {
    return check("domain-desired-state", "Domain desired state", S::healthy,
                 "Helper active domain set matches policy state.");
  }
  return check("domain-desired-state", "Domain desired state", S::degraded,
               "Helper domains " + listText(helper) + " do not match desired domains " +
                   listText(wanted) + ".",
               "Run Repair helper to reconcile the owned hosts block and pf anchor.");
}

BlockingDiagnosticCheck BlockingDiagnosticsService::hostsBlockCheck(
    const ManagedFileInspection& inspection, const std::vector<std::string>& desired) {
  const char* id = "hosts-owned-block";
  const char* title = "Owned hosts block";
  switch (inspection.state) {
    case ManagedFileState::incomplete:
    case ManagedFileState::unreadable:
      return check(id, title, S::broken, inspection.detail.value_or("The owned hosts block is invalid."),
                   "Run Remove all managed blocks or Repair helper from an administrator-approved helper.");
    case ManagedFileState::present:
      return check(id, title, S::healthy, "The kelvra-owned hosts block is complete.");
    case ManagedFileState::absent:
      break;
  }
  if (!desired.empty()) {
    return check(id, title, S::degraded, "Active domain blocks exist but no owned hosts block was found.",
                 "Run Repair helper to write the managed hosts block.");
  }
  return check(id, title, S::healthy, "No owned hosts block is needed.");
}

BlockingDiagnosticCheck BlockingDiagnosticsService::pfAnchorCheck(const ManagedFileInspection&,
                                                                  const std::vector<std::string>&) {
  // There is no packet filter to load the anchor into on this system; the
  // hosts file alone enforces whole-site blocks.
  return check("pf-anchor", "Owned pf anchor", S::healthy,
               "Not applicable on this system: the pf anchor is kept but never loaded; website blocks "
               "use the hosts file.");
}

BlockingDiagnosticCheck BlockingDiagnosticsService::browserPathCheck(
    int activePathBlocks, const std::vector<BrowserTabScriptingSupport>& support) {
  const char* id = "browser-path-blocks";
  const char* title = "Website path blocks";
  std::string connected;
  std::string others;
  for (const auto& browser : support) {
    if (browser.supported) {
      connected += (connected.empty() ? "" : ", ") + browser.browser;
    } else if (browser.state != BrowserTabScriptingSupport::State::browserNotInstalled) {
      others += " " + browser.browser + ": " + browser.detail;
    }
  }
  if (!connected.empty()) {
    return check(id, title, S::healthy,
                 "The browser bridge is connected to " + connected + "; website path blocks are enforced in its tabs.");
  }
  if (activePathBlocks > 0) {
    return check(id, title, S::degraded,
                 std::to_string(activePathBlocks) +
                     " active website path block(s) are not enforced: no browser bridge is connected." + others,
                 "Install the browser bridge in Settings, Web Browsers, and add its extension to your browser; "
                 "or block the whole site.");
  }
  return check(id, title, S::healthy,
               "No browser bridge is connected, so website path blocks would not be enforced in browser tabs. "
               "Whole-site blocks work through the hosts file." + others);
}

BlockingDiagnosticsReport BlockingDiagnosticsService::run() {
  const double date = m_now();
  std::vector<BlockingDiagnosticCheck> checks;
  std::vector<ActiveBlock> active;
  std::vector<std::string> desired;
  try {
    const auto rules = m_store.fetchRules(true);
    const auto states = m_store.fetchStates();
    checks.push_back(check("policy-store", "Policy store", S::healthy, "Rules and cooldown state can be read."));
    try {
      active = BlockPolicyEngine::activeBlocks(rules, states, date);
    } catch (const std::exception&) {
      active.clear();
    }
    std::vector<std::string> hosts;
    for (const auto& block : active) {
      if (isWholeSite(block)) hosts.push_back(websiteHost(block.state.target.value));
    }
    try {
      desired = DomainBlockDesiredState::make(hosts, {}, date).domains;
    } catch (const std::exception&) {
      desired.clear();
    }
  } catch (const std::exception& error) {
    checks.push_back(check(
        "policy-store", "Policy store", S::broken,
        std::string("Blocking rules or state could not be read: ") + error.what(),
        "Use repair to rebuild the local blocking database, or remove the blocking-rules.db file after "
        "exporting diagnostics."));
  }

  try {
    const auto states = m_store.fetchStates();
    const auto expired = std::count_if(states.begin(), states.end(), [&](const BlockState& state) {
      return state.blockedUntil && *state.blockedUntil <= date;
    });
    if (expired > 0) {
      checks.push_back(check("expired-state", "Expired cooldown cleanup", S::degraded,
                             std::to_string(expired) + " expired cooldown(s) should be cleared.",
                             "Run Clear expired or Repair blocking state."));
    } else {
      checks.push_back(check("expired-state", "Expired cooldown cleanup", S::healthy,
                             "No stale expired cooldowns are persisted."));
    }
  } catch (const std::exception&) {
  }

  const auto status = m_helper.status();
  checks.push_back(helperStatusCheck(status, desired));
  checks.push_back(desiredStateCheck(status, desired));
  const auto files = m_fileInspector.inspect();
  checks.push_back(hostsBlockCheck(files.hosts, desired));
  checks.push_back(pfAnchorCheck(files.pfAnchor, desired));
  const auto pathBlocks = std::count_if(active.begin(), active.end(), BrowserPathBlockEnforcer::isPathBlock);
  checks.push_back(browserPathCheck(static_cast<int>(pathBlocks),
                                    m_browser ? m_browser->tabScriptingSupport()
                                              : std::vector<BrowserTabScriptingSupport>{}));

  const bool enabled = m_appEnforcerEnabled ? m_appEnforcerEnabled() : true;
  const auto appBlocks = std::count_if(active.begin(), active.end(), enforcesApp);
  if (enabled) {
    checks.push_back(check("app-enforcer", "App/category enforcer", S::healthy,
                           "App/category enforcement watcher is enabled."));
  } else {
    checks.push_back(check(
        "app-enforcer", "App/category enforcer", appBlocks > 0 ? S::degraded : S::healthy,
        "App/category enforcement watcher is disabled while app/category blocks may be active.",
        "Enable app/category enforcement or remove active app/category blocks."));
  }

  BlockingDiagnosticsReport report;
  report.generatedAt = date;
  for (const auto& c : checks) report.overallSeverity = std::max(report.overallSeverity, c.severity);
  report.activeBlockCount = static_cast<int>(active.size());
  report.activeDomainCount = static_cast<int>(desired.size());
  report.checks = std::move(checks);
  return report;
}

LiveBlockingDiagnostics::LiveBlockingDiagnostics(std::shared_ptr<const BlockRuleStore> store,
                                                 DomainBlockHelperClient& helper,
                                                 std::function<bool()> appEnforcerEnabledProvider,
                                                 std::function<double()> now,
                                                 DomainBlockSystemPaths paths,
                                                 std::shared_ptr<const BrowserURLControlling> browser)
    : m_store(std::move(store)),
      m_inspector(std::move(paths)),
      m_service(m_store, helper, m_inspector, std::move(appEnforcerEnabledProvider),
                std::move(now), std::move(browser)) {}

}  // namespace kelvra
