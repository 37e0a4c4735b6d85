#include "app/live_services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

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
#include "blocking/enforcement/browser_path_block_activation_watcher.h"
#include "blocking/enforcement/domain_block_enforcer.h"
#include "blocking/enforcement/platform_app_block_controller.h"
#include "blocking/enforcement/privileged_domain_block_helper_client.h"
#include "platform/front_window/front_window_source.h"
#include "blocking/browsing_history_visit_reader.h"
#include "blocking/website_access_event_source.h"
#include "blocking/website_access_poller.h"
#include "categories/app_categorizer.h"
#include "categories/category_mapping_store.h"
#include "export/service/export_services.h"
#include "input/active_app_capture_context.h"
#include "input/input_tracking_control.h"
#include "input/input_tracking_services.h"
#include "platform/input_capture/input_capture_source.h"
#include "store/history_store.h"
#include "tracking/tracking_services.h"
#include "web_history/web_history_archive_scheduler.h"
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

// The front-application events app blocks react to, from a front-window
// connection of their own (the tracker's source takes one listener).
class LiveServices::FrontApplications final : public FrontApplicationSource {
 public:
  explicit FrontApplications(platform::FrontWindowSource& source) : m_source(source) {}
  std::optional<FrontApplication> currentFrontApplication() const override {
    auto id = m_source.frontmostApplication();
    if (!id) return std::nullopt;
    return FrontApplication{*id, std::nullopt, std::nullopt};
  }
  std::uint64_t subscribe(Handler handler) override {
    m_source.setActivationListener([handler](const platform::FrontApplicationId& id) {
      if (id) handler(FrontApplication{*id, std::nullopt, std::nullopt});
    });
    return ++m_token;
  }
  void unsubscribe(std::uint64_t) override { m_source.setActivationListener({}); }

 private:
  platform::FrontWindowSource& m_source;
  std::uint64_t m_token = 0;
};

