#include "app/live_services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>

#include "app/app_display_names.h"
#include "app/kelvra_app.h"
#include "base/data_access.h"
#include "base/log.h"
#include "base/qt/executors.h"
#include "blocking/app_blocking_event_dispatcher.h"
#include "blocking/block_policy_engine.h"
#include "blocking/block_rule_store.h"
#include "blocking/blocking_rule_storing.h"
#include "blocking/manual_block_states.h"
#include "blocking/enforcement/app_block_activation_watcher.h"
#include "blocking/enforcement/app_block_enforcer.h"
#include "blocking/enforcement/app_block_notice_window.h"
#include "blocking/enforcement/app_block_policy_cache.h"
#include "blocking/enforcement/app_block_release_scheduler.h"
#include "blocking/enforcement/browser_path_block_activation_watcher.h"
#include "blocking/enforcement/domain_block_enforcer.h"
#include "blocking/enforcement/linux_browser_url_controller.h"
#include "blocking/enforcement/platform_app_block_controller.h"
#include "blocking/enforcement/privileged_domain_block_helper_client.h"
#include "blocking/enforcement/queued_domain_block_reconciler.h"
#include "platform/app_registry/linux/desktop_entry_registry.h"
#include "platform/browser_bridge/browser_bridge_server.h"
#include "platform/browser_bridge/browser_bridge_setup.h"
#include "platform/app_registry/app_registry.h"
#include "platform/front_window/front_window_source.h"
#include "blocking/browsing_history_visit_reader.h"
#include "blocking/website_access_event_source.h"
#include "blocking/website_access_poller.h"
#include "categories/app_categorizer.h"
#include "categories/category_mapping_store.h"
#include "base/atomic_file.h"
#include "blocking/enforcement/domain_block_helper.h"
#include "export/service/export_services.h"
#include "export/settings/export_filter_preset.h"
#include "export/settings/export_schedule.h"
#include "input/active_app_capture_context.h"
#include "input/input_tracking_control.h"
#include "input/input_tracking_services.h"
#include "platform/input_capture/input_capture_source.h"
#include "platform/power/power_profile_source.h"
#include "store/device_info.h"
#include "store/history_store.h"
#include "tracking/current_session_file.h"
#include "tracking/screen_time_snapshot.h"
#include "tracking/tracking_services.h"
#include "ui/kit/theme/theme.h"
#include "web_history/web_history_archive_scheduler.h"
#include "web_history/favicon_lookup.h"
#include "web_history/web_history_services.h"

namespace kelvra {

// The tracker hands finished sessions to blocking through its own interface.
class LiveServices::BlockingDispatchAdapter final : public AppBlockingEventDispatching {
 public:
  explicit BlockingDispatchAdapter(AppBlockingEventDispatcher& dispatcher) : m_dispatcher(dispatcher) {}
  void dispatch(const std::string& applicationId, Clock::TimePoint start, double durationSeconds) override {
    m_dispatcher.dispatch(applicationId, start, durationSeconds);
  }

 private:
  AppBlockingEventDispatcher& m_dispatcher;
};

// The front-application events app blocks react to, from a view of the
// tracker's front-window source with a listener of its own: the application,
// its window's process and its name from its desktop entry. The last front
// application is also kept for the browser-path watcher, which asks from its
// own thread.
class LiveServices::FrontApplications final : public FrontApplicationSource {
 public:
  FrontApplications(platform::FrontWindowSource& source, const platform::AppRegistry& registry)
      : m_source(source), m_registry(registry) {
    remember(describe(m_source.frontWindowDetails()));
    m_source.setActivationListener([this](const platform::FrontApplicationId& id) {
      // Inside the call the details describe the window it reports.
      auto window = m_source.frontWindowDetails();
      window.application = id;
      const auto front = describe(window);
      remember(front);
      if (front && m_handler) m_handler(*front);
    });
  }
  ~FrontApplications() override { m_source.setActivationListener({}); }
  std::optional<FrontApplication> currentFrontApplication() const override {
    return describe(m_source.frontWindowDetails());
  }
  std::uint64_t subscribe(Handler handler) override {
    m_handler = std::move(handler);
    return ++m_token;
  }
  void unsubscribe(std::uint64_t) override { m_handler = {}; }
  // Any thread.
  std::optional<FrontApplication> lastFrontApplication() const {
    std::lock_guard lock(m_mutex);
    return m_last;
  }

