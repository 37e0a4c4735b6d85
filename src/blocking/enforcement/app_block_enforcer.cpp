#include "blocking/enforcement/app_block_enforcer.h"

#include <algorithm>

#include "base/log.h"
#include "blocking/block_uuid.h"
#include "blocking/internal/text.h"

namespace kelvra {
namespace {

constexpr const char* kComponent = "AppBlockEnforcer";

bool enforceable(const ActiveBlock& block, BlockTargetType type) {
  return block.state.target.type == type &&
         (!block.rule || block.rule->enforcementMode != BlockEnforcementMode::monitorOnly);
}

bool hides(AppBlockEnforcementAction action) {
  return action == AppBlockEnforcementAction::showCountdownAndHide ||
         action == AppBlockEnforcementAction::hide;
}

// Whether an app block's target names the candidate: its key or identifier
// as they stand, or, for an application without a desktop entry, either of
// its window's class names in any letter case (a block typed "xcalc" holds
// the window of class XCalc). Built once per match, as it runs at every
// window switch.
class CandidateNames {
 public:
  CandidateNames(const std::string& appKey, const AppBlockCandidate& app) : m_appKey(appKey), m_app(app) {
    for (const auto& name : app.windowClassNames) m_loweredClasses.push_back(internal::lowercased(name));
  }

  bool operator()(const std::string& value) const {
    if (value == m_appKey || value == m_app.identifier) return true;
    if (m_loweredClasses.empty()) return false;
    return std::find(m_loweredClasses.begin(), m_loweredClasses.end(), internal::lowercased(value)) !=
           m_loweredClasses.end();
  }

