#include "blocking/ui/blocking_screen_model.h"

#include <QDateTime>
#include <QLocale>
#include <QVariantMap>
#include <algorithm>

#include "base/data_access.h"
#include "base/perf_trace.h"
#include "blocking/block_target_rules.h"
#include "blocking/enforcement/app_block_enforcer.h"
#include "blocking/manual_block_states.h"

namespace kelvra {
namespace {

constexpr const char* kLoadLabel = "KelvraBlockingView.loadData";
constexpr const char* kChangeLabel = "KelvraBlockingView.change";
constexpr const char* kDiagnosticsLabel = "KelvraBlockingView.refreshDiagnostics";
constexpr const char* kReconcileLabel = "KelvraBlockingView.reconcileWebsiteBlocks";

const QString kAllOff = QStringLiteral("All blocks are off. Websites and apps are viewable again.");

QString q(const std::string& text) {
  return QString::fromStdString(text);
}

DataAccessScope screenScope() {
  return DataAccessScope::screen(NavigationDestination::blocking);
}

// A whole-site website block: the changes that reach the hosts file.
bool reachesHostsFile(const BlockTarget& target) {
  return target.type == BlockTargetType::domain && !isWebsitePathTarget(target.type, target.value);
}

std::string describeCurrentException() {
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
  }
  return "Unknown error";
}

}  // namespace

BlockingScreenModel::BlockingScreenModel(QObject* parent)
    : QObject(parent),
      m_clock(std::shared_ptr<const Clock>(&Clock::system(), [](const Clock*) {})),
      m_queue(std::make_shared<SerialQueue>(QStringLiteral("kelvra.blocking-screen"))) {
  m_formCheck.setSingleShot(true);
  m_formCheck.setInterval(kFormCheckDelayMs);
  connect(&m_formCheck, &QTimer::timeout, this, &BlockingScreenModel::runFormCheck);
}

BlockingScreenModel::~BlockingScreenModel() {
  m_loads.reset();
  m_diagnosticsRuns.reset();
  // A queue waits for its jobs when it goes; a store call under way must not
  // hold up closing the screen, so a worker waits instead.
  BackgroundExecutor().submit([queue = std::move(m_queue)]() mutable { queue.reset(); });
}

void BlockingScreenModel::setContext(ScreenContext* context) {
  if (m_context == context) return;
  if (m_context) disconnect(m_context, nullptr, this, nullptr);
  m_context = context;
  m_loads.reset();
  m_diagnosticsRuns.reset();
  if (context) {
    auto options = [context](const char* label, QThreadPool* pool) {
      ScreenLoadRunner::Options options;
      options.scope = screenScope();
      options.traceLabel = label;
      QPointer<ScreenContext> owner(context);
      options.environment = [owner] { return owner ? owner->environment() : ScreenEnvironment{}; };
      options.epoch = [owner] { return owner ? owner->environmentGeneration() : 0; };
      options.pendingWorkOwner = owner;
      options.pool = pool;
      return options;
    };
    // Reloads queue behind the changes on the screen's own queue.
    m_loads = std::make_unique<ScreenLoadRunner>(options(kLoadLabel, m_queue->threadPool()));
    m_diagnosticsRuns = std::make_unique<ScreenLoadRunner>(options(kDiagnosticsLabel, nullptr));
    connect(m_loads.get(), &ScreenLoadRunner::isLoadingChanged, this,
            &BlockingScreenModel::isLoadingChanged);
    connect(context, &ScreenContext::environmentChanged, this,
            &BlockingScreenModel::environmentChanged);
    context->observePreference("appCategoryBlockEnforcementAction", this, [this] { rebuild(); });
    context->observePreference("appCategoryBlockEnforcementAllowProtectedApps", this,
                               [this] { runFormCheck(); });
  }
  Q_EMIT contextChanged();
  Q_EMIT isLoadingChanged();
  if (context) start();
}

bool BlockingScreenModel::isDemo() const {
  return m_context && m_context->isDemo();
}

bool BlockingScreenModel::isLoading() const {
  return m_loads && m_loads->isLoading();
}

quint64 BlockingScreenModel::epoch() const {
  return m_context ? m_context->environmentGeneration() : 0;
}

ScreenEnvironment BlockingScreenModel::environment() const {
  return m_context ? m_context->environment() : ScreenEnvironment{};
}

void BlockingScreenModel::environmentChanged() {
  Q_EMIT contextChanged();
  start();
}

void BlockingScreenModel::start() {
  resetForEnvironment();
  refresh();
}

