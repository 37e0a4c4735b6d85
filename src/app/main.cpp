#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/app_display_names.h"
#include "app/application_identity.h"
#include "app/browser_settings_store.h"
#include "app/global_filter_store.h"
#include "app/kelvra_app.h"
#include "app/kelvra_icon.h"
#include "app/keyboard_checks.h"
#include "app/layout_faults.h"
#include "app/live_services.h"
#include "app/main_window_controller.h"
#include "app/menu_bar_extra_model.h"
#include "app/menu_bar_formats.h"
#include "app/navigation.h"
#include "app/qml_message_guard.h"
#include "app/quick_renderer.h"
#include "app/screen_plugins.h"
#include "app/screenshot_options.h"
#include "app/single_instance_guard.h"
#include "app/stall_tour.h"
#include "app/timer_trace.h"
#include "app/tray_controller.h"
#include "app/unix_signal_quit.h"
#include "app/window_path.h"
#include "base/build_info.h"
#include "base/clock.h"
#include "base/heap_memory.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/preference_types.h"
#include "base/preferences.h"
#include "base/qt/executors.h"
#include "blocking/block_policy_engine.h"
#include "blocking/block_rule_store.h"
#include "blocking/block_target_rules.h"
#include "blocking/enforcement/app_block_enforcer.h"
#include "blocking/enforcement/app_block_notice_window.h"
#include "blocking/enforcement/blocking_diagnostics.h"
#include "blocking/enforcement/domain_block_enforcer.h"
#include "blocking/enforcement/domain_block_helper_installer.h"
#include "blocking/enforcement/privileged_domain_block_helper_client.h"
#include "categories/category_mapping_store.h"
#include "demo/demo_blocking_rule_store.h"
#include "demo/demo_browsing_history_service.h"
#include "demo/demo_paddox_telemetry_service.h"
#include "demo/demo_screen_time_data_service.h"
#include "export/service/export_services.h"
#include "export/ui/export_screen_services.h"
#include "input/input_database.h"
#include "input/input_statistics_queries.h"
#include "input/input_tracking_controlling.h"
#include "platform/app_registry/app_registry.h"
#include "platform/app_registry/linux/desktop_entry_registry.h"
#include "platform/front_window/session_backend.h"
#include "platform/input_capture/monitor_layout.h"
#include "platform/notifications/desktop_notifier.h"
#include "platform/secure_input/secure_input_source.h"
#include "settings/application_restart.h"
#include "store/empty_screen_time_data_service.h"
#include "store/history_store.h"
#include "store/local_calendar.h"
#include "store/sqlite_screen_time_data_service.h"
#include "telemetry/paddox_telemetry_auto_importer.h"
#include "telemetry/paddox_telemetry_serving.h"
#include "ui/kit/icons/app_icon_provider.h"
#include "ui/kit/theme/theme.h"
#include "ui/screen/screen_context.h"
#include "ui/screen/screen_environment.h"
#include "ui/screen/website_favicon_image_provider.h"
#include "web_history/web_history_services.h"
#include "web_history/website_favicon_provider.h"

Q_IMPORT_QML_PLUGIN(Kelvra_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_KitPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_ScreenPlugin)

using namespace kelvra;

namespace {

struct Options {
  bool selfTest = false;
  bool demo = false;
  std::optional<ScreenshotTarget> screenshot;
  QString screenshotFile;
  int width = 1360;
  int height = 860;
  QString colorScheme;
  QString granularity;
  QStringList preferences;
};

[[noreturn]] void badOption(const std::string& message) {
  logLine("Kelvra", message, LogLevel::Error);
  std::exit(2);
}

// The command line, declared once for both of its parsers.
struct CommandLine {
  QCommandLineParser parser;
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption selfTest{QStringLiteral("self-test"),
                                    QStringLiteral("Load the interface, report QML warnings and exit.")};
  const QCommandLineOption demo{QStringLiteral("demo"), QStringLiteral("Show the sample data of the demo.")};
  const QCommandLineOption screenshot{
      QStringLiteral("screenshot"),
      QStringLiteral("Render TARGET (a destination, optionally :page) into FILE.png offscreen and exit. Live data "
                     "is read from a private copy of the data folder; nothing is written."),
      QStringLiteral("TARGET")};
  const QCommandLineOption width{QStringLiteral("width"),
                                 QStringLiteral("Window width of a screenshot or the self-test."), QStringLiteral("W")};
  const QCommandLineOption height{QStringLiteral("height"),
                                  QStringLiteral("Window height of a screenshot or the self-test."),
                                  QStringLiteral("H")};
  const QCommandLineOption colorScheme{QStringLiteral("color-scheme"),
                                       QStringLiteral("Screenshot in the light or dark scheme."),
                                       QStringLiteral("light|dark")};
  const QCommandLineOption granularity{QStringLiteral("granularity"),
                                       QStringLiteral("Screenshot of the current day, week, month or year."),
                                       QStringLiteral("day|week|month|year")};
  const QCommandLineOption preference{QStringLiteral("preference"),
                                      QStringLiteral("Set a preference of the screenshot run (repeatable)."),
                                      QStringLiteral("KEY=JSON")};