 private:
  std::optional<FrontApplication> describe(const platform::FrontWindowDetails& window) const {
    if (!window.application) return std::nullopt;
    const auto entry = m_registry.entry(*window.application);
    std::string name = entry && !entry->name.empty() ? entry->name : *window.application;
    return FrontApplication{*window.application, std::move(name), window.processId, window.windowClassNames};
  }
  void remember(std::optional<FrontApplication> front) {
    std::lock_guard lock(m_mutex);
    m_last = std::move(front);
  }

  platform::FrontWindowSource& m_source;
  const platform::AppRegistry& m_registry;
  Handler m_handler;
  std::uint64_t m_token = 0;
  mutable std::mutex m_mutex;
  std::optional<FrontApplication> m_last;
};

std::vector<platform::RunningWindowApp> LiveServices::runningApplications() const {
  if (auto* controller = dynamic_cast<PlatformAppBlockController*>(m_appController.get()))
    return controller->windows().runningApplications();
  return {};
}

namespace {

// Kelvra's main window (the QML root named "main") while it is on screen,
// minimised included; none while it is closed to the tray. Its id is an X11
// window's only on X11: a native Wayland window has none that a controller
// could raise.
std::optional<unsigned> ownMainWindow() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->objectName() == QLatin1String("main") && window->isVisible()) {
      return static_cast<unsigned>(window->winId());
    }
  }
  return std::nullopt;
}

}  // namespace