void BlockingScreenModel::resetForEnvironment() {
  if (m_loads) m_loads->cancel();
  if (m_diagnosticsRuns) m_diagnosticsRuns->cancel();
  m_reloadContinuations.clear();
  m_diagnosticsContinuations.clear();
  m_reconcileWaiting.clear();
  m_hasLoaded = false;
  m_rules.clear();
  m_states.clear();
  m_activeBlocks.clear();
  m_helperStatus = DomainBlockHelperStatus::unavailable();
  m_pending.clear();
  m_errorMessage.clear();
  m_syncErrorMessage.clear();
  m_isAdding = false;
  m_pathNoticeMessage.clear();
  m_isInstallingHelper = false;
  m_helperSetupStatus.clear();
  m_diagnostics.reset();
  m_bulkActionStatus.clear();
  m_isRunningBulkAction = false;
  rebuild();
  runFormCheck();
  Q_EMIT messagesChanged();
  Q_EMIT formChanged();
  Q_EMIT pathNoticeChanged();
  Q_EMIT safetyChanged();
}

// Loads and follow-ups ----------------------------------------------------------

void BlockingScreenModel::refresh() {
  if (!m_context) return;
  const auto e = epoch();
  const auto env = environment();
  const bool reconciles =
      env.mode == AppMode::live && env.domainBlockReconciler && env.blockStateQueue;
  requestReload([this, e, reconciles] {
    if (!reconciles) {
      refreshDiagnostics();
      return;
    }
    requestReconcile([this, e](const QString&) {
      if (e != epoch()) return;
      requestReload([this] { refreshDiagnostics(); });
    });
  });
}

void BlockingScreenModel::requestReload(Continuation then) {
  if (!m_loads) return;
  if (then) m_reloadContinuations.push_back(std::move(then));
  m_loads->request(
      "reload",
      [clock = m_clock](const ScreenEnvironment& env) {
        if (!env.blockingRuleStore || !env.blockingHelperStatusProvider)
          return BlockingReloadResult{};
        return BlockingViewModel::readForReload(*env.blockingRuleStore,
                                                *env.blockingHelperStatusProvider, *clock);
      },
      [this](LoadResult<BlockingReloadResult> result) { applyReload(result); });
}

void BlockingScreenModel::applyReload(LoadResult<BlockingReloadResult>& result) {
  if (result.ok()) {
    auto& read = result.value();
    // In place: what the reload did not reach keeps its value.
    if (read.rules) m_rules = std::move(*read.rules);
    if (read.states) m_states = std::move(*read.states);
    if (read.activeBlocks) m_activeBlocks = std::move(*read.activeBlocks);
    if (read.helperStatus) m_helperStatus = std::move(*read.helperStatus);
    m_errorMessage = read.errorMessage ? q(*read.errorMessage) : QString();
  } else {
    m_errorMessage = q(result.errorMessage());
  }
  m_hasLoaded = true;
  rebuild();
  Q_EMIT messagesChanged();
  // Requests superseded by this one continue after it.
  auto continuations = std::move(m_reloadContinuations);
  m_reloadContinuations.clear();
  for (auto& then : continuations) then();
}

void BlockingScreenModel::refreshDiagnostics(Continuation then) {
  if (then) m_diagnosticsContinuations.push_back(std::move(then));
  const auto env = environment();
  auto finish = [this] {
    Q_EMIT safetyChanged();
    auto continuations = std::move(m_diagnosticsContinuations);
    m_diagnosticsContinuations.clear();
    for (auto& next : continuations) next();
  };
  if (!m_diagnosticsRuns || env.mode == AppMode::demo || !env.blockingDiagnostics) {
    if (m_diagnosticsRuns) m_diagnosticsRuns->cancel();
    m_diagnostics.reset();
    finish();
    return;
  }
  m_diagnosticsRuns->request(
      "run", [](const ScreenEnvironment& env) { return env.blockingDiagnostics->run(); },
      [this, finish](LoadResult<BlockingDiagnosticsReport> result) {
        if (result.ok()) m_diagnostics = result.value();
        finish();
      });
}

void BlockingScreenModel::requestReconcile(std::function<void(QString error)> done) {
  const auto env = environment();
  if (env.mode != AppMode::live || !env.domainBlockReconciler || !env.blockStateQueue) {
    done(QString());
    return;
  }
  if (m_reconcileRunning) {
    // One run after the one under way stands for every request made meanwhile.
    m_reconcileWaiting.push_back(std::move(done));
    return;
  }
  startReconcile({std::move(done)});
}

