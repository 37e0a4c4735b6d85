#include "blocking/ui/blocking_screen_model.h"

#include "base/data_access.h"
#include "base/perf_trace.h"
#include "blocking/block_target_rules.h"
#include "blocking/enforcement/app_block_enforcer.h"
#include "blocking/enforcement/privileged_domain_block_helper_client.h"
#include "blocking/ui/blocking_pane_support.h"

namespace kelvra {

using blocking_panes::q;

namespace {

constexpr const char* kLoadLabel = "KelvraBlockingView.loadData";
constexpr const char* kChangeLabel = "KelvraBlockingView.change";
constexpr const char* kDiagnosticsLabel = "KelvraBlockingView.refreshDiagnostics";
constexpr const char* kReconcileLabel = "KelvraBlockingView.reconcileWebsiteBlocks";

DataAccessScope screenScope() {
  return DataAccessScope::screen(NavigationDestination::blocking);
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

// How far app blocks reach with the front window seen as `tracking` says.
AppBlockReach appBlockReach(const WindowTrackingState& tracking) {
  if (tracking.backend == platform::FrontWindowBackend::none || !tracking.reportingWindows) {
    return AppBlockReach::none;
  }
  if (tracking.backend == platform::FrontWindowBackend::x11 && tracking.waylandSession) {
    return AppBlockReach::xwaylandAppsOnly;
  }
  return AppBlockReach::everyApp;
}

}  // namespace

BlockingScreenModel::BlockingScreenModel(QObject* parent)
    : QObject(parent),
      m_clock(std::shared_ptr<const Clock>(&Clock::system(), [](const Clock*) {})),
      m_queue(std::make_shared<SerialQueue>(QStringLiteral("kelvra.blocking-screen"))),
      m_rules(*this),
      m_addForm(*this),
      m_helper(*this),
      m_diagnostics(*this) {
  // The header leaves out what the helper card says, so it follows the card.
  connect(&m_helper, &BlockingHelperPane::changed, this, &BlockingScreenModel::messagesChanged);
}

BlockingScreenModel::~BlockingScreenModel() {
  stopListeningForEnforcementChanges();
  m_loads.reset();
  m_diagnostics.setRunner(nullptr);
  // A queue waits for its jobs when it goes; a store call under way must not
  // hold up closing the screen, so a worker waits instead.
  BackgroundExecutor().submit([queue = std::move(m_queue)]() mutable { queue.reset(); });
}

void BlockingScreenModel::setContext(ScreenContext* context) {
  if (m_context == context) return;
  if (m_context) disconnect(m_context, nullptr, this, nullptr);
  stopListeningForEnforcementChanges();
  m_context = context;
  m_loads.reset();
  m_diagnostics.setRunner(nullptr);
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
    m_diagnostics.setRunner(
        std::make_unique<ScreenLoadRunner>(options(kDiagnosticsLabel, nullptr)));
    connect(m_loads.get(), &ScreenLoadRunner::isLoadingChanged, this,
            &BlockingScreenModel::isLoadingChanged);
    connect(context, &ScreenContext::environmentChanged, this,
            &BlockingScreenModel::environmentChanged);
    // The services outlive a context that goes: they stop calling the screen then.
    connect(context, &QObject::destroyed, this,
            &BlockingScreenModel::stopListeningForEnforcementChanges);
    context->observePreference("appCategoryBlockEnforcementAction", this,
                               [this] { stateDidChange(); });
    context->observePreference("appCategoryBlockEnforcementAllowProtectedApps", this, [this] {
      m_addForm.runFormCheck();
      stateDidChange();
    });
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

QStringList BlockingScreenModel::symbolNames() {
  return BlockingHelperPane::symbolNames();
}

void BlockingScreenModel::environmentChanged() {
  Q_EMIT contextChanged();
  start();
}

void BlockingScreenModel::start() {
  listenForEnforcementChanges();
  resetForEnvironment();
  refresh();
}

void BlockingScreenModel::resetForEnvironment() {
  if (m_loads) m_loads->cancel();
  m_reloadContinuations.clear();
  m_reconcileWaiting.clear();
  m_state = BlockingScreenState{};
  m_errorMessage.clear();
  m_syncErrorMessage.clear();
  m_syncErrorAwaitsHelperSetup = false;
  Q_EMIT environmentReset();
  stateDidChange();
  Q_EMIT messagesChanged();
}

void BlockingScreenModel::stateDidChange() {
  m_facts = readEnforcementFacts();
  Q_EMIT stateChanged();
  Q_EMIT loadedChanged();
}

QString BlockingScreenModel::syncErrorMessage() const {
  // A helper that is not set up, or must be upgraded (one that serves
  // another account among them), refuses every change; the helper card says
  // why beside its button: said once, there.
  if (m_syncErrorAwaitsHelperSetup && !m_helper.actionTitle().isEmpty() &&
      m_helper.tone() == QStringLiteral("warning")) {
    return {};
  }
  const auto problem = m_helper.problemText();
  if (!problem.isEmpty() && m_syncErrorMessage.contains(problem)) return {};
  return m_syncErrorMessage;
}

void BlockingScreenModel::setErrorMessage(const QString& message) {
  m_errorMessage = message;
  Q_EMIT messagesChanged();
}

BlockingEnforcementFacts BlockingScreenModel::readEnforcementFacts() const {
  BlockingEnforcementFacts facts;
  const auto capabilities = environment().blockingCapabilities;
  facts.browserTabsScriptable = capabilities.canScriptBrowserTabs();
  if (facts.browserTabsScriptable && capabilities.browserTabs) {
    std::vector<std::string> covered;
    bool unknown = false;
    const auto browsers = capabilities.browserTabs->connectedBrowsers();
    for (const auto& browser : browsers) {
      if (!browser.privateWindows) unknown = true;
      if (browser.privateWindows == true) covered.push_back(browser.browser);
    }
    if (unknown || browsers.empty()) {
      facts.privateWindows = PrivateWindowReach::unknown;
    } else if (covered.empty()) {
      facts.privateWindows = PrivateWindowReach::none;
    } else if (covered.size() == browsers.size()) {
      facts.privateWindows = PrivateWindowReach::all;
    } else {
      facts.privateWindows = PrivateWindowReach::some;
      for (std::size_t i = 0; i < covered.size(); ++i) {
        if (i > 0) facts.privateWindowBrowsers += i + 1 == covered.size() ? " and " : ", ";
        facts.privateWindowBrowsers += covered[i];
      }
    }
  }
  if (capabilities.windowTracking)
    facts.appReach = appBlockReach(capabilities.windowTracking->state());
  if (m_context && m_context->preferences())
    facts.appAction = AppBlockEnforcer::configuredAction(*m_context->preferences());
  using Helper = BlockingEnforcementFacts::WebsiteHelper;
  const auto& status = m_state.helperStatus;
  if (status.installState == DomainBlockHelperInstallState::needsUpgrade) {
    facts.websiteHelper = Helper::needsUpgrade;
  } else if (status.installState != DomainBlockHelperInstallState::installed) {
    facts.websiteHelper = Helper::notSetUp;
  } else if (status.lastErrorDescription && !status.lastErrorDescription->empty()) {
    facts.websiteHelper = Helper::failing;
  }
  // What the helper leaves out, by its own rule applied here: the same
  // whether or not it is installed, or had anything to write (nothing to
  // write means it was not asked, so its status never names the site).
  // Its last answer counts too.
  if (status.installState == DomainBlockHelperInstallState::installed)
    facts.skippedWebsiteHosts.insert(status.skippedDomains.begin(), status.skippedDomains.end());
  // App blocks that can never act here; the open windows are not needed.
  const auto context = m_addForm.inputContext(/*withRunningApps=*/false);
  for (const auto& rule : m_state.rulesAsShown()) {
    if (isHostsFileRule(rule)) {
      const auto host = websiteHost(rule.target.value);
      if (m_state.reservedNames.contains(host)) facts.skippedWebsiteHosts.insert(host);
    }
    if (rule.target.type != BlockTargetType::app) continue;
    if (auto idle = idleAppTarget(rule.target.value, context))
      facts.idleAppTargets.emplace(rule.target.value, std::move(*idle));
  }
  return facts;
}

void BlockingScreenModel::checkEnforcement() {
  auto facts = readEnforcementFacts();
  if (facts == m_facts) return;
  m_facts = std::move(facts);
  Q_EMIT stateChanged();
}

void BlockingScreenModel::listenForEnforcementChanges() {
  stopListeningForEnforcementChanges();
  const auto capabilities = environment().blockingCapabilities;
  if ((m_listenedTracking = capabilities.windowTracking)) {
    // Told on the main thread, never inside a call of ours.
    m_trackingListener = m_listenedTracking->addChangeListener([this] { checkEnforcement(); });
  }
  if ((m_listenedTabs = capabilities.browserTabs)) {
    // Told on the bridge's thread. This object outlives the listener (the
    // destructor removes it, which waits for a call under way), and a call
    // posted to it is dropped if it goes first.
    m_tabsListener = m_listenedTabs->addChangeListener([this] {
      if (m_enforcementCheckPosted.exchange(true)) return;
      QMetaObject::invokeMethod(
          this,
          [this] {
            m_enforcementCheckPosted = false;
            checkEnforcement();
          },
          Qt::QueuedConnection);
    });
  }
}

void BlockingScreenModel::stopListeningForEnforcementChanges() {
  if (m_listenedTracking) m_listenedTracking->removeChangeListener(m_trackingListener);
  if (m_listenedTabs) m_listenedTabs->removeChangeListener(m_tabsListener);
  m_listenedTracking.reset();
  m_listenedTabs.reset();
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
      m_diagnostics.refresh();
      return;
    }
    requestReconcile([this, e](const QString&) {
      if (e != epoch()) return;
      requestReload([this] { m_diagnostics.refresh(); });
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
    if (read.rules) m_state.rules = std::move(*read.rules);
    if (read.states) m_state.states = std::move(*read.states);
    if (read.activeBlocks) m_state.activeBlocks = std::move(*read.activeBlocks);
    if (read.helperStatus) m_state.helperStatus = std::move(*read.helperStatus);
    if (read.reservedNames) m_state.reservedNames = std::move(*read.reservedNames);
    m_errorMessage = read.errorMessage ? q(*read.errorMessage) : QString();
  } else {
    m_errorMessage = q(result.errorMessage());
  }
  m_state.hasLoaded = true;
  stateDidChange();
  Q_EMIT messagesChanged();
  // Requests superseded by this one continue after it.
  auto continuations = std::move(m_reloadContinuations);
  m_reloadContinuations.clear();
  for (auto& then : continuations) then();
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
      bool awaitsHelperSetup = false;
      try {
        reconciler->reconcile(clock->secondsSince1970());
      } catch (const DomainBlockHelperError& refusal) {
        error = q(refusal.errorDescription());
        awaitsHelperSetup = refusal.kind() == DomainBlockHelperError::Kind::versionMismatch ||
                            refusal == PrivilegedDomainBlockHelperClient::notInstalledError();
      } catch (...) {
        error = q(describeCurrentException());
      }
      PerfTrace::end(kReconcileLabel, begun);
      postToMainThread([self, e, pending, waiting, error, awaitsHelperSetup] {
        pending->release();
        if (!self) return;
        self->m_reconcileRunning = false;
        if (e == self->epoch()) {
          self->m_syncErrorMessage = error;
          self->m_syncErrorAwaitsHelperSetup = awaitsHelperSetup;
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
    m_diagnostics.refresh();
    return;
  }
  const auto e = epoch();
  requestReconcile([this, e](const QString&) {
    if (e != epoch()) return;
    requestReload([this] { m_diagnostics.refresh(); });
  });
}

// Changes ------------------------------------------------------------------------

void BlockingScreenModel::submitChange(const char* detail, Change change,
                                       std::function<void(ChangeOutcome&)> applied) {
  const auto env = environment();
  if (!m_context || !env.blockingRuleStore) return;
  BlockingViewModel copy(env.blockingRuleStore, env.blockingHelperStatusProvider, m_clock);
  // Rules whose deletion is under way are gone for the next change already.
  for (const auto& rule : m_state.rules) {
    const auto pending = m_state.pending.find(q(rule.id.text()));
    if (pending == m_state.pending.end() || !pending->second.deleted) copy.rules.push_back(rule);
  }
  copy.states = m_state.states;
  copy.activeBlocks = m_state.activeBlocks;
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
  m_state.rules = std::move(outcome.rules);
  m_state.states = std::move(outcome.states);
  m_state.activeBlocks = std::move(outcome.activeBlocks);
  m_state.hasLoaded = true;
  m_errorMessage.clear();
  Q_EMIT messagesChanged();
}

}  // namespace kelvra