namespace {

std::optional<std::string> userCategory(const std::string& app) {
  try {
    return CategoryMappingStore::category(app);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

LiveServices::LiveServices(std::shared_ptr<PreferencesStore> preferences,
                           std::shared_ptr<ScreenTimeDataServing> liveData, QObject* parent)
    : QObject(parent),
      m_preferences(std::move(preferences)),
      m_liveData(std::move(liveData)),
      m_blockingQueue(std::make_shared<SerialQueue>(QStringLiteral("kelvra.blocking-policy"))),
      m_blockStateQueue(std::make_shared<SerialQueue>(QStringLiteral("kelvra.block-state-sync"))) {
  ExportServices::Options exports;
  exports.dataService = m_liveData;
  exports.browsingService =
      std::make_shared<web_history::SQLiteBrowsingHistoryService>(web_history::makeLiveBrowsingHistoryService());
  // Names come from the registry's index of desktop entries; unknown ids
  // fall back to the recorded name. The registry belongs to the tracking
  // graph built below; the workers reach it through this shared slot, never
  // through `this`, which may be gone while a late worker runs at quit.
  auto registryForNames = std::make_shared<std::atomic<const platform::AppRegistry*>>(nullptr);
  exports.appDisplayName = [registryForNames](const std::string& id) {
    const auto* registry = registryForNames->load();
    const auto entry = registry ? registry->entry(id) : std::nullopt;
    return entry ? entry->name : std::string();
  };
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
  trackingOptions.blockingDispatcher = m_dispatchAdapter.get();
  trackingOptions.shouldRunFormattedAutoExport = m_exports->shouldRunFormattedAutoExport();
  trackingOptions.formattedAutoExport = m_exports->formattedAutoExport();
  m_tracking = std::make_unique<TrackingServices>(trackingOptions);
  registryForNames->store(&m_tracking->appRegistry());

  auto store = std::make_shared<const BlockRuleStore>();
  m_blockFrontWindow = platform::createLinuxFrontWindowSource(m_tracking->appRegistry());
  m_frontApplications = std::make_unique<FrontApplications>(*m_blockFrontWindow);
  m_appController = createLinuxAppBlockController(std::function<void()>{});
  m_noticeController = std::make_unique<AppBlockNoticeWindowController>();
  m_noticePresenter = std::make_unique<AppBlockNoticeWindowPresenter>(*m_noticeController);
  auto registryForBlocks = appRegistry();
  m_appBlockEnforcer = std::make_unique<AppBlockEnforcer>(
      store, AppBlockCategoryResolver{userCategory,
                                      [registryForBlocks](const std::string& app) {
                                        return AppCategorizer::categoryFromBundle(app, *registryForBlocks);
                                      }},
      *m_appController, *m_noticePresenter, Clock::system(), AppBlockEnforcer::settingsFromPreferences(*m_preferences));
  m_appBlockWatcher = std::make_unique<AppBlockActivationWatcher>(*m_frontApplications, *m_appBlockEnforcer);
  m_pathBlockWatcher = BrowserPathBlockActivationWatcher::createLive();

  m_inputCapture = platform::createLinuxInputCaptureSource();
  InputEventTracker::Dependencies input;
  input.environment.preferences = m_preferences;
  input.environment.queue = std::make_shared<SerialQueue>(QStringLiteral("kelvra.input-event-flush"));
  input.capture = m_inputCapture.get();
  input.context = captureContextFrom(m_tracking->tracker());
  m_input = std::make_unique<InputTrackingServices>(std::move(input));
  m_inputControl = std::make_shared<InputTrackingControl>(*m_input);

  WebsiteAccessPoller::Dependencies poll;
  poll.history = std::make_shared<BrowsingHistoryVisitReader>(
      std::make_shared<web_history::SQLiteBrowsingHistoryService>(web_history::makeLiveBrowsingHistoryService()));
  poll.highWaterStore = std::make_shared<PreferencesWebsiteAccessHighWaterStore>(m_preferences);
  poll.engine = std::make_shared<const BlockPolicyEngine>(store);
  poll.preferences = m_preferences;
  poll.shouldPollDomainHistory = [store] { return store->hasEnabledDomainNetworkRules(); };
  m_websiteSource = std::make_unique<WebsiteAccessEventSource>(std::make_shared<WebsiteAccessPoller>(poll),
                                                               m_blockingQueue);
}

LiveServices::~LiveServices() {
  // A quit never waits long on background work: every delivery and export
  // is cancelled (the quit did so already) and the workers get one bound in
  // all before what they use goes.
  const QDeadlineTimer deadline(kWorkerStopBound);
  m_exports->cancelAll();
  const bool scheduledRunEnded = m_exports->waitForScheduledRun(deadline);
  m_pathBlockWatcher.reset();
  m_appBlockWatcher.reset();
  m_input.reset();
  m_inputCapture.reset();
  // The pool's runs (the export screen's, a snapshot cycle's auto-export)
  // use the exports and the tracking graph's app names; the tracking graph
  // was stopped with the services, so it posts no new ones.
  const qint64 left = deadline.remainingTime();
  const bool poolEnded = QThreadPool::globalInstance()->waitForDone(static_cast<int>(std::max<qint64>(left, 0)));
  if (!scheduledRunEnded || !poolEnded) {
    logLine("KelvraApp", "Background work was still running at quit; its services are left in place",
            LogLevel::Warning);
    // A late worker still finds what it uses; the process ends regardless.
    (void)m_exports.release();
    (void)m_tracking.release();
    return;
  }
  m_tracking.reset();
  m_exports.reset();
}

bool LiveServices::canObserveFrontWindow() const { return m_blockFrontWindow->isAvailable(); }

std::shared_ptr<const platform::AppRegistry> LiveServices::appRegistry() const {
  // The registry lives as long as the tracking graph, which outlives every user.
  return std::shared_ptr<const platform::AppRegistry>(&m_tracking->appRegistry(), [](const platform::AppRegistry*) {});
}

void LiveServices::registerWith(KelvraApp& app) {
  auto& services = app.services();
  auto preferences = m_preferences;
  auto registry = appRegistry();

  services.addStartStep({"prefetch browser history", [this] {
                           // Waits so launch stays responsive, then reads in the background.
                           QTimer::singleShot(m_prefetchDelay, this, [] {
                             DataAccessContext::withScope(DataAccessScope::background("browser-history-prefetch"), [] {
                               BackgroundExecutor().submit([] {
                                 try {
                                   web_history::makeLiveBrowsingHistoryService().prefetchAtLaunch();
                                 } catch (const std::exception& error) {
                                   logLine("KelvraApp", std::string("Browser history prefetch failed: ") + error.what());
                                 }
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
  services.addStartStep({"start the app-block activation watcher", [this] { m_appBlockWatcher->start(); }});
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

  services.addStopStep({"stop tracking", [this] { m_tracking->stop(); }});
  services.addStopStep({"stop input tracking", [this] { m_input->stop(); }});
  services.addStopStep({"stop the website-access event source", [this] { m_websiteSource->stop(); }});
  services.addStopStep({"stop the app-block activation watcher", [this] { m_appBlockWatcher->stop(); }});
  services.addStopStep({"stop the browser-path block watcher", [this] { m_pathBlockWatcher->stop(); }});

  connect(&m_tracking->tracker(), &ActiveAppTracker::activeAppTrackerDidRecordSession, &app,
          [&app] { app.sessionRecorded(); });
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