void BlockingScreenModel::startReconcile(std::vector<std::function<void(QString)>> waiting) {
  const auto env = environment();
  if (env.mode != AppMode::live || !env.domainBlockReconciler || !env.blockStateQueue) {
    for (auto& done : waiting) done(QString());
    return;
  }
  m_reconcileRunning = true;
  const auto e = epoch();
  auto pending = std::make_shared<ScreenContext::PendingWork>(m_context->holdPendingWork());
  QPointer<BlockingScreenModel> self(this);
  DataAccessContext::withScope(screenScope(), [&] {
    env.blockStateQueue->submit([self, reconciler = env.domainBlockReconciler, clock = m_clock, e,
                                 pending, waiting = std::move(waiting)] {
      const double begun = PerfTrace::begin(kReconcileLabel);
      QString error;
      try {
        reconciler->reconcile(clock->secondsSince1970());
      } catch (...) {
        error = q(describeCurrentException());
      }
      PerfTrace::end(kReconcileLabel, begun);
      postToMainThread([self, e, pending, waiting, error] {
        pending->release();
        if (!self) return;
        self->m_reconcileRunning = false;
        if (e == self->epoch()) {
          self->m_syncErrorMessage = error;
          Q_EMIT self->messagesChanged();
          for (const auto& done : waiting) done(error);
        }
        if (self && !self->m_reconcileWaiting.empty()) {
          auto next = std::move(self->m_reconcileWaiting);
          self->m_reconcileWaiting.clear();
          self->startReconcile(std::move(next));
        }
      });
    });
  });
}

void BlockingScreenModel::refreshAfterBlockChange(bool syncWebsiteBlocks) {
  if (!syncWebsiteBlocks) {
    refreshDiagnostics();
    return;
  }
  const auto e = epoch();
  requestReconcile([this, e](const QString&) {
    if (e != epoch()) return;
    requestReload([this] { refreshDiagnostics(); });
  });
}

// Changes ------------------------------------------------------------------------

void BlockingScreenModel::submitChange(const char* detail, Change change,
                                       std::function<void(ChangeOutcome&)> applied) {
  const auto env = environment();
  if (!m_context || !env.blockingRuleStore) return;
  BlockingViewModel copy(env.blockingRuleStore, env.blockingHelperStatusProvider, m_clock);
  // Rules whose deletion is under way are gone for the next change already.
  for (const auto& rule : m_rules) {
    const auto pending = m_pending.find(q(rule.id.text()));
    if (pending == m_pending.end() || !pending->second.deleted) copy.rules.push_back(rule);
  }
  copy.states = m_states;
  copy.activeBlocks = m_activeBlocks;
  const auto e = epoch();
  auto pending = std::make_shared<ScreenContext::PendingWork>(m_context->holdPendingWork());
  QPointer<BlockingScreenModel> self(this);
  DataAccessContext::withScope(screenScope(), [&] {
    m_queue->submit([self, copy = std::move(copy), change = std::move(change),
                     applied = std::move(applied), e, pending, detail]() mutable {
      const double begun = PerfTrace::begin(kChangeLabel, detail);
      auto outcome = std::make_shared<ChangeOutcome>();
      try {
        outcome->savedRule = change(copy);
        outcome->rules = std::move(copy.rules);
        outcome->states = std::move(copy.states);
        outcome->activeBlocks = std::move(copy.activeBlocks);
      } catch (...) {
        outcome->error = describeCurrentException();
      }
      PerfTrace::end(kChangeLabel, begun, detail);
      postToMainThread([self, outcome, applied, e, pending] {
        pending->release();
        if (!self || self->epoch() != e) return;
        applied(*outcome);
      });
    });
  });
}

void BlockingScreenModel::applyStore(ChangeOutcome& outcome) {
  m_rules = std::move(outcome.rules);
  m_states = std::move(outcome.states);
  m_activeBlocks = std::move(outcome.activeBlocks);
  m_hasLoaded = true;
  m_errorMessage.clear();
  Q_EMIT messagesChanged();
}

const BlockRule* BlockingScreenModel::ruleById(const QString& ruleId) const {
  const auto id = BlockUuid::parse(ruleId.toStdString());
  if (!id) return nullptr;
  const auto found = std::find_if(m_rules.begin(), m_rules.end(),
                                  [&](const BlockRule& rule) { return rule.id == *id; });
  return found == m_rules.end() ? nullptr : &*found;
}

void BlockingScreenModel::setRuleEnabled(const QString& ruleId, bool enabled) {
  const BlockRule* rule = ruleById(ruleId);
  if (!rule) return;
  const auto shown = m_pending.find(ruleId);
  if (shown != m_pending.end() && shown->second.deleted) return;
  const bool isOn =
      shown != m_pending.end() && shown->second.enabled ? *shown->second.enabled : rule->enabled;
  if (isOn == enabled) return;
  const quint64 ticket = ++m_nextTicket;
  m_pending[ruleId] = PendingChange{ticket, enabled, false};
  rebuild();
  const bool sync = reachesHostsFile(rule->target);
  submitChange(
      "setRuleEnabled",
      [rule = *rule, enabled](BlockingViewModel& model) -> std::optional<BlockRule> {
        model.setRuleEnabled(rule, enabled);
        return std::nullopt;
      },
      [this, ruleId, ticket, sync](ChangeOutcome& outcome) {
        const auto pending = m_pending.find(ruleId);
        if (pending != m_pending.end() && pending->second.ticket == ticket)
          m_pending.erase(pending);
        if (outcome.error) {
          setErrorMessage(q(*outcome.error));
          rebuild();
          return;
        }
        applyStore(outcome);
        rebuild();
        refreshAfterBlockChange(sync);
      });
}

