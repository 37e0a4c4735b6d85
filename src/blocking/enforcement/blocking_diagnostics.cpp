#include "blocking/enforcement/blocking_diagnostics.h"

#include <algorithm>

#include "blocking/block_target_rules.h"
#include "blocking/enforcement/browser_path_block_enforcer.h"
#include "blocking/enforcement/domain_block_hosts_file.h"
#include "blocking/enforcement/domain_block_reserved_names.h"
#include "blocking/enforcement/privileged_domain_block_helper_client.h"

namespace kelvra {
namespace {

using S = BlockingDiagnosticSeverity;

BlockingDiagnosticCheck check(std::string id, std::string title, S severity, std::string message,
                              std::optional<std::string> hint = std::nullopt,
                              BlockingDiagnosticAction action = BlockingDiagnosticAction::none) {
  return {std::move(id), std::move(title), severity, std::move(message), std::move(hint), action};
}

// The button that installs the helper again, as the screen titles it.
std::string actionTitle(BlockingDiagnosticAction action) {
  switch (action) {
    case BlockingDiagnosticAction::setUpHelper:
      return "Set up helper once";
    case BlockingDiagnosticAction::upgradeHelper:
      return "Upgrade helper";
    case BlockingDiagnosticAction::repairHelper:
    case BlockingDiagnosticAction::none:
      break;
  }
  return "Repair helper";
}

// "example.com, example.org", or "none".
std::string listText(const std::vector<std::string>& names) {
  if (names.empty()) return "none";
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += names[i];
  }
  return text;
}

std::string unreadableText(const std::filesystem::path& path, const std::system_error& error) {
  return "Unable to read " + path.string() + " (" + error.code().message() + ").";
}

// Reads a file as the application does: absent, its bytes, or unreadable.
ManagedFileInspection readManaged(const std::filesystem::path& path,
                                  std::optional<std::string>& bytes) {
  try {
    bytes = readWholeFileIfPresent(path);
    return {bytes ? ManagedFileState::present : ManagedFileState::absent, std::nullopt};
  } catch (const std::system_error& error) {
    return {ManagedFileState::unreadable, unreadableText(path, error)};
  }
}

std::size_t countOf(const std::string& text, std::string_view needle) {
  std::size_t count = 0;
  for (auto at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

bool isWholeSite(const ActiveBlock& block) {
  if (block.state.target.type != BlockTargetType::domain || websitePath(block.state.target.value)) {
    return false;
  }
  return !block.rule || (block.rule->enabled &&
                         block.rule->enforcementMode == BlockEnforcementMode::domainNetwork);
}

bool enforcesApp(const ActiveBlock& block) {
  const auto type = block.state.target.type;
  return (type == BlockTargetType::app || type == BlockTargetType::category) &&
         (!block.rule || block.rule->enforcementMode != BlockEnforcementMode::monitorOnly);
}

// The privileged client's status file unless another one is given.
std::filesystem::path helperStatusFileOf(DomainBlockHelperClient& helper,
                                         std::filesystem::path given) {
  if (!given.empty()) return given;
  if (const auto* privileged = dynamic_cast<const PrivilegedDomainBlockHelperClient*>(&helper)) {
    return privileged->statusFilePath();
  }
  return {};
}

// The names no website block reaches because the computer uses them
// itself: read by the privileged client's rule, else the localhost names.
DomainBlockReservedNames reservedNamesOf(const DomainBlockHelperClient& helper) {
  if (const auto* privileged = dynamic_cast<const PrivilegedDomainBlockHelperClient*>(&helper))
    return privileged->reservedNames();
  return {};
}

}  // namespace

std::string_view rawValue(BlockingDiagnosticSeverity severity) {
  switch (severity) {
    case S::healthy:
      return "healthy";
    case S::degraded:
      return "degraded";
    case S::broken:
      return "broken";
  }
  return "healthy";
}

BlockingManagedFileInspecting::Result DomainBlockingManagedFileInspector::inspect() const {
  Result result;
  std::optional<std::string> bytes;
  result.hosts = readManaged(m_paths.hostsPath, bytes);
  if (bytes) {
    if (!DomainBlockHostsFile::isValidUtf8(*bytes)) {
      result.hosts = {ManagedFileState::unreadable,
                      DomainBlockHelperError::hostsFileNotUTF8().errorDescription()};
    } else {
      const auto begins = countOf(*bytes, m_paths.hostsMarkers.begin);
      const auto ends = countOf(*bytes, m_paths.hostsMarkers.end);
      if (begins == 0 && ends == 0) {
        result.hosts = {ManagedFileState::absent, std::nullopt};
      } else if (begins == ends) {
        result.hosts = {ManagedFileState::present, std::nullopt};
      } else {
        result.hosts = {ManagedFileState::incomplete,
                        "Found an incomplete kelvra hosts marker block."};
      }
    }
  }
  if (!m_helperStatusFile.empty()) result.helperStatusFile = readManaged(m_helperStatusFile, bytes);
  return result;
}

BlockingDiagnosticsService::BlockingDiagnosticsService(
    const BlockingPolicyStateStore& store, DomainBlockHelperClient& helper,
    const BlockingManagedFileInspecting& fileInspector,
    std::function<bool()> appEnforcerEnabledProvider, std::function<double()> now,
    std::shared_ptr<const BrowserURLControlling> browser)
    : m_store(store),
      m_helper(helper),
      m_fileInspector(fileInspector),
      m_appEnforcerEnabled(std::move(appEnforcerEnabledProvider)),
      m_now(std::move(now)),
      m_browser(std::move(browser)) {}

BlockingDiagnosticAction BlockingDiagnosticsService::helperAction(
    const DomainBlockHelperStatus& status) {
  switch (status.installState) {
    case DomainBlockHelperInstallState::installed:
      return BlockingDiagnosticAction::repairHelper;
    case DomainBlockHelperInstallState::needsUpgrade:
      return BlockingDiagnosticAction::upgradeHelper;
    default:
      break;
  }
  return BlockingDiagnosticAction::setUpHelper;
}

BlockingDiagnosticCheck BlockingDiagnosticsService::helperStatusCheck(
    const DomainBlockHelperStatus& status, const std::vector<std::string>& desired) {
  const char* id = "helper-status";
  const char* title = "Domain helper connectivity";
  if (status.lastErrorDescription && !status.lastErrorDescription->empty()) {
    return check(id, title, S::broken, "Helper reported an error: " + *status.lastErrorDescription,
                 "Use Repair helper.", BlockingDiagnosticAction::repairHelper);
  }
  switch (status.installState) {
    case DomainBlockHelperInstallState::installed:
      return check(id, title, S::healthy, "The website blocking helper is installed.");
    case DomainBlockHelperInstallState::needsUpgrade:
      return check(id, title, S::degraded,
                   "Domain helper needs an upgrade before enforcing blocks.", "Use Upgrade helper.",
                   BlockingDiagnosticAction::upgradeHelper);
    default:
      break;
  }
  if (!desired.empty()) {
    return check(id, title, S::degraded,
                 "Website blocks are on, but the website blocking helper is not installed, so they "
                 "do not reach the hosts file.",
                 "Use Set up helper once, or switch the website blocks off.",
                 BlockingDiagnosticAction::setUpHelper);
  }
  // Nothing needs it: an account that blocks only apps is healthy. The
  // helper card still offers the set-up before the first website block.
  return check(id, title, S::healthy, "No active domain blocks require the helper.");
}

BlockingDiagnosticCheck BlockingDiagnosticsService::unreadableHelperStatusCheck(
    const ManagedFileInspection& inspection) {
  return check("helper-status", "Domain helper connectivity", S::broken,
               inspection.detail.value_or("The helper's status file could not be read."),
               "Use Repair helper to make the helper's files readable again.",
               BlockingDiagnosticAction::repairHelper);
}

BlockingDiagnosticCheck BlockingDiagnosticsService::desiredStateCheck(
    const DomainBlockHelperStatus& status, const std::vector<std::string>& desired) {
  auto helper = status.activeDomains;
  auto wanted = desired;
  std::sort(helper.begin(), helper.end());
  std::sort(wanted.begin(), wanted.end());
  if (helper == wanted) {
    return check("domain-desired-state", "Domain desired state", S::healthy,
                 "The helper has applied exactly the website blocks that are on.");
  }
  const auto action = helperAction(status);
  return check("domain-desired-state", "Domain desired state", S::degraded,
               "Website blocks that are on: " + listText(wanted) +
                   ". Website blocks the helper last applied: " + listText(helper) + ".",
               "Use " + actionTitle(action) + " to bring the hosts file up to date.", action);
}

BlockingDiagnosticCheck BlockingDiagnosticsService::hostsBlockCheck(
    const ManagedFileInspection& inspection, const std::vector<std::string>& desired,
    const DomainBlockHelperStatus& status) {
  const char* id = "hosts-owned-block";
  const char* title = "Owned hosts block";
  const auto action = helperAction(status);
  switch (inspection.state) {
    case ManagedFileState::incomplete:
    case ManagedFileState::unreadable:
      return check(
          id, title, S::broken, inspection.detail.value_or("The owned hosts block is invalid."),
          "Use " + actionTitle(action) + ": the helper rewrites kelvra's block in /etc/hosts.",
          action);
    case ManagedFileState::present:
      return check(id, title, S::healthy, "The kelvra-owned hosts block is complete.");
    case ManagedFileState::absent:
      break;
  }
  if (!desired.empty()) {
    return check(id, title, S::degraded,
                 "Active domain blocks exist but no owned hosts block was found.",
                 "Use " + actionTitle(action) + " to write the managed hosts block.", action);
  }
  return check(id, title, S::healthy, "No owned hosts block is needed.");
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
                 "The browser bridge is connected to " + connected +
                     "; website path blocks are enforced in its tabs.");
  }
  if (activePathBlocks > 0) {
    return check(
        id, title, S::degraded,
        std::to_string(activePathBlocks) +
            " active website path block(s) are not enforced: no browser bridge is connected." +
            others,
        "Install the browser bridge in Settings, Web Browsers, and add its extension to your "
        "browser; or block the whole site.");
  }
  return check(id, title, S::healthy,
               "No browser bridge is connected, so website path blocks would not be enforced in "
               "browser tabs. Whole-site blocks work through the hosts file." +
                   others);
}

