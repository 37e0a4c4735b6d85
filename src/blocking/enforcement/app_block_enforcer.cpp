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
  const bool appMatches = std::any_of(blocks.begin(), blocks.end(), [&](const ActiveBlock& block) {
    return enforceable(block, BlockTargetType::app) &&
           (block.state.target.value == appKey || block.state.target.value == app.identifier);
  });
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

  for (const auto& block : blocks) {
    if (!enforceable(block, BlockTargetType::app)) continue;
    const auto& value = block.state.target.value;
    if (value == appKey || value == app.identifier) {
      return AppBlockMatch{AppBlockMatchKind::app, BlockTarget{BlockTargetType::app, appKey, trimmed},
                           block, category};
    }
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
    AppBlockPolicySnapshot policy;
    if (m_policyReader) {
      // Blocks that ended are left to the next cleanup; activeBlocks skips them.
      policy = m_policyReader();
    } else {
      m_engine.clearExpiredBlocks(date);
      policy.rules = m_store->fetchRules(true);
      policy.states = m_store->fetchStates();
    }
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

  m_presenter.present(app, *found, result.blockedUntil, m_settings.action);
  try {
    result.didPerformAction = perform(m_settings.action, app);
  } catch (const std::exception& error) {
    result.didPerformAction = false;
    result.errorDescription = error.what();
  }
  m_presenter.actionFinished(result.didPerformAction);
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

}  // namespace kelvra