void BlockingScreenModel::deleteRule(const QString& ruleId) {
  const BlockRule* rule = ruleById(ruleId);
  if (!rule) return;
  const auto shown = m_pending.find(ruleId);
  if (shown != m_pending.end() && shown->second.deleted) return;
  const quint64 ticket = ++m_nextTicket;
  m_pending[ruleId] = PendingChange{ticket, std::nullopt, true};
  rebuild();
  const bool sync = reachesHostsFile(rule->target);
  submitChange(
      "deleteRule",
      [id = rule->id](BlockingViewModel& model) -> std::optional<BlockRule> {
        model.deleteRule(id, true);
        return std::nullopt;
      },
      [this, ruleId, ticket, sync](ChangeOutcome& outcome) {
        const auto pending = m_pending.find(ruleId);
        if (pending != m_pending.end() && pending->second.ticket == ticket)
          m_pending.erase(pending);
        if (outcome.error) {
          setErrorMessage(q(*outcome.error));
          rebuild();
          return;
        }
        applyStore(outcome);
        rebuild();
        refreshAfterBlockChange(sync);
      });
}

void BlockingScreenModel::turnOffAllBlocks() {
  if (!m_context || m_isRunningBulkAction) return;
  m_isRunningBulkAction = true;
  m_bulkActionStatus.clear();
  Q_EMIT safetyChanged();
  std::vector<std::pair<QString, quint64>> tickets;
  for (const auto& rule : rulesAsShown()) {
    if (!rule.enabled) continue;
    const auto id = q(rule.id.text());
    tickets.emplace_back(id, ++m_nextTicket);
    m_pending[id] = PendingChange{tickets.back().second, false, false};
  }
  rebuild();
  const auto e = epoch();
  submitChange(
      "turnOffAllBlocks",
      [](BlockingViewModel& model) -> std::optional<BlockRule> {
        model.turnOffAllBlocks();
        return std::nullopt;
      },
      [this, tickets, e](ChangeOutcome& outcome) {
        for (const auto& [id, ticket] : tickets) {
          const auto pending = m_pending.find(id);
          if (pending != m_pending.end() && pending->second.ticket == ticket)
            m_pending.erase(pending);
        }
        const bool failed = outcome.error.has_value();
        if (failed) {
          // Whatever was switched off before the failure shows after the reload below.
          m_bulkActionStatus = q(*outcome.error);
        } else {
          applyStore(outcome);
        }
        rebuild();
        const auto finish = [this, e] {
          if (e != epoch()) return;
          requestReload([this, e] {
            refreshDiagnostics([this, e] {
              if (e != epoch()) return;
              m_isRunningBulkAction = false;
              Q_EMIT safetyChanged();
            });
          });
        };
        // Live, "off" is said only once the websites are unblocked too.
        requestReconcile([this, e, failed, finish](const QString& error) {
          if (e != epoch()) return;
          if (!failed) {
            m_bulkActionStatus =
                error.isEmpty()
                    ? kAllOff
                    : QStringLiteral(
                          "All blocks are off, but websites could not be unblocked yet: ") +
                          error;
          }
          Q_EMIT safetyChanged();
          finish();
        });
      });
}

void BlockingScreenModel::installHelper() {
  if (!m_context || m_isInstallingHelper) return;
  m_isInstallingHelper = true;
  const bool demo = isDemo();
  m_helperSetupStatus =
      demo ? QStringLiteral("Demo mode simulates the helper; no system files are changed.")
           : QStringLiteral(
                 "Your system will ask once for an administrator password so kelvra can install "
                 "its website "
                 "blocking helper.");
  Q_EMIT helperChanged();
  const auto e = epoch();
  const auto finish = [this, e] {
    m_isInstallingHelper = false;
    Q_EMIT helperChanged();
    if (e != epoch()) return;
    requestReload([this] { refreshDiagnostics(); });
  };
  const auto installer = environment().installDomainBlockHelper;
  if (demo || !installer) {
    if (!demo)
      m_helperSetupStatus = QStringLiteral(
          "The website blocking helper cannot be installed from this run of kelvra.");
    finish();
    return;
  }
  QPointer<BlockingScreenModel> self(this);
  installer([self, e, finish](QString error) {
    if (!self || self->epoch() != e) return;
    if (!error.isEmpty()) {
      self->m_helperSetupStatus = error;
      finish();
      return;
    }
    self->requestReconcile([self, e, finish](const QString& reconcileError) {
      if (!self || self->epoch() != e) return;
      self->m_helperSetupStatus =
          reconcileError.isEmpty()
              ? QStringLiteral(
                    "Helper installed. Website blocks now apply without another password prompt.")
              : QStringLiteral("Helper installed, but website blocks could not be applied: ") +
                    reconcileError;
      finish();
    });
  });
}