  CommandLine() {
    parser.setApplicationDescription(QStringLiteral("Kelvra: personal time tracking and focus."));
    parser.addOptions({selfTest, demo, screenshot, width, height, colorScheme, granularity, preference});
    parser.addPositionalArgument(QStringLiteral("FILE.png"), QStringLiteral("Where --screenshot writes."));
  }
};

void nameApplication() {
  QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
  QCoreApplication::setOrganizationName(QStringLiteral("kelvra"));
  const BuildInfo& build = buildInfo();
  QString version = QString::fromStdString(build.version);
  if (!build.buildNumber.empty()) {
    version += QStringLiteral(" (Build %1)").arg(QString::fromStdString(build.buildNumber));
  }
  QCoreApplication::setApplicationVersion(version);
}

// Answers --help and --version before the GUI application, which aborts
// without a display before it reads its arguments; returns when neither is
// asked for.
void answerHelpOrVersion(int argc, char* argv[]) {
  CommandLine line;
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  // Qt's own options (-platform …) are unknown here: the answer does not
  // depend on them.
  const bool parsed = line.parser.parse(arguments);
  const bool helpAll = line.parser.optionNames().contains(QStringLiteral("help-all"));
  if (!line.parser.isSet(line.help) && !helpAll && !line.parser.isSet(line.version)) return;
  QCoreApplication core(argc, argv);
  if (line.parser.isSet(line.version)) line.parser.showVersion();
  if (helpAll && parsed) line.parser.process(core);
  line.parser.showHelp(0);
}

Options parseOptions(QApplication& app) {
  CommandLine line;
  QCommandLineParser& parser = line.parser;
  parser.process(app);

  Options options;
  options.selfTest = parser.isSet(line.selfTest);
  options.demo = parser.isSet(line.demo);
  const bool sized = parser.isSet(line.width) || parser.isSet(line.height);
  const auto readSize = [&] {
    bool ok = true;
    if (parser.isSet(line.width)) options.width = parser.value(line.width).toInt(&ok);
    if (ok && parser.isSet(line.height)) options.height = parser.value(line.height).toInt(&ok);
    if (!ok || options.width < 320 || options.height < 240 || options.width > 8192 || options.height > 8192) {
      badOption("--width and --height take whole numbers from 320x240 to 8192x8192");
    }
  };
  const bool screenshotOnly =
      parser.isSet(line.colorScheme) || parser.isSet(line.granularity) || parser.isSet(line.preference);
  if (!parser.isSet(line.screenshot)) {
    if (screenshotOnly) badOption("--color-scheme, --granularity and --preference need --screenshot");
    if (sized && !options.selfTest) badOption("--width and --height need --screenshot or --self-test");
    readSize();
    return options;
  }
  options.screenshot = parseScreenshotTarget(parser.value(line.screenshot));
  if (!options.screenshot) {
    badOption("--screenshot takes a destination such as overview or input:words, not \"" +
              parser.value(line.screenshot).toStdString() + "\"");
  }
  if (parser.positionalArguments().size() != 1) badOption("--screenshot needs a destination and a PNG file name");
  options.screenshotFile = parser.positionalArguments().first();
  readSize();
  options.colorScheme = parser.value(line.colorScheme);
  if (!options.colorScheme.isEmpty() && options.colorScheme != QLatin1String("light") &&
      options.colorScheme != QLatin1String("dark")) {
    badOption("--color-scheme takes light or dark");
  }
  options.granularity = parser.value(line.granularity);
  if (!options.granularity.isEmpty() && !timeGranularityFromRaw(options.granularity.toStdString())) {
    badOption("--granularity takes day, week, month or year");
  }
  options.preferences = parser.values(line.preference);
  return options;
}

// Which window system the window runs on, in one line of the log. Qt takes
// Wayland first on a Wayland session when its Wayland platform plugin is
// installed; without it (or with QT_QPA_PLATFORM=xcb) Kelvra is an X11
// client of XWayland there.
std::string displayPlatformLine(const QString& platform) {
  std::string line = "Qt platform: " + platform.toStdString();
  if (platform == QLatin1String("wayland")) return line + " (a native Wayland client)";
  if (platform == QLatin1String("xcb") && platform::isWaylandSession()) {
    return line +
           " (X11 through XWayland; Qt's Wayland platform plugin, Debian's qt6-wayland, runs it "
           "natively)";
  }
  if (platform == QLatin1String("xcb")) return line + " (X11)";
  return line;
}

// Applies a visibility mode: the tray icon and whether the main window keeps
// its taskbar entry. Closing the window never quits, whatever the mode.
void applyVisibility(AppVisibilityMode mode, TrayController& tray, QQuickWindow* window) {
  tray.setShown(showsMenuBarExtra(mode));
  if (!window) return;
  const bool tool = !showsDockIcon(mode);
  if (window->flags().testFlag(Qt::Tool) != tool) window->setFlag(Qt::Tool, tool);
}

// On screen: shown and not minimised (closed to the tray it is hidden).
bool isShown(const QWindow& window) {
  return window.isVisible() && window.visibility() != QWindow::Minimized;
}

// Calls `done` once the screens have no work pending and have stayed quiet
// for a few frames (false), or after 10 s (true: still busy).
void whenScreensSettle(QObject* owner, std::function<int()> pendingWork, std::function<void(bool timedOut)> done) {
  auto* poll = new QTimer(owner);
  auto* waited = new QElapsedTimer();
  waited->start();
  auto quiet = std::make_shared<int>(0);
  poll->setInterval(50);
  QObject::connect(poll, &QTimer::timeout, owner, [poll, waited, quiet, pendingWork = std::move(pendingWork), done = std::move(done)] {
    const bool timedOut = waited->elapsed() > 10'000;
    if (!timedOut) {
      if (pendingWork() > 0 || waited->elapsed() < 300) {
        *quiet = 0;
        return;
      }
      if (++*quiet < 6) return;
    }
    poll->stop();
    poll->deleteLater();
    delete waited;
    done(timedOut);
  });
  poll->start();
}

// The onboarding's page preview as drawn in `picture` (the window's grab),
// with the screen it previews; none on a page without one.
struct OnboardingPreview {
  QString destination;
  QImage picture;
};
QQuickItem* findItem(QQuickItem* item, const QString& objectName) {
  if (!item || item->objectName() == objectName) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findItem(child, objectName)) return found;
  }
  return nullptr;
}

std::optional<OnboardingPreview> onboardingPreview(QQuickWindow& window, const QImage& grab) {
  QQuickItem* preview = findItem(window.contentItem(), QStringLiteral("onboardingPreview"));
  if (!preview || !preview->isVisible()) return std::nullopt;
  const QString destination = preview->property("loaded").toString();
  if (destination.isEmpty()) return std::nullopt;
  const QRectF scene = preview->mapRectToScene(QRectF(0, 0, preview->width(), preview->height()));
  const qreal ratio = grab.devicePixelRatio();
  const QRect area = QRectF(scene.topLeft() * ratio, scene.size() * ratio).toAlignedRect() & grab.rect();
  return OnboardingPreview{destination, grab.copy(area)};
}

