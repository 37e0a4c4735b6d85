#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/preferences.h"
#include "blocking/block_policy_engine.h"
#include "blocking/block_rule_store.h"
#include "blocking/enforcement/app_controlling.h"

namespace kelvra {

enum class AppBlockEnforcementAction { showCountdownAndHide, hide, terminate, notifyOnly };
std::string_view rawValue(AppBlockEnforcementAction action);
std::optional<AppBlockEnforcementAction> appBlockEnforcementActionFromRaw(std::string_view raw);

enum class AppBlockMatchKind { app, category };
std::string_view rawValue(AppBlockMatchKind kind);

struct AppBlockMatch {
  AppBlockMatchKind kind = AppBlockMatchKind::app;
  BlockTarget target;
  ActiveBlock activeBlock;
  std::optional<std::string> category;
  friend bool operator==(const AppBlockMatch&, const AppBlockMatch&) = default;
};

struct AppBlockEnforcementResult {
  AppBlockCandidate app;
  AppBlockMatch match;
  AppBlockEnforcementAction action = AppBlockEnforcementAction::showCountdownAndHide;
  double enforcedAt = 0;
  double blockedUntil = 0;
  bool didPerformAction = false;
  bool wasThrottled = false;
  std::optional<std::string> errorDescription;
  friend bool operator==(const AppBlockEnforcementResult&, const AppBlockEnforcementResult&) = default;
};

struct AppBlockCategoryResolver {
  using Lookup = std::function<std::optional<std::string>(const std::string&)>;
  Lookup categoryForApp;          // the user's mapping; a failure counts as none
  Lookup fallbackCategoryForApp;  // what the application itself declares
};

// The notice's window title, which window-manager rules name it by.
inline constexpr std::string_view kAppBlockNoticeTitle = "Blocked by kelvra";

class AppBlockNoticePresenting {
 public:
  virtual ~AppBlockNoticePresenting() = default;
  virtual void present(const AppBlockCandidate& app, const AppBlockMatch& match, double blockedUntil,
                       AppBlockEnforcementAction action) = 0;
  // After the action of the notice shown last: whether it was carried out,
  // so the notice never claims an app was hidden when it was not.
  virtual void actionFinished(bool didPerformAction) { (void)didPerformAction; }
  // Before the first notice: where hiding puts an application.
  virtual void setHidePlace(AppBlockHidePlace place) { (void)place; }
  // The block the shown notice names is no longer in force.
  virtual void withdraw() {}
};

// The rules and states an evaluation reads.
struct AppBlockPolicySnapshot {
  std::vector<BlockRule> rules;
  std::vector<BlockState> states;
};

// Turns active app and category blocks into an effect when an application
// comes to the front: the notice first, then the configured action, then one
// audit event. What it hid it brings back, and the notice it withdraws, once
// no block holds the application any more (releaseEndedBlocks, called when
// rules or states change and when the next block behind them ends) and at
// Quit (releaseAll). Runs on the main thread; the last-action table has its
// own lock.
class AppBlockEnforcer {
 public:
  struct Settings {
    std::set<std::string> protectedAppIdentifiers = defaultProtectedAppIdentifiers();
    double throttleInterval = 5.0;
    bool shouldLogAuditEvents = true;
    AppBlockEnforcementAction action = AppBlockEnforcementAction::showCountdownAndHide;
    bool allowProtectedApps = false;
    bool enabled = true;
  };

  AppBlockEnforcer(std::shared_ptr<const BlockRuleStore> store, AppBlockCategoryResolver categoryResolver,
                   AppBlockControlling& controller, AppBlockNoticePresenting& presenter,
                   const Clock& clock, Settings settings);

  // The settings the preferences ask for (read once).
  static Settings settingsFromPreferences(const PreferencesStore& preferences);
  static AppBlockEnforcementAction configuredAction(const PreferencesStore& preferences);
  static bool isEnforcementEnabled(const PreferencesStore& preferences);
  // File managers, settings, terminals, the desktop shell and panels, system
  // monitors, screen lockers, and this application.
  static std::set<std::string> defaultProtectedAppIdentifiers();

  // Where evaluations read rules and states (may throw): by default the
  // store, after clearing expired blocks; the live enforcer reads a copy kept
  // in memory, so a window switch opens no database on the main thread.
  using PolicyReader = std::function<AppBlockPolicySnapshot()>;
  void setPolicyReader(PolicyReader reader) { m_policyReader = std::move(reader); }
  // Where audit events go (by default straight into the store).
  using AuditWriter = std::function<void(const BlockAuditEvent&)>;
  void setAuditWriter(AuditWriter writer) { m_auditWriter = std::move(writer); }

  std::optional<AppBlockEnforcementResult> evaluateFrontmostApp(const AppBlockCandidate& app);
  bool isProtected(const AppBlockCandidate& app) const;
  // Throws BlockRuleValidationError (empty app or category key).
  std::optional<AppBlockMatch> match(const AppBlockCandidate& app,
                                     const std::vector<ActiveBlock>& blocks) const;
  bool perform(AppBlockEnforcementAction action, const AppBlockCandidate& app);
  void recordAudit(const AppBlockEnforcementResult& result) const;

  // Brings back every application this enforcer hid that no block in force
  // holds any more (switched off, removed or ended), and withdraws the
  // notice whose block is no longer in force. Reads the policy as
  // evaluations do; when that fails nothing changes (one log line).
  void releaseEndedBlocks();
  // Brings back everything this enforcer hid and withdraws the notice.
  void releaseAll();
  // The earliest end of a block behind a hidden application or the notice
  // (blocks without end left out): when releaseEndedBlocks has work next.
  std::optional<double> nextRelease() const;
  // Called after an evaluation or release that may have changed nextRelease().
  void setReleaseChanged(std::function<void()> handler) { m_releaseChanged = std::move(handler); }
  // The applications hidden now and still to bring back.
  std::vector<AppBlockCandidate> hiddenApps() const;

 private:
  std::shared_ptr<const BlockRuleStore> m_store;
  BlockPolicyEngine m_engine;
  AppBlockCategoryResolver m_categoryResolver;
  AppBlockControlling& m_controller;
  AppBlockNoticePresenting& m_presenter;
  const Clock& m_clock;
  Settings m_settings;
  PolicyReader m_policyReader;
  AuditWriter m_auditWriter;
  mutable std::mutex m_lock;
  std::map<std::string, double> m_lastActionByAppIdentifier;

  AppBlockPolicySnapshot readPolicy(double date) const;
  void prepareNotice();
  void restore(const AppBlockCandidate& app);

  // An application this enforcer hid, and the match that holds it.
  struct Hidden {
    AppBlockCandidate app;
    AppBlockMatch match;
  };
  std::vector<Hidden> m_hidden;
  // The match the notice on show names.
  std::optional<AppBlockMatch> m_noticeMatch;
  bool m_noticePrepared = false;
  std::function<void()> m_releaseChanged;
};

}  // namespace kelvra