void BlockingScreenModel::runDiagnostics() {
  refreshDiagnostics();
}

void BlockingScreenModel::toggleGroupCollapsed(const QString& groupId) {
  if (m_collapsedGroups.contains(groupId)) {
    m_collapsedGroups.remove(groupId);
  } else {
    m_collapsedGroups.insert(groupId);
  }
  rebuild();
}

void BlockingScreenModel::dismissPathNotice() {
  if (m_pathNoticeMessage.isEmpty()) return;
  m_pathNoticeMessage.clear();
  Q_EMIT pathNoticeChanged();
}

void BlockingScreenModel::setErrorMessage(const QString& message) {
  m_errorMessage = message;
  Q_EMIT messagesChanged();
}

// The add form -------------------------------------------------------------------

QString BlockingScreenModel::targetType() const {
  return q(std::string(rawValue(m_targetType)));
}

void BlockingScreenModel::setTargetType(const QString& type) {
  const auto parsed = blockTargetTypeFromRaw(type.toStdString());
  if (!parsed || *parsed == BlockTargetType::category || *parsed == m_targetType) return;
  m_targetType = *parsed;
  Q_EMIT formChanged();
  runFormCheck();
}

void BlockingScreenModel::editTargetValue(const QString& text) {
  if (text == m_targetValue) return;
  m_targetValue = text;
  Q_EMIT formChanged();
  if (text.trimmed().isEmpty()) {
    runFormCheck();
  } else {
    m_formCheck.start();
  }
}

void BlockingScreenModel::editDisplayName(const QString& text) {
  if (text == m_displayName) return;
  m_displayName = text;
  Q_EMIT formChanged();
  m_formCheck.start();
}

void BlockingScreenModel::pickSuggestion(const QString& appId) {
  m_targetValue = appId;
  Q_EMIT formChanged();
  runFormCheck();
}

QString BlockingScreenModel::valueCaption() const {
  switch (m_targetType) {
    case BlockTargetType::domain:
      return QStringLiteral("example.com or example.com/path");
    case BlockTargetType::app:
      return QStringLiteral("App ID or app name");
    case BlockTargetType::category:
      return QStringLiteral("Category name");
  }
  return {};
}

bool BlockingScreenModel::canAdd() const {
  return !m_isAdding && !m_targetValue.trimmed().isEmpty();
}

QString BlockingScreenModel::pathNote() const {
  if (m_targetType != BlockTargetType::domain ||
      environment().blockingCapabilities.canScriptBrowserTabs())
    return {};
  return QStringLiteral(
      "A block with a path (example.com/videos) is enforced in browsers connected through the browser "
      "bridge, and none is connected now. Set it up in Settings, Web Browsers, or block the whole site.");
}

BlockInputContext BlockingScreenModel::inputContext() const {
  BlockInputContext context;
  if (m_context) {
    context.registry = m_context->appRegistry().get();
    if (const auto& preferences = m_context->preferences()) {
      context.allowProtectedApps =
          preferences->boolValue("appCategoryBlockEnforcementAllowProtectedApps").value_or(false);
    }
  }
  context.protectedAppIdentifiers = AppBlockEnforcer::defaultProtectedAppIdentifiers();
  return context;
}

void BlockingScreenModel::runFormCheck() {
  m_formCheck.stop();
  const auto context = inputContext();
  m_check = checkBlockInput(m_targetType, m_targetValue.toStdString(), m_displayName.toStdString(),
                            context);
  m_suggestions.clear();
  if (m_targetType == BlockTargetType::app && context.registry &&
      !m_targetValue.trimmed().isEmpty()) {
    QStringList ids;
    for (const auto& entry :
         kelvra::appSuggestions(context.registry->allEntries(), m_targetValue.toStdString(), 6)) {
      // A picked suggestion needs no list below it.
      if (q(entry.id) == m_targetValue.trimmed()) {
        m_suggestions.clear();
        ids.clear();
        break;
      }
      QVariantMap suggestion;
      suggestion.insert(QStringLiteral("id"), q(entry.id));
      suggestion.insert(QStringLiteral("name"), q(entry.name));
      m_suggestions.push_back(suggestion);
      ids.push_back(q(entry.id));
    }
    if (m_context && m_context->iconProvider() && !ids.isEmpty())
      m_context->iconProvider()->prefetch(ids, 6, 40);
  }
  Q_EMIT formCheckChanged();
}