// Steps through the first-run tour from its first page to `lastStep` (a
// 0-based step) as a person does, each page drawn once its screens have
// settled, so a picture shows what that person sees. `seen(step, grab)`
// receives every page drawn; `done(timedOut)` ends the walk.
void walkOnboarding(QObject* owner, OnboardingModel& onboarding, QQuickWindow& window, int lastStep,
                    std::function<int()> pendingWork, std::function<void(int, const QImage&)> seen,
                    std::function<void(bool)> done) {
  struct Walk {
    int step = 0;
    bool timedOut = false;
    std::function<void()> next;
  };
  auto walk = std::make_shared<Walk>();
  walk->next = [=, &onboarding, &window] {
    onboarding.showStep(walk->step);
    whenScreensSettle(owner, pendingWork, [=, &window](bool timedOut) {
      walk->timedOut = walk->timedOut || timedOut;
      seen(walk->step, window.grabWindow());
      if (walk->step >= lastStep) {
        const bool late = walk->timedOut;
        walk->next = nullptr;  // the walk owns itself through this
        done(late);
        return;
      }
      ++walk->step;
      walk->next();
    });
  };
  walk->next();
}

// The app-block notice as a screenshot shows it: a category's cooldown that
// minimised the app, or (sway) an on/off block that put it in the scratchpad.
std::unique_ptr<AppBlockNoticeWindowController> sampleBlockNotice(const AppBlockNoticeColors& colors, double now,
                                                                  bool sway) {
  auto notice = std::make_unique<AppBlockNoticeWindowController>();
  notice->setColors(colors);
  AppBlockMatch match;
  if (sway) {
    notice->setHidePlace(AppBlockHidePlace::scratchpad);
    notice->show(AppBlockCandidate::make("firefox-esr", "Firefox ESR", 4242), match, indefiniteBlockEndDate,
                 AppBlockEnforcementAction::showCountdownAndHide);
  } else {
    match.kind = AppBlockMatchKind::category;
    match.category = "Social";
    notice->show(AppBlockCandidate::make("org.example.Chat", "Chat", 4242), match, now + 754,
                 AppBlockEnforcementAction::showCountdownAndHide);
  }
  notice->setActionPerformed(true);
  return notice;
}

}  // namespace