namespace {

std::optional<std::string> userCategory(const std::string& app) {
  try {
    return CategoryMappingStore::category(app);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Removes what writes a crash or kill -9 cut short left in the data folder:
// with the instance lock held, no other process writes there.
void removeInterruptedWrites() {
  const auto folder = HistoryStore::applicationSupportDirectory();
  const std::set<std::string, std::less<>> files = {
      currentSessionFilePath().filename().string(), screenTimeSnapshotFilePath().filename().string(),
      DeviceInfo::kFallbackIdFileName, ExportScheduleStore::kFileName, ExportFilterPresetStore::kFileName};
  std::size_t removed =
      removeAtomicWriteLeftovers(folder, [&files](std::string_view name) { return files.contains(name); });
  // These two folders hold nothing but the application's own files.
  removed += removeAtomicWriteLeftovers(web_history::FaviconLocalSources::standardCacheFolder());
  removed += removeAtomicWriteLeftovers(DomainBlockLaunchDaemonConfiguration::forCurrentUser().stateDirectory);
  if (removed > 0) {
    logLine("KelvraApp", "Removed " + std::to_string(removed) + " temporary file(s) that writes cut short left in " +
                             folder.string());
  }
}

}  // namespace

LiveServices::LiveServices(std::shared_ptr<PreferencesStore> preferences,
                           std::shared_ptr<ScreenTimeDataServing> liveData,
                           std::shared_ptr<const platform::AppRegistry> registry, bool holdsInstanceLock,
                           QObject* parent)
    : QObject(parent),
      m_preferences(std::move(preferences)),
      m_liveData(std::move(liveData)),
      m_registry(registry ? std::move(registry) : std::make_shared<platform::DesktopEntryRegistry>()),
      m_blockingQueue(std::make_shared<SerialQueue>(QStringLiteral("kelvra.blocking-policy"))),
      m_blockStateQueue(std::make_shared<SerialQueue>(QStringLiteral("kelvra.block-state-sync"))),
      m_power(platform::createLinuxPowerProfileSource()) {
  // Before anything here writes a file.
  if (holdsInstanceLock) removeInterruptedWrites();
  ExportServices::Options exports;
  exports.dataService = m_liveData;
  exports.browsingService =
      std::make_shared<web_history::SQLiteBrowsingHistoryService>(web_history::makeLiveBrowsingHistoryService());
  // The names insights and the cards use: the installed application's Name.
  exports.appDisplayName = installedAppDisplayNames(m_registry);
  exports.preferences = m_preferences;
  m_exports = std::make_unique<ExportServices>(std::move(exports));
  // Schedules run until the process ends, also in the demo; the quit ends
  // their deliveries at once instead of waiting for them.
  if (auto* application = QCoreApplication::instance())
    connect(application, &QCoreApplication::aboutToQuit, this, [this] { m_exports->cancelAll(); });

  AppBlockingEventDispatcher::Dependencies dispatch;
  dispatch.preferences = m_preferences;
  dispatch.queue = m_blockingQueue;
  dispatch.engineFactory = [] { return std::make_shared<const BlockPolicyEngine>(); };
  // Called per session, after the tracking graph (and its registry) exists.
  dispatch.resolverFactory = [this] {
    auto registry = appRegistry();
    return makeAppBlockingEventResolver(
        *m_preferences, userCategory,
        [registry](const std::string& app) { return AppCategorizer::categoryFromBundle(app, *registry); }, {"kelvra", "Kelvra"});
  };
  m_dispatcher = std::make_unique<AppBlockingEventDispatcher>(dispatch);
  m_dispatchAdapter = std::make_unique<BlockingDispatchAdapter>(*m_dispatcher);

  TrackingServices::Options trackingOptions;
  trackingOptions.dataService = m_liveData;
  trackingOptions.preferences = m_preferences;
  trackingOptions.registry = m_registry;
  trackingOptions.blockingDispatcher = m_dispatchAdapter.get();
  trackingOptions.holdsInstanceLock = holdsInstanceLock;
  trackingOptions.shouldRunFormattedAutoExport = m_exports->shouldRunFormattedAutoExport();
  trackingOptions.formattedAutoExport = m_exports->formattedAutoExport();
  m_tracking = std::make_unique<TrackingServices>(trackingOptions);

  auto store = std::make_shared<const BlockRuleStore>();
  m_blockFrontWindow = m_tracking->makeFrontWindowView();
  m_frontApplications = std::make_unique<FrontApplications>(*m_blockFrontWindow, m_tracking->appRegistry());
  m_appController = createLinuxAppBlockController(ownMainWindow, m_tracking->appRegistry(),
                                                  m_tracking->frontWindowBackend());
  m_noticeController = std::make_unique<AppBlockNoticeWindowController>();
  m_noticePresenter = std::make_unique<AppBlockNoticeWindowPresenter>(*m_noticeController);
  auto registryForBlocks = appRegistry();
  m_appBlockEnforcer = std::make_unique<AppBlockEnforcer>(
      store, AppBlockCategoryResolver{userCategory,
                                      [registryForBlocks](const std::string& app) {
                                        return AppCategorizer::categoryFromBundle(app, *registryForBlocks);
                                      }},
      *m_appController, *m_noticePresenter, Clock::system(), AppBlockEnforcer::settingsFromPreferences(*m_preferences));
  // Window switches read the rules from memory; the copy follows the store
  // on the blocking queue, where the audit rows are written too.
  m_appBlockPolicy = std::make_unique<AppBlockPolicyCache>(store, m_blockingQueue);
  // Each window switch reads the rules and writes an audit row, every call
  // on a connection of its own: one held open spares each the rebuilt index.
  auto heldOpen = std::make_shared<std::shared_ptr<const void>>();
  m_blockRulesHeldOpen = heldOpen;
  DataAccessContext::withScope(DataAccessScope::background("app-block-enforcement"), [&] {
    m_blockingQueue->submit([store, heldOpen] {
      try {
        *heldOpen = store->holdOpen();
      } catch (const std::exception& error) {
        logLine("KelvraApp", std::string("Blocking rules not held open: ") + error.what(), LogLevel::Warning);
      }
    });
  });
  m_appBlockEnforcer->setPolicyReader([cache = m_appBlockPolicy.get()] { return cache->snapshot(); });
  m_appBlockEnforcer->setAuditWriter(
      [cache = m_appBlockPolicy.get()](const BlockAuditEvent& event) { cache->writeAudit(event); });
  m_appBlockWatcher = std::make_unique<AppBlockActivationWatcher>(*m_frontApplications, *m_appBlockEnforcer);
  m_appBlockRelease = std::make_unique<AppBlockReleaseScheduler>(*m_appBlockEnforcer, *m_appBlockPolicy);
  // An application already in front when the rules arrive is judged then.
  connect(m_appBlockPolicy.get(), &AppBlockPolicyCache::loaded, this,
          [this] { m_appBlockWatcher->reevaluateFrontApplication(); });
  try {
    m_browserBridge = std::make_shared<platform::BrowserBridgeServer>(platform::BrowserBridgeServer::Options{});
  } catch (const std::exception& error) {
    logLine("KelvraApp", std::string("Browser bridge unavailable; website path blocks are not enforced: ") + error.what(),
            LogLevel::Warning);
    m_browserBridge = std::make_shared<platform::DisconnectedBrowserBridge>();
  }
  const auto host = platform::findBrowserHostExecutable(QCoreApplication::applicationDirPath().toStdString());
  m_browserTabs = std::make_shared<LinuxBrowserURLController>(
      m_browserBridge, [front = m_frontApplications.get()] { return front->lastFrontApplication(); },
      [host] {
        if (!host) return std::vector<platform::BrowserBridgeBrowserState>{};
        return platform::BrowserBridgeSetup(platform::BrowserBridgeSetup::liveLocations(*host)).inspect();
      });
  m_pathBlockWatcher = BrowserPathBlockActivationWatcher::createLive(m_browserTabs);
  // A browser connecting or leaving may start or stop the watcher's ticks.
  m_pathBlockWatcherListener = m_browserTabs->addChangeListener(
      [watcher = m_pathBlockWatcher.get()] { watcher->requestRefresh(); });

  m_inputCapture = platform::createLinuxInputCaptureSource();
  InputEventTracker::Dependencies input;
  input.environment.preferences = m_preferences;
  input.environment.queue = std::make_shared<SerialQueue>(QStringLiteral("kelvra.input-event-flush"));
  input.capture = m_inputCapture.get();
  input.context = captureContextFrom(m_tracking->tracker());
  input.secureInput = &m_tracking->secureInput();
  m_input = std::make_unique<InputTrackingServices>(std::move(input));
  m_inputControl = std::make_shared<InputTrackingControl>(*m_input);

  WebsiteAccessPoller::Dependencies poll;
  poll.history = std::make_shared<BrowsingHistoryVisitReader>(
      std::make_shared<web_history::SQLiteBrowsingHistoryService>(web_history::makeLiveBrowsingHistoryService()));
  poll.highWaterStore = std::make_shared<PreferencesWebsiteAccessHighWaterStore>(m_preferences);
  poll.engine = std::make_shared<const BlockPolicyEngine>(store);
  poll.preferences = m_preferences;
  poll.shouldPollDomainHistory = [store] { return store->hasEnabledDomainNetworkRules(); };
  // A visit that starts a cooldown reaches the hosts file through the queue
  // the launch reconcile and the blocking screen use; so does a cooldown's end.
  const auto now = [] { return Clock::system().secondsSince1970(); };
  auto reconciles = std::make_shared<QueuedDomainBlockReconciler>(
      std::make_shared<DomainBlockEnforcer>(store, PrivilegedDomainBlockHelperClient::shared(), now),
      m_blockStateQueue, now, [](const std::string& error) {
        logLine("WebsiteAccessEventSource", "Failed to reconcile domain blocks: " + error, LogLevel::Warning);
      });
  poll.domainReconcilerFactory = [reconciles] { return reconciles; };
  poll.nextNetworkBlockEnd = [store](double at) { return WebsiteAccessPoller::nextNetworkBlockEnd(*store, at); };
  m_websiteSource = std::make_unique<WebsiteAccessEventSource>(std::make_shared<WebsiteAccessPoller>(poll),
                                                               m_blockingQueue);
}

LiveServices::~LiveServices() {
  m_browserTabs->removeChangeListener(m_pathBlockWatcherListener);
  // A quit never waits long on background work: every delivery and export
  // is cancelled (the quit did so already) and the workers get one bound in
  // all before what they use goes.
  const QDeadlineTimer deadline(kWorkerStopBound);
  m_exports->cancelAll();
  const bool scheduledRunEnded = m_exports->waitForScheduledRun(deadline);
  m_pathBlockWatcher.reset();
  m_appBlockRelease.reset();
  m_appBlockWatcher.reset();
  m_appBlockPolicy.reset();
  // Its listener lives on the view: gone before the view is.
  m_frontApplications.reset();
  m_blockFrontWindow.reset();
  // It listens to the tracking graph's secure-input source.
  m_inputControl.reset();
  m_input.reset();
  m_inputCapture.reset();
  // The pool's runs (the export screen's, a snapshot cycle's auto-export)
  // use the exports and the tracking graph's app names; the tracking graph
  // was stopped with the services, so it posts no new ones.
  const qint64 left = deadline.remainingTime();
  const bool poolEnded = QThreadPool::globalInstance()->waitForDone(static_cast<int>(std::max<qint64>(left, 0)));
  // The tracker's queue hands sessions to the blocking dispatcher.
  const bool trackingEnded = m_tracking->waitForQueue(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
  if (!scheduledRunEnded || !poolEnded || !trackingEnded) {
    logLine("KelvraApp", "Background work was still running at quit; its services are left in place",
            LogLevel::Warning);
    // A late worker still finds what it uses; the process ends regardless.
    (void)m_exports.release();
    (void)m_tracking.release();
    (void)m_dispatchAdapter.release();
    (void)m_dispatcher.release();
    return;
  }
  m_tracking.reset();
  m_exports.reset();
}

std::shared_ptr<WindowTrackingControlling> LiveServices::windowTrackingControl() const {
  return m_tracking->windowTrackingControl();
}

OpenSessionSource LiveServices::openSessionSource() const {
  // The tracking graph outlives every worker that reads through this (see
  // the destructor).
  return [tracking = m_tracking.get()]() -> std::optional<OpenSession> {
    const CurrentAppSnapshot state = tracking->tracker().currentSnapshot();
    if (!state.isScreenActive || !state.bundleID || !state.switchTime) return std::nullopt;
    return OpenSession{*state.bundleID, *state.switchTime, state.elapsedSeconds};
  };
}

std::shared_ptr<const platform::AppRegistry> LiveServices::appRegistry() const { return m_registry; }

void LiveServices::registerWith(KelvraApp& app) {
  auto& services = app.services();
  auto preferences = m_preferences;
  auto registry = appRegistry();

  services.addStartStep({"prefetch browser history", [this] {
                           // Waits so launch stays responsive, then reads in the background.
                           QTimer::singleShot(m_prefetchDelay, this, [power = m_power] {
                             DataAccessContext::withScope(DataAccessScope::background("browser-history-prefetch"), [power] {
                               BackgroundExecutor().submit([power] {
                                 prefetchUnlessPowerSaving(*power, [] {
                                   web_history::makeLiveBrowsingHistoryService().prefetchAtLaunch();
                                 });
                               });
                             });
                           });
                         }});
  services.addStartStep({"start the web-history archive scheduler", [preferences] {
                           if (preferences->boolValue("webHistoryPersistenceEnabled").value_or(false)) {
                             web_history::WebHistoryArchiveScheduler::shared().start();
                           } else {
                             web_history::WebHistoryArchiveScheduler::shared().stop();
                           }
                         }});
  services.addStartStep({"migrate the input database", [] {
                           BackgroundExecutor().submit([] {
                             DataAccessContext::withScope(DataAccessScope::background("input-database-migration"), [] {
                               try {
                                 const auto folder = HistoryStore::applicationSupportDirectory();
                                 HistoryStore::ensureInputTrackingSchema(folder / "input-tracking.db");
                                 HistoryStore::migrateInputTrackingTables(folder / "input-tracking.db", folder);
                               } catch (...) {
                                 // Silent by design: the next start tries again.
                               }
                             });
                           });
                         }});
  services.addStartStep({"start tracking", [this] { m_tracking->start(); }});
  services.addStartStep({"start the periodic data refresh", [&app] { app.startPeriodicDataRefresh(); }});
  // Never stopped: schedules run until the process ends, also in the demo.
  services.addStartStep({"start the scheduled export runner", [this] { m_exports->start(); }});
  services.addStartStep({"synchronize block states", [this] {
                           // Queued before the reconciliation, which then sees the states it made.
                           m_blockStateQueue->submit([] {
                             try {
                               // Under the policy lock, so it cannot undo a switch made meanwhile.
                               std::lock_guard lock(blockPolicyMutex());
                               LiveBlockingRuleStore store(std::make_shared<const BlockRuleStore>());
                               synchronizeManualBlockStates(store, Clock::system().secondsSince1970());
                             } catch (const std::exception& error) {
                               logLine("KelvraApp",
                                       std::string("Failed to synchronize blocking rules on launch: ") + error.what(),
                                       LogLevel::Error);
                             }
                           });
                         }});
  services.addStartStep({"start the website-access event source", [this] { m_websiteSource->start(); }});
  services.addStartStep({"start the app-block activation watcher", [this] {
                           m_appBlockPolicy->start();
                           m_appBlockRelease->start();
                           m_appBlockWatcher->start();
                         }});
  services.addStartStep({"start the browser-path block watcher", [this] { m_pathBlockWatcher->start(); }});
  services.addStartStep({"reconcile domain blocks", [this] {
                           // Off the main thread: the helper may take seconds to answer.
                           m_blockStateQueue->submit([] {
                             try {
                               DomainBlockEnforcer enforcer(std::make_shared<const BlockRuleStore>(),
                                                            PrivilegedDomainBlockHelperClient::shared(),
                                                            [] { return Clock::system().secondsSince1970(); });
                               enforcer.reconcile(Clock::system().secondsSince1970());
                             } catch (const std::exception& error) {
                               logLine("KelvraApp",
                                       std::string("Failed to reconcile domain blocks on launch: ") + error.what(),
                                       LogLevel::Error);
                             }
                           });
                         }});
  services.addStartStep({"categorize recorded apps", [registry] {
                           BackgroundExecutor().submit([registry] {
                             try {
                               AppCategorizer::autoCategorizeAll(*registry);
                             } catch (const std::exception& error) {
                               logLine("KelvraApp", std::string("Automatic categorisation failed: ") + error.what());
                             }
                           });
                         }});

  services.addStartStep({"start input tracking", [this] { m_input->start(); },
                         [preferences] { return preferences->boolValue("inputTrackingEnabled").value_or(false); }});
  // The retention holds for what is stored, whether or not capture is on.
  services.addStartStep({"start input data pruning", [this] { m_input->startPruning(); }});

  services.addStopStep({"stop tracking", [this] { m_tracking->stop(); }});
  services.addStopStep({"stop input tracking", [this] { m_input->stop(); }});
  services.addStopStep({"stop the website-access event source", [this] { m_websiteSource->stop(); }});
  services.addStopStep({"stop the app-block activation watcher", [this] {
                          m_appBlockWatcher->stop();
                          // What app blocks hid comes back before Kelvra goes.
                          m_appBlockRelease->stop();
                          m_appBlockPolicy->stop();
                        }});
  services.addStopStep({"stop the browser-path block watcher", [this] { m_pathBlockWatcher->stop(); }});

  connect(&m_tracking->tracker(), &ActiveAppTracker::activeAppTrackerDidRecordSession, &app,
          [&app] { app.sessionRecorded(); });
}

AppBlockNoticeColors LiveServices::noticeColors(const kit::Theme& theme) {
  return {theme.surface(), theme.textPrimary(), theme.textSecondary(), theme.surface(), theme.surfaceAlt(),
          theme.border()};
}

void LiveServices::followTheme(kit::Theme& theme) {
  m_noticeController->setColors(noticeColors(theme));
  connect(&theme, &kit::Theme::paletteChanged, m_noticeController.get(),
          [this, &theme] { m_noticeController->setColors(noticeColors(theme)); });
}

void LiveServices::prefetchUnlessPowerSaving(const platform::PowerProfileSource& power,
                                             const std::function<void()>& prefetch) {
  // Asked when the job runs, off the main thread: the answer takes a bus call.
  if (power.isPowerSaverActive()) {
    logLine("KelvraApp", "Browser history prefetch skipped: the power profile is power-saver");
    return;
  }
  try {
    prefetch();
  } catch (const std::exception& error) {
    logLine("KelvraApp", std::string("Browser history prefetch failed: ") + error.what());
  }
}

void LiveServices::refreshIntervalChanged() {
  m_tracking->snapshotWriter().updateRefreshInterval();
  if (m_preferences->boolValue("webHistoryPersistenceEnabled").value_or(false)) {
    web_history::WebHistoryArchiveScheduler::shared().start();
  } else {
    web_history::WebHistoryArchiveScheduler::shared().stop();
  }
  web_history::SQLiteBrowsingHistoryService::invalidateCachedDatabases();
}

void LiveServices::requestSnapshotWrite(double delaySeconds) { m_tracking->snapshotWriter().requestWrite(delaySeconds); }

}  // namespace kelvra