void BlockingScreenModel::addBlock() {
  if (!canAdd()) return;
  runFormCheck();
  if (!m_check.isValid()) {
    setErrorMessage(q(!m_check.error.empty() ? m_check.error : m_check.nameError));
    return;
  }
  BlockingRuleDraft draft;
  draft.targetType = m_targetType;
  draft.targetValue = m_check.value;
  draft.displayName = m_check.displayName.value_or("");
  draft.enabled = true;
  draft.enforcementMode = m_targetType == BlockTargetType::domain
                              ? BlockEnforcementMode::domainNetwork
                              : BlockEnforcementMode::appFocus;
  m_isAdding = true;
  Q_EMIT formChanged();
  submitChange(
      "saveDraft",
      [draft](BlockingViewModel& model) -> std::optional<BlockRule> {
        model.draft = draft;
        return model.saveDraft();
      },
      [this](ChangeOutcome& outcome) {
        m_isAdding = false;
        if (outcome.error) {
          // The form keeps what was typed.
          setErrorMessage(q(*outcome.error));
          Q_EMIT formChanged();
          return;
        }
        const BlockTarget target = outcome.savedRule->target;
        applyStore(outcome);
        m_targetValue.clear();
        m_displayName.clear();
        Q_EMIT formChanged();
        runFormCheck();
        if (isWebsitePathTarget(target.type, target.value)) {
          const QString shown = q(target.displayName ? *target.displayName : target.value);
          const QString host = q(websiteHost(target.value));
          const auto& capabilities = environment().blockingCapabilities;
          if (capabilities.canScriptBrowserTabs()) {
            m_pathNoticeMessage =
                shown + QStringLiteral(
                            " is a path-specific website block. kelvra leaves the rest of the site "
                            "accessible by checking and redirecting the active browser tab through the "
                            "browser bridge.");
          } else {
            m_pathNoticeMessage =
                shown +
                QStringLiteral(
                    " is a path-specific website block. kelvra enforces it in browsers connected through "
                    "the browser bridge, and none is connected now, so this path stays viewable. Install "
                    "the browser bridge in Settings, Web Browsers, and add its extension to your "
                    "browser; or block ") +
                host + QStringLiteral(" instead.");
          }
          // Each installed browser's bridge state (a few small files).
          if (capabilities.browserTabs) {
            for (const auto& browser : capabilities.browserTabs->tabScriptingSupport()) {
              if (browser.state == BrowserTabScriptingSupport::State::browserNotInstalled) continue;
              m_pathNoticeMessage += QStringLiteral("\n") + q(browser.browser) + QStringLiteral(": ") +
                                     q(browser.detail);
            }
          }
          Q_EMIT pathNoticeChanged();
        }
        rebuild();
        refreshAfterBlockChange(reachesHostsFile(target));
      });
}

// What the list shows ------------------------------------------------------------

std::vector<BlockRule> BlockingScreenModel::rulesAsShown() const {
  std::vector<BlockRule> shown;
  shown.reserve(m_rules.size());
  for (const auto& rule : m_rules) {
    const auto pending = m_pending.find(q(rule.id.text()));
    if (pending == m_pending.end()) {
      shown.push_back(rule);
      continue;
    }
    if (pending->second.deleted) continue;
    shown.push_back(rule);
    if (pending->second.enabled) shown.back().enabled = *pending->second.enabled;
  }
  return shown;
}

BlockingEnforcementFacts BlockingScreenModel::enforcementFacts() const {
  BlockingEnforcementFacts facts;
  const auto capabilities = environment().blockingCapabilities;
  facts.browserTabsScriptable = capabilities.canScriptBrowserTabs();
  facts.frontWindowObservable = capabilities.frontWindowObservable;
  if (m_context && m_context->preferences())
    facts.appAction = AppBlockEnforcer::configuredAction(*m_context->preferences());
  using Helper = BlockingEnforcementFacts::WebsiteHelper;
  if (m_helperStatus.installState != DomainBlockHelperInstallState::installed) {
    facts.websiteHelper = Helper::notSetUp;
  } else if (m_helperStatus.lastErrorDescription && !m_helperStatus.lastErrorDescription->empty()) {
    facts.websiteHelper = Helper::failing;
  }
  return facts;
}