 private:
  const std::string& m_appKey;
  const AppBlockCandidate& m_app;
  std::vector<std::string> m_loweredClasses;
};

// The block in force now that a match found, if it still is.
const ActiveBlock* stillInForce(const AppBlockMatch& match,
                                const std::vector<ActiveBlock>& blocks) {
  const auto& target = match.activeBlock.state.target;
  for (const auto& block : blocks) {
    if (enforceable(block, target.type) && block.state.target.value == target.value) return &block;
  }
  return nullptr;
}

}  // namespace

AppBlockCandidate AppBlockCandidate::make(std::string_view identifier,
                                          std::optional<std::string_view> displayName,
                                          std::optional<std::int32_t> processIdentifier) {
  AppBlockCandidate candidate;
  candidate.identifier = internal::trimWhiteSpace(identifier);
  if (displayName) candidate.displayName = internal::trimWhiteSpace(*displayName);
  candidate.processIdentifier = processIdentifier;
  return candidate;
}

std::string_view rawValue(AppBlockEnforcementAction action) {
  switch (action) {
    case AppBlockEnforcementAction::showCountdownAndHide: return "showCountdownAndHide";
    case AppBlockEnforcementAction::hide: return "hide";
    case AppBlockEnforcementAction::terminate: return "terminate";
    case AppBlockEnforcementAction::notifyOnly: return "notifyOnly";
  }
  return "showCountdownAndHide";
}

std::optional<AppBlockEnforcementAction> appBlockEnforcementActionFromRaw(std::string_view raw) {
  for (auto action : {AppBlockEnforcementAction::showCountdownAndHide, AppBlockEnforcementAction::hide,
                      AppBlockEnforcementAction::terminate, AppBlockEnforcementAction::notifyOnly}) {
    if (rawValue(action) == raw) return action;
  }
  return std::nullopt;
}

std::string_view rawValue(AppBlockMatchKind kind) {
  return kind == AppBlockMatchKind::app ? "app" : "category";
}

AppBlockEnforcer::AppBlockEnforcer(std::shared_ptr<const BlockRuleStore> store,
                                   AppBlockCategoryResolver categoryResolver,
                                   AppBlockControlling& controller, AppBlockNoticePresenting& presenter,
                                   const Clock& clock, Settings settings)
    : m_store(std::move(store)),
      m_engine(m_store),
      m_categoryResolver(std::move(categoryResolver)),
      m_controller(controller),
      m_presenter(presenter),
      m_clock(clock),
      m_settings(std::move(settings)) {}

AppBlockEnforcementAction AppBlockEnforcer::configuredAction(const PreferencesStore& preferences) {
  const auto raw = preferences.stringValue("appCategoryBlockEnforcementAction");
  if (!raw) return AppBlockEnforcementAction::showCountdownAndHide;
  return appBlockEnforcementActionFromRaw(*raw).value_or(AppBlockEnforcementAction::showCountdownAndHide);
}

bool AppBlockEnforcer::isEnforcementEnabled(const PreferencesStore& preferences) {
  return preferences.boolValue("appCategoryBlockEnforcementEnabled").value_or(true);
}

AppBlockEnforcer::Settings AppBlockEnforcer::settingsFromPreferences(const PreferencesStore& preferences) {
  Settings settings;
  settings.action = configuredAction(preferences);
  settings.enabled = isEnforcementEnabled(preferences);
  settings.allowProtectedApps =
      preferences.boolValue("appCategoryBlockEnforcementAllowProtectedApps").value_or(false);
  return settings;
}

std::set<std::string> AppBlockEnforcer::defaultProtectedAppIdentifiers() {
  return {
      // File managers
      "org.gnome.Nautilus", "nautilus", "org.kde.dolphin", "dolphin", "thunar", "Thunar", "nemo",
      "Nemo", "caja", "Caja", "pcmanfm", "Pcmanfm",
      // Settings
      "org.gnome.Settings", "gnome-control-center", "Gnome-control-center", "systemsettings",
      "org.kde.systemsettings", "xfce4-settings-manager", "Xfce4-settings-manager",
      // Terminal emulators
      "org.gnome.Terminal", "gnome-terminal", "gnome-terminal-server", "Gnome-terminal",
      "org.gnome.Console", "kgx", "org.kde.konsole", "konsole", "xterm", "XTerm", "xfce4-terminal",
      "Xfce4-terminal", "Alacritty", "alacritty", "kitty", "com.gexperts.Tilix", "tilix",
      // The desktop shell and panels
      "gnome-shell", "Gnome-shell", "plasmashell", "xfce4-panel", "Xfce4-panel", "xfdesktop",
      "Xfdesktop", "lxpanel", "mate-panel", "Mate-panel",
      // System monitors
      "org.gnome.SystemMonitor", "gnome-system-monitor", "Gnome-system-monitor",
      "org.kde.plasma-systemmonitor", "plasma-systemmonitor", "ksysguard", "xfce4-taskmanager",
      "Xfce4-taskmanager",
      // Screen lockers
      "gnome-screensaver", "xscreensaver", "light-locker", "i3lock", "xsecurelock",
      "kscreenlocker_greet", "xfce4-screensaver",
      // Kelvra itself
      "kelvra", "Kelvra", "com.vantrell.kelvra",
  };
}

bool AppBlockEnforcer::isProtected(const AppBlockCandidate& app) const {
  const auto& set = m_settings.protectedAppIdentifiers;
  return set.contains(app.identifier) || (app.displayName && set.contains(*app.displayName));
}

std::optional<AppBlockMatch> AppBlockEnforcer::match(const AppBlockCandidate& app,
                                                     const std::vector<ActiveBlock>& blocks) const {
  const std::string trimmed = internal::trimWhiteSpace(app.identifier);
  if (trimmed.empty()) throw BlockRuleValidationError::emptyTarget(BlockTargetType::app);
  const std::string appKey = trimmed.find('.') != std::string::npos ? internal::lowercased(trimmed) : trimmed;

  // The category lookups read the user's mapping database: skip them when
  // neither an app block matches nor a category block is in force, as they
  // could change nothing then.
  const CandidateNames names(appKey, app);
  const auto appBlock = std::find_if(blocks.begin(), blocks.end(), [&](const ActiveBlock& block) {
    return enforceable(block, BlockTargetType::app) && names(block.state.target.value);
  });
  const bool appMatches = appBlock != blocks.end();
  const bool categoryBlocks = std::any_of(blocks.begin(), blocks.end(), [](const ActiveBlock& block) {
    return enforceable(block, BlockTargetType::category);
  });
  if (!appMatches && !categoryBlocks) return std::nullopt;

  std::optional<std::string> category;
  auto ask = [&](const AppBlockCategoryResolver::Lookup& lookup, const std::optional<std::string>& key) {
    if (category || !lookup || !key) return;
    try {
      category = lookup(*key);
    } catch (const std::exception&) {
      category.reset();
    }
  };
  ask(m_categoryResolver.categoryForApp, app.identifier);
  ask(m_categoryResolver.categoryForApp, app.displayName);
  ask(m_categoryResolver.fallbackCategoryForApp, app.identifier);
  ask(m_categoryResolver.fallbackCategoryForApp, app.displayName);

  std::optional<std::string> categoryKey;
  std::string categoryName;
  if (category) {
    categoryName = internal::joinWhiteSpaceRuns(*category);
    if (categoryName.empty()) throw BlockRuleValidationError::emptyTarget(BlockTargetType::category);
    categoryKey = internal::lowercased(categoryName);
  }

  if (appMatches) {
    return AppBlockMatch{AppBlockMatchKind::app, BlockTarget{BlockTargetType::app, appKey, trimmed}, *appBlock,
                         category};
  }
  if (categoryKey) {
    for (const auto& block : blocks) {
      if (enforceable(block, BlockTargetType::category) && block.state.target.value == *categoryKey) {
        return AppBlockMatch{AppBlockMatchKind::category,
                             BlockTarget{BlockTargetType::category, *categoryKey, categoryName}, block,
                             category};
      }
    }
  }
  return std::nullopt;
}

bool AppBlockEnforcer::perform(AppBlockEnforcementAction action, const AppBlockCandidate& app) {
  switch (action) {
    case AppBlockEnforcementAction::showCountdownAndHide: {
      const bool hidden = m_controller.hide(app);
      m_controller.activateSelf();
      return hidden;
    }
    case AppBlockEnforcementAction::hide: return m_controller.hide(app);
    case AppBlockEnforcementAction::terminate: return m_controller.terminate(app);
    case AppBlockEnforcementAction::notifyOnly: return true;
  }
  return false;
}

void AppBlockEnforcer::recordAudit(const AppBlockEnforcementResult& result) const {
  BlockAuditEvent event;
  event.id = BlockUuid::random();
  event.timestamp = result.enforcedAt;
  event.kind = BlockAuditEventKind::blockDenied;
  event.target = result.match.target;
  event.ruleID = result.match.activeBlock.state.ruleID;
  event.message = "App block enforcement applied";
  event.metadata = {
      {"appIdentifier", result.app.identifier},
      {"appDisplayName", result.app.displayName.value_or("")},
      {"matchKind", std::string(rawValue(result.match.kind))},
      {"category", result.match.category.value_or("")},
      {"action", std::string(rawValue(result.action))},
      {"didPerformAction", result.didPerformAction ? "true" : "false"},
      {"blockedUntil", BlockPolicyEngine::formatNumber(result.blockedUntil)},
      {"error", result.errorDescription.value_or("")},
  };
  if (m_auditWriter) {
    m_auditWriter(event);
  } else {
    m_store->insertAuditEvent(event);
  }
}

std::optional<AppBlockEnforcementResult> AppBlockEnforcer::evaluateFrontmostApp(
    const AppBlockCandidate& app) {
  if (!m_settings.enabled || app.identifier.empty()) return std::nullopt;
  const double date = m_clock.secondsSince1970();
  if (!m_settings.allowProtectedApps && isProtected(app)) return std::nullopt;

  std::optional<AppBlockMatch> found;
  try {
    const auto policy = readPolicy(date);
    found = match(app, BlockPolicyEngine::activeBlocks(policy.rules, policy.states, date));
  } catch (const std::exception& error) {
    logLine(kComponent,
            "Failed to evaluate app block for " + app.identifier + ": " + error.what(), LogLevel::Error);
    return std::nullopt;
  }
  if (!found) return std::nullopt;

  AppBlockEnforcementResult result;
  result.app = app;
  result.match = *found;
  result.action = m_settings.action;
  result.enforcedAt = date;
  result.blockedUntil = found->activeBlock.effectiveBlockedUntil;
  {
    std::lock_guard lock(m_lock);
    const auto last = m_lastActionByAppIdentifier.find(app.identifier);
    if (last != m_lastActionByAppIdentifier.end() && date - last->second < m_settings.throttleInterval) {
      result.wasThrottled = true;
      return result;
    }
  }

  prepareNotice();
  m_presenter.present(app, *found, result.blockedUntil, m_settings.action);
  m_noticeMatch = *found;
  try {
    result.didPerformAction = perform(m_settings.action, app);
  } catch (const std::exception& error) {
    result.didPerformAction = false;
    result.errorDescription = error.what();
  }
  m_presenter.actionFinished(result.didPerformAction);
  if (result.didPerformAction && hides(m_settings.action)) {
    const auto same = std::find_if(m_hidden.begin(), m_hidden.end(),
                                   [&](const Hidden& hidden) { return hidden.app == app; });
    if (same != m_hidden.end()) {
      same->match = *found;
    } else {
      m_hidden.push_back({app, *found});
    }
  }
  if (m_releaseChanged) m_releaseChanged();
  {
    std::lock_guard lock(m_lock);
    m_lastActionByAppIdentifier[app.identifier] = date;
  }
  if (m_settings.shouldLogAuditEvents) {
    try {
      recordAudit(result);
    } catch (const std::exception&) {
      // A lost audit row never undoes the action.
    }
  }
  return result;
}

AppBlockPolicySnapshot AppBlockEnforcer::readPolicy(double date) const {
  // Blocks that ended are left to the next cleanup; activeBlocks skips them.
  if (m_policyReader) return m_policyReader();
  m_engine.clearExpiredBlocks(date);
  return {m_store->fetchRules(true), m_store->fetchStates()};
}

void AppBlockEnforcer::prepareNotice() {
  if (m_noticePrepared) return;
  m_noticePrepared = true;
  m_presenter.setHidePlace(m_controller.hidePlace());
  m_controller.prepareNoticeWindow(std::string(kAppBlockNoticeTitle));
}

void AppBlockEnforcer::restore(const AppBlockCandidate& app) {
  try {
    m_controller.restore(app);
  } catch (const std::exception& error) {
    logLine(kComponent, "Failed to bring back " + app.identifier + ": " + error.what(),
            LogLevel::Warning);
  }
}

void AppBlockEnforcer::releaseEndedBlocks() {
  if (m_hidden.empty() && !m_noticeMatch) return;
  const double date = m_clock.secondsSince1970();
  std::vector<ActiveBlock> blocks;
  try {
    const auto policy = readPolicy(date);
    blocks = BlockPolicyEngine::activeBlocks(policy.rules, policy.states, date);
  } catch (const std::exception& error) {
    logLine(kComponent,
            std::string("Failed to read the blocks behind hidden apps: ") + error.what(),
            LogLevel::Error);
    return;
  }
  std::vector<AppBlockCandidate> released;
  std::erase_if(m_hidden, [&](Hidden& hidden) {
    if (const auto* block = stillInForce(hidden.match, blocks)) {
      hidden.match.activeBlock = *block;  // a changed end is waited for instead
      return false;
    }
    // Another block may hold it still (its category's, say).
    std::optional<AppBlockMatch> other;
    try {
      other = match(hidden.app, blocks);
    } catch (const std::exception&) {
      // An unusable category cannot hold an application its own block let go.
    }
    if (other) {
      hidden.match = *other;
      return false;
    }
    released.push_back(hidden.app);
    return true;
  });
  for (const auto& app : released) restore(app);
  if (m_noticeMatch) {
    if (const auto* block = stillInForce(*m_noticeMatch, blocks)) {
      m_noticeMatch->activeBlock = *block;
    } else {
      m_noticeMatch.reset();
      m_presenter.withdraw();
    }
  }
  if (m_releaseChanged) m_releaseChanged();
}

void AppBlockEnforcer::releaseAll() {
  auto hidden = std::move(m_hidden);
  m_hidden.clear();
  for (const auto& entry : hidden) restore(entry.app);
  if (m_noticeMatch) {
    m_noticeMatch.reset();
    m_presenter.withdraw();
  }
  if (m_releaseChanged) m_releaseChanged();
}

std::optional<double> AppBlockEnforcer::nextRelease() const {
  std::optional<double> next;
  auto consider = [&](const AppBlockMatch& match) {
    const double end = match.activeBlock.effectiveBlockedUntil;
    if (!isIndefiniteBlockEnd(end) && (!next || end < *next)) next = end;
  };
  for (const auto& hidden : m_hidden) consider(hidden.match);
  if (m_noticeMatch) consider(*m_noticeMatch);
  return next;
}

std::vector<AppBlockCandidate> AppBlockEnforcer::hiddenApps() const {
  std::vector<AppBlockCandidate> apps;
  for (const auto& hidden : m_hidden) apps.push_back(hidden.app);
  return apps;
}

}  // namespace kelvra