BlockingDiagnosticsReport BlockingDiagnosticsService::run() {
  const double date = m_now();
  std::vector<BlockingDiagnosticCheck> checks;
  std::vector<ActiveBlock> active;
  std::vector<std::string> desired;
  try {
    const auto rules = m_store.fetchRules(true);
    const auto states = m_store.fetchStates();
    checks.push_back(
        check("policy-store", "Policy store", S::healthy, "Rules and cooldown state can be read."));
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
        "If this stays after kelvra is restarted, quit kelvra and move blocking-rules.db out of "
        "kelvra's data folder; kelvra then starts with no blocks."));
  }

  try {
    const auto states = m_store.fetchStates();
    const auto expired = std::count_if(states.begin(), states.end(), [&](const BlockState& state) {
      return state.blockedUntil && *state.blockedUntil <= date;
    });
    if (expired > 0) {
      checks.push_back(check("expired-state", "Expired cooldown cleanup", S::degraded,
                             std::to_string(expired) + " expired cooldown(s) should be cleared.",
                             "Refresh clears them."));
    } else {
      checks.push_back(check("expired-state", "Expired cooldown cleanup", S::healthy,
                             "No stale expired cooldowns are persisted."));
    }
  } catch (const std::exception&) {
  }

  // A name the computer uses itself is never written, and a block of one
  // alone changes nothing in the hosts file, so the helper is not even
  // asked: neither is expected of it.
  auto status = m_helper.status();
  const auto reserved = reservedNamesOf(m_helper);
  const auto isReserved = [&reserved](const std::string& name) { return reserved.contains(name); };
  std::erase_if(desired, isReserved);
  std::erase_if(status.activeDomains, isReserved);
  const auto files = m_fileInspector.inspect();
  checks.push_back(files.helperStatusFile.state == ManagedFileState::unreadable
                       ? unreadableHelperStatusCheck(files.helperStatusFile)
                       : helperStatusCheck(status, desired));
  checks.push_back(desiredStateCheck(status, desired));
  checks.push_back(hostsBlockCheck(files.hosts, desired, status));
  const auto pathBlocks =
      std::count_if(active.begin(), active.end(), BrowserPathBlockEnforcer::isPathBlock);
  checks.push_back(browserPathCheck(
      static_cast<int>(pathBlocks),
      m_browser ? m_browser->tabScriptingSupport() : std::vector<BrowserTabScriptingSupport>{}));

  const bool enabled = m_appEnforcerEnabled ? m_appEnforcerEnabled() : true;
  const auto appBlocks = std::count_if(active.begin(), active.end(), enforcesApp);
  if (enabled) {
    checks.push_back(check("app-enforcer", "App/category enforcer", S::healthy,
                           "App/category enforcement watcher is enabled."));
  } else {
    checks.push_back(check(
        "app-enforcer", "App/category enforcer", appBlocks > 0 ? S::degraded : S::healthy,
        "App/category enforcement watcher is disabled while app/category blocks may be active.",
        "Set appCategoryBlockEnforcementEnabled to true in kelvra's preferences.json, or switch "
        "the app blocks off."));
  }

  BlockingDiagnosticsReport report;
  report.generatedAt = date;
  for (const auto& c : checks)
    report.overallSeverity = std::max(report.overallSeverity, c.severity);
  report.activeBlockCount = static_cast<int>(active.size());
  report.activeDomainCount = static_cast<int>(desired.size());
  report.checks = std::move(checks);
  return report;
}

LiveBlockingDiagnostics::LiveBlockingDiagnostics(
    std::shared_ptr<const BlockRuleStore> store, DomainBlockHelperClient& helper,
    std::function<bool()> appEnforcerEnabledProvider, std::function<double()> now,
    DomainBlockSystemPaths paths, std::filesystem::path helperStatusFile,
    std::shared_ptr<const BrowserURLControlling> browser)
    : m_store(std::move(store)),
      m_inspector(std::move(paths), helperStatusFileOf(helper, std::move(helperStatusFile))),
      m_service(m_store, helper, m_inspector, std::move(appEnforcerEnabledProvider), std::move(now),
                std::move(browser)) {}

}  // namespace kelvra