void BlockingScreenModel::rebuild() {
  const auto shown = rulesAsShown();
  // The blocks in force as the pending switches will leave them.
  std::vector<ActiveBlock> active;
  for (const auto& block : m_activeBlocks) {
    const auto rule = std::find_if(shown.begin(), shown.end(), [&](const BlockRule& r) {
      return r.target == block.state.target;
    });
    if (rule != shown.end() && !rule->enabled) continue;
    active.push_back(block);
  }
  const double now = m_clock->secondsSince1970();
  for (const auto& rule : shown) {
    const auto pending = m_pending.find(q(rule.id.text()));
    if (pending == m_pending.end() || !pending->second.enabled || !*pending->second.enabled)
      continue;
    ActiveBlock block;
    block.rule = rule;
    block.state = manualBlockState(rule, std::nullopt, now);
    block.effectiveBlockedUntil = indefiniteBlockEndDate;
    block.remainingSeconds = indefiniteBlockEndDate - now;
    active.push_back(std::move(block));
  }

  const auto facts = enforcementFacts();
  const auto rows = BlockingViewModel::makeRows(shown, m_states, active, now);
  std::vector<BlockListLine> lines;
  auto ruleLine = [&](BlockListLine::Kind kind, QString key, const BlockingRuleRow& row, int gap) {
    const auto& target = row.rule.target;
    BlockListLine line;
    line.kind = kind;
    line.key = std::move(key);
    line.ruleId = q(row.rule.id.text());
    line.title = q(displayLabel(row.rule));
    line.text = q(ruleStatusText(row.rule, facts));
    const auto badge = ruleBadge(row.rule, facts);
    line.badge = q(std::string(rawValue(badge)));
    line.badgeText = q(std::string(badgeText(badge)));
    line.isWebsite = target.type == BlockTargetType::domain;
    if (line.isWebsite) line.host = q(websiteHost(target.value));
    line.isOn = row.rule.enabled;
    line.topGap = gap;
    return line;
  };
  for (const auto& item : blockListItems(listedRows(rows))) {
    const int gap = lines.empty() ? 0 : 12;
    if (item.kind == BlockListItem::Kind::single) {
      lines.push_back(ruleLine(BlockListLine::Kind::single, q(item.id), *item.row, gap));
      continue;
    }
    const auto& group = *item.group;
    const QString groupId = q(group.id);
    const bool expanded = !m_collapsedGroups.contains(groupId);
    BlockListLine header;
    if (group.parent) {
      header = ruleLine(BlockListLine::Kind::parent, q(item.id), *group.parent, gap);
    } else {
      header.kind = BlockListLine::Kind::summary;
      header.key = q(item.id);
      header.title = groupId;
      header.text =
          QStringLiteral("Subdomain and path-specific blocks for ") + groupId + QStringLiteral(".");
      const auto badge = groupStateSummary(group, facts);
      header.badge = q(std::string(rawValue(badge)));
      header.badgeText = q(std::string(badgeText(badge)));
      header.isWebsite = true;
      header.host = groupId;
      header.topGap = gap;
    }
    header.groupId = groupId;
    header.nestedCount = static_cast<int>(group.children.size());
    header.isExpanded = expanded;
    lines.push_back(std::move(header));
    if (!expanded) continue;
    for (std::size_t i = 0; i < group.children.size(); ++i) {
      const auto& child = group.children[i];
      auto line = ruleLine(BlockListLine::Kind::nested,
                           QStringLiteral("nested-") + q(child.rule.id.text()), child, 8);
      line.title = q(nestedRowTitle(child, group));
      line.groupId = groupId;
      line.isFirstNested = i == 0;
      line.isLastNested = i + 1 == group.children.size();
      lines.push_back(std::move(line));
    }
  }
  m_blockList.setLines(std::move(lines));
  m_helperSummary = BlockingViewModel::makeHelperSummary(shown, m_helperStatus);
  Q_EMIT listChanged();
  Q_EMIT helperChanged();
}

// The cards ----------------------------------------------------------------------

bool BlockingScreenModel::showsHelperCard() const {
  return !m_helperSetupStatus.isEmpty() ||
         m_helperSummary.kind != BlockingHelperSummary::Kind::noWebsiteBlocks;
}

QString BlockingScreenModel::helperSymbol() const {
  using Kind = BlockingHelperSummary::Kind;
  switch (m_helperSummary.kind) {
    case Kind::noWebsiteBlocks:
      return QStringLiteral("checkmark.circle");
    case Kind::needsSetup:
      return QStringLiteral("lock.open.trianglebadge.exclamationmark");
    case Kind::needsUpgrade:
      return QStringLiteral("arrow.triangle.2.circlepath");
    case Kind::ready:
      return QStringLiteral("lock.shield.fill");
    case Kind::problem:
      return QStringLiteral("exclamationmark.triangle.fill");
  }
  return {};
}