static int runApplication(int argc, char* argv[]) {
  // Loads and snapshots run on pool threads; with an arena per thread each
  // kept its own leftovers, and a window left open for hours grew by
  // hundreds of megabytes. Four arenas keep contention low for the few
  // threads that work at once; fixed thresholds keep a freed large buffer
  // from staying resident in one of them.
  configureHeapForLongRun(4);
  QmlMessageGuard messages;
  // The JavaScript engine compiles a function to machine code on its third
  // call. A screen build calls most of its bindings' functions a handful of
  // times (once per delegate) and then not again, so that compiling (and
  // flipping the code pages' protection, a TLB flush on every core) was
  // about half of a screen's first frame. Functions called this often are
  // the ones worth compiling. A value set in the environment wins.
  if (!qEnvironmentVariableIsSet("QV4_JIT_CALL_THRESHOLD"))
    qputenv("QV4_JIT_CALL_THRESHOLD", "100");
  nameApplication();
  answerHelpOrVersion(argc, argv);
  // Charts in QML need a widgets application.
  QApplication app(argc, argv);
  // One shutdown path for every way out (window, tray, signal); a signal
  // while the services start is a quit too, not the default death.
  UnixSignalQuit signalQuit;
  const auto timerTrace = TimerTrace::installIfRequested(app);
  QApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntryId));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/Kelvra/App/icons/kelvra.svg")));
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  const Options options = parseOptions(app);
  // Before the first window: the software renderer where OpenGL is itself software.
  applyQuickRendererChoice();
  const bool interactive = !options.selfTest && !options.screenshot;
  if (interactive) logLine("Kelvra", displayPlatformLine(QGuiApplication::platformName()));
  // Screenshots read the real data folder through a private copy (the demo
  // and the self-test through an empty folder): nothing the run does can
  // reach the real one.
  std::unique_ptr<ReadOnlyDataFolder> screenshotData;
  if (options.screenshot || options.selfTest) {
    screenshotData = std::make_unique<ReadOnlyDataFolder>(options.screenshot && !options.demo);
    if (!screenshotData->error().empty()) {
      logLine("Kelvra", screenshotData->error(), LogLevel::Error);
      return 1;
    }
  }

  // Self-tests and screenshots run beside a running instance and take no lock
  // or socket. The guard says why it refused.
  SingleInstanceGuard instance(
      interactive ? SingleInstanceGuard::defaultSocketName() : QString(),
      interactive ? SingleInstanceGuard::defaultLockFile() : std::filesystem::path());
  if (interactive) {
    switch (instance.claim()) {
      case SingleInstanceGuard::Claim::primary:
        break;
      case SingleInstanceGuard::Claim::anotherRuns:
        return 0;
      case SingleInstanceGuard::Claim::lockedByOther:
        return 1;
    }
  }

  // Self-tests and screenshots never touch the user's data or preferences.
  std::shared_ptr<PreferencesStore> preferences =
      interactive ? standardPreferences() : std::make_shared<InMemoryPreferencesStore>();
  setStandardPreferences(preferences);
  // "--screenshot onboarding" shows the first-run tour instead of a screen;
  // the self-test walks the tour first.
  if (options.screenshot && options.screenshot->destination) {
    preferences->setBool("hasCompletedMacOnboarding", true);
  }
  for (const QString& assignment : options.preferences) {
    const std::string error = applyPreferenceAssignment(*preferences, assignment.toStdString());
    if (!error.empty()) badOption(error);
  }
  // A shot of the telemetry dashboard shows it switched on unless asked otherwise.
  if (options.screenshot && options.screenshot->destination == NavigationDestination::paddox &&
      !preferences->contains("PaddoxTelemetryEnabled")) {
    preferences->setBool("PaddoxTelemetryEnabled", true);
  }

  const Clock& clock = Clock::system();
  const LocalCalendar calendar;
  // One store of the browser switches for the process; only the live
  // application starts or stops the archive when persistence changes.
  auto browserSettings = std::make_shared<BrowserSettingsStore>(
      preferences, interactive ? BrowserSettingsStore::liveEffects() : BrowserSettingsStore::Effects{});

  // The installed applications: names and icons on every screen, the
  // tracker's identities. Screenshots read the desktop entries too (which
  // writes nothing); the self-test knows none.
  std::shared_ptr<const platform::AppRegistry> registry =
      options.selfTest ? std::shared_ptr<const platform::AppRegistry>(
                             std::make_shared<platform::FakeAppRegistry>())
                       : std::make_shared<platform::DesktopEntryRegistry>(
                             platform::defaultApplicationDirectories(), ownDesktopEntries());
  // One name rule for the services' sentences and exports, live and demo.
  const AppDisplayNameFunction appNames = installedAppDisplayNames(registry);

  // The composition root: the live and the demo environment, built once.
  SQLiteScreenTimeDataService::Dependencies liveDependencies;
  liveDependencies.categories = std::make_shared<CategoryMappingStoreSource>();
  liveDependencies.inputStatistics = std::make_shared<InputStatisticsQueries>();
  liveDependencies.displayName = appNames;
  // The self-test never reads data; screenshots read the private copy.
  std::shared_ptr<ScreenTimeDataServing> storedData =
      !options.selfTest ? std::shared_ptr<ScreenTimeDataServing>(std::make_shared<SQLiteScreenTimeDataService>(
                              SQLiteScreenTimeDataService::environmentOverridePath(), liveDependencies))
                        : std::make_shared<EmptyScreenTimeDataService>();
  auto blockRules = std::make_shared<const BlockRuleStore>();

  // Background services always work on live data; self-tests and screenshots
  // start none of them. The snapshot writer and the exports read the stored
  // sessions.
  std::unique_ptr<LiveServices> liveServices;
  if (interactive) liveServices = std::make_unique<LiveServices>(preferences, storedData, registry, instance.holdsLock());
  // The screens and the tray count the app in front too, as it will be
  // stored, so Today grows while it stays in front.
  std::shared_ptr<ScreenTimeDataServing> liveData = storedData;
  if (liveServices) {
    liveDependencies.openSession = liveServices->openSessionSource();
    liveData = std::make_shared<SQLiteScreenTimeDataService>(SQLiteScreenTimeDataService::environmentOverridePath(),
                                                             liveDependencies);
  }

  auto liveBrowsing =
      std::make_shared<web_history::SQLiteBrowsingHistoryService>(web_history::makeLiveBrowsingHistoryService());
  // Sample data anchored to this moment, touching no file.
  auto demoData =
      DemoScreenTimeDataService::makeDemo(std::shared_ptr<const Clock>(&clock, [](const Clock*) {}), calendar, appNames);
  auto demoBrowsing = std::make_shared<DemoBrowsingHistoryService>(calendar);
  // Without live services (self-test, screenshot) exports have no network or secrets.
  const auto coordinatorFor = [&](ScreenTimeDataServing* data,
                                  web_history::BrowsingHistoryServing* browsing) -> std::shared_ptr<ExportCoordinating> {
    if (liveServices) return liveServices->exportServices().makeCoordinator(data, browsing);
    ExportCoordinator::Dependencies dependencies;
    dependencies.dataService = data;
    dependencies.browsingService = browsing;
    dependencies.appDisplayName = appNames;
    return std::make_shared<ExportCoordinator>(std::move(dependencies));
  };
  // The demo's helper looks installed and applied, touching nothing.
  DomainBlockHelperStatus demoHelper;
  demoHelper.installState = DomainBlockHelperInstallState::installed;
  demoHelper.helperVersion = "demo";
  demoHelper.appVersion = "demo";
  // The demo store's seeded whole-site blocks are what it has applied.
  auto demoBlockRules = std::make_shared<DemoBlockingRuleStore>(clock.now());
  for (const auto& rule : demoBlockRules->fetchRules(false)) {
    if (rule.target.type == BlockTargetType::domain && !websitePath(rule.target.value)) {
      demoHelper.activeDomains.push_back(rule.target.value);
    }
  }
  demoHelper.lastAppliedAt = clock.secondsSince1970();
  ScreenEnvironment live{AppMode::live, liveData, liveBrowsing, std::make_shared<LiveBlockingRuleStore>(blockRules),
                         liveServices ? std::shared_ptr<ExportCoordinating>(liveServices->exportServices().coordinator())
                                      : coordinatorFor(storedData.get(), liveBrowsing.get()),
                         interactive ? std::shared_ptr<BlockingHelperStatusProviding>(
                                           std::make_shared<LiveBlockingHelperStatusProvider>())
                                     : std::make_shared<StaticBlockingHelperStatusProvider>(
                                           DomainBlockHelperStatus::unavailable(), [] {
                                             // Read only: rows say what this machine leaves out.
                                             return PrivilegedDomainBlockHelperClient::shared()
                                                 .reservedNames();
                                           })};
  // Input tracking is live only. Self-tests and screenshots get a control
  // that captures nothing but reports this session's type; a screenshot's
  // also says what a live run would: whether this session's accessibility
  // bus tells password fields apart, and whether the (copied) data folder
  // holds input.
  if (liveServices) {
    live.inputTracking = liveServices->inputTrackingControl();
  } else {
    const auto session = platform::detectInputCaptureAvailability(
        std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
    auto control = std::make_shared<FakeInputTrackingControl>(session);
    const bool inputTrackingEnabled = preferences->boolValue("inputTrackingEnabled").value_or(false);
    if (inputTrackingEnabled) control->start();
    if (options.screenshot && !options.demo) {
      // A live run asks the accessibility bus only with input tracking on.
      control->secureDetection = inputTrackingEnabled ? platform::probeLinuxSecureInputDetection(3000)
                                                      : platform::SecureInputDetection::notChecked;
      try {
        control->storedData =
            InputDatabase::hasStoredData(HistoryStore::applicationSupportDirectory() / InputDatabase::kFileName);
      } catch (const std::exception&) {
        // An unreadable file shows as none.
      }
    }
    live.inputTracking = control;
  }
  live.monitorLayout = platform::createLinuxMonitorLayout();
  if (liveServices) {
    live.windowTracking = liveServices->windowTrackingControl();
  } else {
    live.windowTracking = std::make_shared<FakeWindowTrackingControl>(
        WindowTrackingState{platform::FrontWindowBackend::x11, false, true});
  }
  ScreenEnvironment demo{AppMode::demo, demoData, demoBrowsing, demoBlockRules,
                         coordinatorFor(demoData.get(), demoBrowsing.get()),
                         std::make_shared<StaticBlockingHelperStatusProvider>(demoHelper)};
  // Blocking: what this machine can enforce (said alike in the demo), and
  // the live system's reconciler, diagnostics and helper installation.
  BlockingCapabilities capabilities;
  capabilities.windowTracking = live.windowTracking;
  // Browser tabs: through the live browser bridge, in the demo too (what
  // this machine can do); none without live services.
  if (liveServices) {
    capabilities.browserTabs = liveServices->browserTabs();
    capabilities.runningApps = [services = liveServices.get()] { return services->runningApplications(); };
    live.browserBridge = demo.browserBridge = liveServices->browserBridge();
  }
  live.blockingCapabilities = demo.blockingCapabilities = capabilities;
  if (liveServices) {
    const auto now = [] { return Clock::system().secondsSince1970(); };
    live.blockStateQueue = liveServices->blockStateQueue();
    live.domainBlockReconciler = std::make_shared<DomainBlockEnforcer>(
        blockRules, PrivilegedDomainBlockHelperClient::shared(), now);
    live.blockingDiagnostics = std::make_shared<LiveBlockingDiagnostics>(
        blockRules, PrivilegedDomainBlockHelperClient::shared(),
        [preferences] { return AppBlockEnforcer::isEnforcementEnabled(*preferences); }, now, DomainBlockSystemPaths{}, std::filesystem::path{},
        liveServices->browserTabs());
    // Waits for the administrator's approval, so never on the main thread.
    live.installDomainBlockHelper = [](std::function<void(DomainBlockHelperInstallResult)> done) {
      BackgroundExecutor().submit([done = std::move(done)] {
        const auto outcome = installDomainBlockHelperForCurrentUser();
        postToMainThread([done, outcome] {
          done({QString::fromStdString(outcome.error), QString::fromStdString(outcome.details)});
        });
      });
    };
  }
  // The export screen's stores and run: one set for live and demo.
  auto exportScreenServices = std::make_shared<ExportScreenServices>(
      liveServices ? makeLiveExportScreenServices(
                         liveServices->exportServices(), preferences,
                         [&services = *liveServices](double delay) { services.requestSnapshotWrite(delay); }, clock)
                   : makeOfflineExportScreenServices(preferences, clock));
  // One browser-settings store for the process, shared by both environments.
  live.browserSettings = browserSettings;
  demo.browserSettings = browserSettings;

  // Coding telemetry: the events file and paddox-telemetry.db in live runs
  // (the self-test reads nothing), fixed samples in the demo. The
  // integration stays off unless KELVRA_ENABLE_PADDOX_INTEGRATION is "1".
  PaddoxTelemetryAutoImporter paddoxAutoImporter;
  const bool paddoxIntegration = qEnvironmentVariable("KELVRA_ENABLE_PADDOX_INTEGRATION") == QLatin1String("1");
  live.featureFlags.enablePaddoxIntegration = paddoxIntegration;
  demo.featureFlags.enablePaddoxIntegration = paddoxIntegration;
  if (options.selfTest) {
    live.telemetry = std::make_shared<EmptyPaddoxTelemetryService>();
  } else {
    live.telemetry = std::make_shared<LivePaddoxTelemetryService>(
        std::make_shared<PaddoxTelemetryIngestor>(PaddoxTelemetryIngestor::defaultEventsFilePath(),
                                                  PaddoxTelemetryStore::standard(), preferences, clock),
        [&paddoxAutoImporter] { paddoxAutoImporter.stop(); });
  }
  demo.telemetry = std::make_shared<DemoPaddoxTelemetryService>(clock.now(), calendar, homeDirectory().string());

  kit::AppIconProvider iconProvider(registry);
  GlobalFilterStore filters(clock, calendar);
  TrayController tray;
  QQuickWindow* mainWindow = nullptr;
  // The window of a tracker that keeps running: a close hides it, and the
  // first such close without a tray icon says so in a notification.
  QApplication::setQuitOnLastWindowClosed(!interactive);
  const std::unique_ptr<platform::DesktopNotifier> notifier =
      interactive
          ? platform::createLinuxDesktopNotifier(
                QStringLiteral("Kelvra"),
                kelvraNotificationIcon(iconDataFolders(QCoreApplication::applicationDirPath()),
                                       QStringLiteral(":/Kelvra/App/icons/kelvra.svg")))
          : nullptr;
  MainWindowController windowController({preferences, notifier.get(), [&tray] { return tray.isShown(); }});

  KelvraApp::Hooks hooks;
  hooks.isApplicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
  // A window left open beside other work (a tile, a second screen) stays fresh.
  hooks.isMainWindowShown = [&mainWindow] { return mainWindow && isShown(*mainWindow); };
  hooks.applyVisibilityMode = [&](AppVisibilityMode mode) { applyVisibility(mode, tray, mainWindow); };
  hooks.refreshIntervalChanged = [&] {
    if (liveServices) liveServices->refreshIntervalChanged();
  };
  KelvraApp kelvra(preferences, &filters, live, demo, hooks);

  MenuBarExtraModel menuBar(
      live.dataService, clock, calendar,
      // The blocks in force come from the live rule database, also in the demo.
      [interactive, blockRules](Clock::TimePoint now) {
        std::vector<MenuBarActiveBlock> blocks;
        if (!interactive) return blocks;
        const double seconds = secondsFromTimePoint(now);
        for (const auto& active :
             BlockPolicyEngine::activeBlocks(blockRules->fetchRules(true), blockRules->fetchStates(), seconds)) {
          const auto& target = active.state.target;
          blocks.push_back({std::string(rawValue(target.type)), target.value, target.displayName.value_or(""),
                            active.remainingSeconds});
        }
        return blocks;
      });
  kelvra.setMenuBar(&menuBar);
  kelvra.setIconProvider(&iconProvider);
  kelvra.setBrowserSettings(browserSettings.get());

  // What every screen reaches: the environment on show, the filter,
  // navigation, preferences, app names and icons.
  ScreenContext::Dependencies screenDependencies;
  screenDependencies.currentEnvironment = [&kelvra] { return kelvra.environment(); };
  screenDependencies.navigate = [&kelvra](NavigationDestination destination) {
    kelvra.navigation()->select(destination);
  };
  screenDependencies.filter = &filters;
  screenDependencies.preferences = preferences;
  screenDependencies.iconProvider = &iconProvider;
  screenDependencies.appRegistry = registry;
  screenDependencies.clipboard = platform::createLinuxClipboard();
  screenDependencies.urlOpener = platform::createLinuxUrlOpener();
  screenDependencies.fileRevealer = platform::createLinuxFileRevealer();
  screenDependencies.folderChooser = platform::createLinuxFolderChooser();
  screenDependencies.screenServices.add(exportScreenServices);
  ScreenContext::Dependencies previewDependencies = screenDependencies;
  ScreenContext screenContext(std::move(screenDependencies));
  kelvra.setScreenContext(&screenContext);
  // The onboarding shows each area's screen on the demo's sample data.
  previewDependencies.currentEnvironment = [&kelvra] { return kelvra.demoEnvironment(); };
  previewDependencies.navigate = [](NavigationDestination) {};
  ScreenContext previewContext(std::move(previewDependencies));
  kelvra.setPreviewContext(&previewContext);

  // The start table, in its specified order.
  if (liveServices) {
    liveServices->registerWith(kelvra);
    kelvra.services().addStopStep({"stop the Paddox auto-importer", [&] { paddoxAutoImporter.stop(); }});
  } else {
    kelvra.services().addStartStep({"start the periodic data refresh", [&] { kelvra.startPeriodicDataRefresh(); }});
  }

  qmlRegisterSingletonInstance("Kelvra.App", 1, 0, "KelvraApp", &kelvra);
  qmlRegisterSingletonInstance("Kelvra.App", 1, 0, "MainWindow", &windowController);

  // A screenshot shows the period asked for from the first frame on. The
  // window opens on another screen; the target comes once that one stands.
  if (options.screenshot) {
    if (options.screenshot->destination) kelvra.pinDestination(screenBefore(*options.screenshot->destination));
    if (!options.granularity.isEmpty()) kelvra.selectGranularity(options.granularity);
  }
  if (options.demo) kelvra.startDemo();

  // Website icons for the screens; self-tests and screenshots look only in
  // the local caches and the browsers' icon databases, never on the web.
  std::unique_ptr<web_history::WebsiteFaviconProvider> localFavicons;
  if (!interactive) {
    web_history::WebsiteFaviconProvider::Options faviconOptions;
    faviconOptions.candidates = [](const std::string&) { return std::vector<QUrl>{}; };
    localFavicons =
        std::make_unique<web_history::WebsiteFaviconProvider>(std::move(faviconOptions));
  }
  web_history::WebsiteFaviconProvider& favicons =
      localFavicons ? *localFavicons : web_history::WebsiteFaviconProvider::shared();

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.addImageProvider(
      QString::fromLatin1(WebsiteFaviconImageProvider::kName),
      new WebsiteFaviconImageProvider(WebsiteFaviconImageProvider::lookupOver(favicons),
                                      &screenContext));
  bool created = true;
  QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app, [&] { created = false; });
  // Opened where it was left, inside the screen's available area.
  if (interactive)
    engine.setInitialProperties(
        windowController.initialWindowProperties(QSize(1360, 860), QSize(800, 620)));
  engine.load(QUrl(QStringLiteral("qrc:/Kelvra/App/Main.qml")));
  if (!created || engine.rootObjects().isEmpty()) {
    logLine("Kelvra", "The main window could not be created", LogLevel::Error);
    return 1;
  }
  mainWindow = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  windowController.attach(mainWindow);
  QObject::connect(mainWindow, &QWindow::visibilityChanged, &kelvra, [&] {
    if (isShown(*mainWindow)) kelvra.mainWindowShown();
  });
  auto* theme = engine.singletonInstance<kit::Theme*>(qmlTypeId("Kelvra.Kit", 1, 0, "Theme"));
  if (theme && !options.colorScheme.isEmpty()) theme->setPreviewScheme(options.colorScheme);
  // The app-block notice wears the windows' theme.
  if (theme && liveServices) liveServices->followTheme(*theme);

  QQmlComponent popupComponent(&engine, QUrl(QStringLiteral("qrc:/Kelvra/App/TrayPopup.qml")));
  std::unique_ptr<QObject> popupObject(popupComponent.create());
  if (!popupObject) logLine("Kelvra", "The tray popup could not be created: " + popupComponent.errorString().toStdString(), LogLevel::Error);
  auto* popup = qobject_cast<QQuickWindow*>(popupObject.get());
  if (popup) {
    QObject::connect(popup, SIGNAL(openMainWindow()), &windowController, SLOT(show()));
    QObject::connect(popup, SIGNAL(quitRequested()), &app, SLOT(quit()));
  }
  // A Wayland client cannot place a window beside the tray icon (a
  // compositor takes a popup without a parent window for a toplevel and
  // tiles it): there the click brings the main window, as "Open kelvra" does.
  const bool popupBesideTray = QGuiApplication::platformName() != QLatin1String("wayland");
  QObject::connect(&tray, &TrayController::activated, &app, [&](QRect icon) {
    if (!popupBesideTray) {
      windowController.show();
      return;
    }
    if (!popup) return;
    if (popup->isVisible()) {
      popup->hide();
      return;
    }
    const QRect screen = (popup->screen() ? popup->screen()->availableGeometry() : QRect(0, 0, 1920, 1080));
    QPoint at = icon.isValid() ? QPoint(icon.center().x() - popup->width() / 2, icon.bottom() + 4)
                               : QPoint(screen.right() - popup->width() - 12, screen.top() + 12);
    if (at.y() + popup->height() > screen.bottom()) at.setY(icon.top() - popup->height() - 4);
    at.setX(std::clamp(at.x(), screen.left() + 4, screen.right() - popup->width() - 4));
    popup->setPosition(at);
    popup->show();
    popup->requestActivate();
  });
  QObject::connect(&tray, &TrayController::showMainWindowRequested, &windowController, &MainWindowController::show);
  QObject::connect(&tray, &TrayController::quitRequested, &app, &QCoreApplication::quit);
  // A second launch (desktop entry, command line) brings the window back.
  QObject::connect(&instance, &SingleInstanceGuard::activationRequested, &windowController,
                   &MainWindowController::show);
  const auto showTrayLabel = [&] {
    const MenuBarStyle style = menuBarStyleFromStored(preferences->stringValue("menuBarStyle"));
    tray.setShowsClock(showsClock(style));
    tray.setLabel(showsTime(style) ? menuBar.labelText() : QString());
  };
  QObject::connect(&menuBar, &MenuBarExtraModel::labelChanged, &tray, showTrayLabel);
  QObject::connect(&app, &QGuiApplication::applicationStateChanged, &kelvra, [&](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) kelvra.applicationBecameActive();
  });
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &kelvra, [&] {
    if (interactive) windowController.rememberGeometry();
    kelvra.terminate();
  });

  // Day changes move a range that follows the current period.
  QTimer midnight;
  midnight.setSingleShot(true);
  auto armMidnight = [&] {
    const auto now = clock.now();
    const auto next = calendar.addDays(calendar.startOfDay(now), 1).value_or(now + std::chrono::hours(24));
    midnight.start(std::chrono::duration_cast<std::chrono::milliseconds>(next - now) + std::chrono::seconds(1));
  };
  QObject::connect(&midnight, &QTimer::timeout, &kelvra, [&] {
    kelvra.dayChanged();
    armMidnight();
  });
  armMidnight();

  // The label's total is only loaded while a tray icon can show it.
  const auto updateTrayLabel = [&] {
    menuBar.startLabel(interactive && tray.isShown() &&
                       showsTime(menuBarStyleFromStored(preferences->stringValue("menuBarStyle"))));
  };
  applyVisibility(currentAppVisibilityMode(*preferences), tray, mainWindow);
  updateTrayLabel();
  showTrayLabel();
  QObject::connect(&tray, &TrayController::shownChanged, &menuBar, updateTrayLabel);
  // The tray label follows a change of style at once.
  screenContext.observePreference("menuBarStyle", &tray, [&] {
    updateTrayLabel();
    showTrayLabel();
  });

  // Work the screens (and the onboarding's previews) still have under way.
  const auto pendingScreenWork = [&] { return screenContext.pendingWork() + previewContext.pendingWork(); };
  if (options.screenshot) {
    mainWindow->resize(options.width, options.height);
    // Delayed loads are in the picture: wait until the screen has settled.
    int status = 0;
    const auto shoot = [&](bool timedOut) {
      if (timedOut) {
        logLine("Kelvra", "The screen was still loading after 10 s", LogLevel::Error);
        status = 1;
      }
      // "blocking:notice" and "blocking:notice-sway": the app-block notice alone.
      std::unique_ptr<AppBlockNoticeWindowController> notice;
      if (options.screenshot->destination == NavigationDestination::blocking && theme &&
          options.screenshot->page.startsWith(QLatin1String("notice"))) {
        notice = sampleBlockNotice(LiveServices::noticeColors(*theme), clock.secondsSince1970(),
                                   options.screenshot->page == QLatin1String("notice-sway"));
      }
      const QImage image = notice ? notice->window()->grab().toImage() : mainWindow->grabWindow();
      if (image.isNull() || !image.save(options.screenshotFile, "PNG")) {
        logLine("Kelvra", "Could not write the screenshot " + options.screenshotFile.toStdString(), LogLevel::Error);
        status = 1;
      }
      app.quit();
    };
    if (options.screenshot->destination) {
      // Reached as a click reaches it: built a slice at a time in the
      // window's second slot, its page asked for on the way.
      whenScreensSettle(&app, pendingScreenWork, [&](bool firstLate) {
        screenContext.setInitialPage(options.screenshot->page);
        kelvra.pinDestination(*options.screenshot->destination);
        whenScreensSettle(&app, pendingScreenWork, [&, firstLate](bool late) { shoot(firstLate || late); });
      });
    } else {
      // A step of the tour is reached through the steps before it.
      const int step = options.screenshot->page.isEmpty() ? 0 : options.screenshot->page.toInt() - 1;
      walkOnboarding(&app, *kelvra.onboarding(), *mainWindow, std::min(step, kelvra.onboarding()->stepCount() - 1),
                     pendingScreenWork, [](int, const QImage&) {}, shoot);
    }
    app.exec();
    if (status == 0 && !messages.failureReason().empty()) {
      logLine("Kelvra", "Screenshot failed: " + messages.failureReason(), LogLevel::Error);
      status = 1;
    }
    return status;
  }

  if (options.selfTest) {
    // Show the popup, the onboarding, then every destination's screen, live
    // and then in the demo, each reached as a click reaches it (the screen
    // on show last) and looked at once its loads are done; any QML warning,
    // any control collapsed, overlapping, pushed out or written across, and
    // a search field or list a keyboard cannot use, fails the test.
    if (popup) popup->show();
    mainWindow->resize(options.width, options.height);
    const std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    std::vector<NavigationDestination> visits;
    size_t next = 0;
    bool stuck = false;
    bool stalePreview = false;
    bool brokenLayout = false;
    bool brokenKeyboard = false;
    std::function<void()> visitNext = [&] {
      if (next == visits.size()) {
        if (kelvra.isShowingDemo()) {
          app.quit();
          return;
        }
        if (!visits.empty()) kelvra.startDemo();
        visits = visitOrder(allNavigationDestinations(), kelvra.resolved());
        next = 0;
      }
      kelvra.pinDestination(visits[next++]);
      whenScreensSettle(&app, pendingScreenWork, [&](bool timedOut) {
        const std::string where = "Self-test: " + kelvra.resolvedDestination().toStdString() +
                                  (kelvra.isShowingDemo() ? " (demo, " : " (live, ") + size + ")";
        if (timedOut) {
          logLine("Kelvra", where + " was still loading after 10 s", LogLevel::Error);
          stuck = true;
        }
        for (const std::string& fault : findLayoutFaults(mainWindow->contentItem())) {
          logLine("Kelvra", where + ": " + fault, LogLevel::Error);
          brokenLayout = true;
        }
        checkKeyboard(*mainWindow, pendingScreenWork, [&, where](std::vector<std::string> faults) {
          for (const std::string& fault : faults) logLine("Kelvra", where + ": " + fault, LogLevel::Error);
          brokenKeyboard = brokenKeyboard || !faults.empty();
          visitNext();
        });
      });
    };
    // The tour first, page by page, each page previewing its own screen
    // (a preview left showing the page before's screen fails); finishing
    // it opens the main window.
    std::optional<OnboardingPreview> previous;
    const auto checkPreview = [&](int step, const QImage& grab) {
      auto preview = onboardingPreview(*mainWindow, grab);
      if (preview && previous && preview->destination != previous->destination &&
          preview->picture == previous->picture) {
        logLine("Kelvra", "Self-test: onboarding step " + std::to_string(step + 1) + " still previews " +
                              previous->destination.toStdString() + ", not " + preview->destination.toStdString(),
                LogLevel::Error);
        stalePreview = true;
      }
      previous = std::move(preview);
    };
    OnboardingModel& onboarding = *kelvra.onboarding();
    walkOnboarding(&app, onboarding, *mainWindow, onboarding.stepCount() - 1, pendingScreenWork, checkPreview,
                   [&](bool timedOut) {
                     if (timedOut) {
                       logLine("Kelvra", "Self-test: the onboarding was still loading after 10 s", LogLevel::Error);
                       stuck = true;
                     }
                     onboarding.advance();
                     whenScreensSettle(&app, pendingScreenWork, [&](bool) { visitNext(); });
                   });
    app.exec();
    std::string failure = popup ? messages.failureReason() : "the tray popup could not be created";
    if (failure.empty() && stuck) failure = "a screen was still loading after 10 s";
    if (failure.empty() && stalePreview) failure = "an onboarding page previewed the page before's screen";
    if (failure.empty() && brokenLayout) failure = "a screen drew a control collapsed, overlapping, pushed out or written across";
    if (failure.empty() && brokenKeyboard) failure = "a screen lost what was typed, or the keyboard";
    if (!failure.empty()) {
      logLine("Kelvra", "Self-test failed: " + failure, LogLevel::Error);
      return 1;
    }
    logLine("Kelvra", "Self-test passed");
    return 0;
  }

  // The stall benchmark (scripts/bench/stall/): KELVRA_STALL_TOUR names the
  // file that receives the main thread's longest stalls on a tour of every
  // destination; the application quits when the tour ends.
  std::unique_ptr<StallTour> stallTour;
  if (const QString tourFile = qEnvironmentVariable("KELVRA_STALL_TOUR"); !tourFile.isEmpty()) {
    StallTour::Steps steps;
    // Each first visit builds its screen after another one, as a click does.
    steps.destinations = visitOrder(allNavigationDestinations(), kelvra.resolved());
    // KELVRA_STALL_TOUR_ONLY="export,reports" narrows the tour (profiling
    // one screen); unknown names are ignored.
    if (const QString only = qEnvironmentVariable("KELVRA_STALL_TOUR_ONLY"); !only.isEmpty()) {
      const QStringList names = only.split(QLatin1Char(','), Qt::SkipEmptyParts);
      std::erase_if(steps.destinations, [&](NavigationDestination destination) {
        return !names.contains(QString::fromLatin1(rawValue(destination)));
      });
    }
    steps.navigate = [&](NavigationDestination destination) { kelvra.pinDestination(destination); };
    steps.selectGranularity = [&](const QString& granularity) { kelvra.selectGranularity(granularity); };
    steps.whenSettled = [&](std::function<void()> done) {
      whenScreensSettle(&app, pendingScreenWork, [done = std::move(done)](bool) { done(); });
    };
    steps.window = mainWindow;
    steps.finished = [&, tourFile](const std::vector<StallTourRow>& rows) {
      QFile out(tourFile);
      if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
          out.write(QByteArray::fromStdString(formatStallTable(rows))) < 0)
        logLine("Kelvra", "Could not write the stall table " + tourFile.toStdString(), LogLevel::Error);
      app.quit();
    };
    stallTour = std::make_unique<StallTour>(std::move(steps));
    stallTour->start();
  }
  // A signal taken before the event loop ran asked for a quit the loop
  // could not take yet.
  if (signalQuit.quitRequested()) QTimer::singleShot(0, &app, &QCoreApplication::quit);
  return app.exec();
}

int main(int argc, char* argv[]) {
  auto& restart = settings::ApplicationRestart::shared();
  restart.recordCurrentProcess(argc, argv);
  const int status = runApplication(argc, argv);
  // "Restart kelvra": everything of the run is gone now (services stopped,
  // the single-instance socket released), so the new process starts clean
  // and claims the guard itself.
  if (auto command = restart.takeRequest()) {
    const int error = settings::executeLaunchCommand(*command);
    logLine("Kelvra", "Could not restart " + command->executable + ": " + std::strerror(error), LogLevel::Error);
    return 1;
  }
  return status;
}