QStringList BlockingScreenModel::symbolNames() {
  return {QStringLiteral("checkmark.circle"),
          QStringLiteral("lock.open.trianglebadge.exclamationmark"),
          QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("lock.shield.fill"),
          QStringLiteral("exclamationmark.triangle.fill")};
}

QString BlockingScreenModel::helperTone() const {
  using Kind = BlockingHelperSummary::Kind;
  switch (m_helperSummary.kind) {
    case Kind::noWebsiteBlocks:
    case Kind::ready:
      return QStringLiteral("positive");
    case Kind::needsSetup:
    case Kind::needsUpgrade:
      return QStringLiteral("warning");
    case Kind::problem:
      return QStringLiteral("danger");
  }
  return QStringLiteral("positive");
}

QString BlockingScreenModel::helperStatusText() const {
  using Kind = BlockingHelperSummary::Kind;
  switch (m_helperSummary.kind) {
    case Kind::noWebsiteBlocks:
      return QStringLiteral(
          "No website blocks are on. App blocking runs locally through frontmost-app observation.");
    case Kind::needsSetup:
      return QStringLiteral(
          "Website blocks are on, but system-wide website enforcement needs one-time helper "
          "setup.");
    case Kind::needsUpgrade:
      return QStringLiteral(
          "The website blocking helper should be upgraded before enforcing website blocks.");
    case Kind::ready:
      return QStringLiteral(
          "Website blocks are ready. The helper will make blocked websites unviewable until their "
          "switch is turned "
          "off.");
    case Kind::problem:
      return QStringLiteral("Helper reported a problem: ") + q(m_helperSummary.message);
  }
  return {};
}

QString BlockingScreenModel::helperActionTitle() const {
  using Kind = BlockingHelperSummary::Kind;
  if (m_helperSummary.kind == Kind::needsSetup) return QStringLiteral("Set up helper once");
  if (m_helperSummary.kind == Kind::needsUpgrade) return QStringLiteral("Upgrade helper");
  // Installing again rewrites the helper and mends the modes of its files.
  if (m_helperSummary.kind == Kind::problem) return QStringLiteral("Repair helper");
  return {};
}

QString BlockingScreenModel::diagnosticsSummary() const {
  if (!m_diagnostics) {
    return QStringLiteral(
        "Blocks are controlled by their switches. Diagnostics can verify helper and recovery "
        "state.");
  }
  const auto& report = *m_diagnostics;
  const auto ranAt = QLocale().toString(
      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(report.generatedAt * 1000)).time(),
      QLocale::LongFormat);
  const auto total = static_cast<int>(report.checks.size());
  const auto passed = static_cast<int>(
      std::count_if(report.checks.begin(), report.checks.end(), [](const BlockingDiagnosticCheck& check) {
        return check.severity == BlockingDiagnosticSeverity::healthy;
      }));
  const QString ran = QStringLiteral("Diagnostics ran at %1: ").arg(ranAt);
  switch (report.overallSeverity) {
    case BlockingDiagnosticSeverity::healthy:
      return ran + QStringLiteral("all %1 checks passed. Blocking diagnostics are healthy. ").arg(total) +
             QString::number(report.activeBlockCount) + QStringLiteral(" block(s) are on.");
    case BlockingDiagnosticSeverity::degraded:
      return ran + QStringLiteral("%1 of %2 checks passed; the others need attention.").arg(passed).arg(total);
    case BlockingDiagnosticSeverity::broken:
      return ran + QStringLiteral("%1 of %2 checks passed; something is broken and needs attention.")
                       .arg(passed)
                       .arg(total);
  }
  return {};
}

QVariantList BlockingScreenModel::diagnosticsChecks() const {
  QVariantList checks;
  if (!m_diagnostics) return checks;
  for (const auto& check : m_diagnostics->checks) {
    QString result;
    QString tone;
    switch (check.severity) {
      case BlockingDiagnosticSeverity::healthy:
        result = QStringLiteral("Passed");
        tone = QStringLiteral("positive");
        break;
      case BlockingDiagnosticSeverity::degraded:
        result = QStringLiteral("Needs attention");
        tone = QStringLiteral("warning");
        break;
      case BlockingDiagnosticSeverity::broken:
        result = QStringLiteral("Failed");
        tone = QStringLiteral("danger");
        break;
    }
    QString text = q(check.title + ": " + check.message);
    if (check.severity != BlockingDiagnosticSeverity::healthy && check.recoveryHint) {
      text += QLatin1Char(' ') + q(*check.recoveryHint);
    }
    checks.push_back(QVariantMap{{QStringLiteral("result"), result},
                                 {QStringLiteral("tone"), tone},
                                 {QStringLiteral("text"), text}});
  }
  return checks;
}

}  // namespace kelvra
