#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

#include "app/app_environment.h"
#include "app/global_filter_store.h"
#include "app/kelvra_app.h"
#include "app/live_services.h"
#include "app/menu_bar_extra_model.h"
#include "app/menu_bar_formats.h"
#include "app/preference_types.h"
#include "app/qml_message_guard.h"
#include "app/single_instance_guard.h"
#include "app/timer_trace.h"
#include "app/tray_controller.h"
#include "app/unix_signal_quit.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/preferences.h"
#include "base/qt/executors.h"
#include "blocking/block_policy_engine.h"
#include "blocking/block_rule_store.h"
#include "blocking/enforcement/domain_block_helper_installer.h"
#include "categories/category_mapping_store.h"
#include "demo/demo_blocking_rule_store.h"
#include "demo/demo_browsing_history_service.h"
#include "demo/demo_screen_time_data_service.h"
#include "export/service/export_services.h"
#include "input/input_statistics_queries.h"
#include "platform/app_registry/app_registry.h"
#include "store/empty_screen_time_data_service.h"
#include "store/local_calendar.h"
#include "store/sqlite_screen_time_data_service.h"
#include "ui/kit/icons/app_icon_provider.h"
#include "web_history/web_history_services.h"

Q_IMPORT_QML_PLUGIN(Kelvra_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_KitPlugin)

using namespace kelvra;

namespace {

struct Options {
  bool selfTest = false;
  bool demo = false;
  QString screenshotDestination;
  QString screenshotFile;
  int width = 1360;
  int height = 860;
};

Options parseOptions(QApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Kelvra: personal time tracking and focus."));
  parser.addHelpOption();
  const QCommandLineOption selfTest(QStringLiteral("self-test"),
                                    QStringLiteral("Load the interface, report QML warnings and exit."));
  const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Show the sample data of the demo."));
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Render the main window on DESTINATION into FILE.png offscreen and exit."),
      QStringLiteral("DESTINATION"));
  const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("Screenshot width."), QStringLiteral("W"));
  const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("Screenshot height."), QStringLiteral("H"));
  parser.addOptions({selfTest, demo, screenshot, width, height});
  parser.addPositionalArgument(QStringLiteral("FILE.png"), QStringLiteral("Where --screenshot writes."));
  parser.process(app);

  Options options;
  options.selfTest = parser.isSet(selfTest);
  options.demo = parser.isSet(demo);
  if (parser.isSet(screenshot)) {
    options.screenshotDestination = parser.value(screenshot);
    if (parser.positionalArguments().size() != 1) {
      logLine("Kelvra", "--screenshot needs a destination and a PNG file name", LogLevel::Error);
      std::exit(2);
    }
    options.screenshotFile = parser.positionalArguments().first();
    bool ok = true;
    if (parser.isSet(width)) options.width = parser.value(width).toInt(&ok);
    if (ok && parser.isSet(height)) options.height = parser.value(height).toInt(&ok);
    if (!ok || options.width < 320 || options.height < 240 || options.width > 8192 || options.height > 8192) {
      logLine("Kelvra", "--width and --height take whole numbers from 320x240 to 8192x8192", LogLevel::Error);
      std::exit(2);
    }
  }
  return options;
}

// Applies a visibility mode: the tray icon and whether the main window keeps
// its taskbar entry.
void applyVisibility(AppVisibilityMode mode, TrayController& tray, QQuickWindow* window) {
  tray.setShown(showsMenuBarExtra(mode));
  QApplication::setQuitOnLastWindowClosed(!tray.isShown());
  if (!window) return;
  const bool tool = !showsDockIcon(mode);
  if (window->flags().testFlag(Qt::Tool) != tool) window->setFlag(Qt::Tool, tool);
}

void raise(QQuickWindow* window) {
  if (!window) return;
  window->show();
  window->raise();
  window->requestActivate();
}

}  // namespace

int main(int argc, char* argv[]) {
  QmlMessageGuard messages;
  // Charts in QML need a widgets application.
  QApplication app(argc, argv);
  const auto timerTrace = TimerTrace::installIfRequested(app);
  QApplication::setApplicationName(QStringLiteral("Kelvra"));
  QApplication::setOrganizationName(QStringLiteral("kelvra"));
  QApplication::setDesktopFileName(QStringLiteral("kelvra"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/Kelvra/App/icons/kelvra.svg")));
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  const Options options = parseOptions(app);
  const bool interactive = !options.selfTest && options.screenshotFile.isEmpty();

  // Self-tests and screenshots run beside a running instance and make no socket.
  SingleInstanceGuard instance(interactive ? SingleInstanceGuard::defaultSocketName() : QString());
  if (interactive && !instance.claim()) {
    logLine("Kelvra", "Kelvra is already running; asked it to come to the front");
    return 0;
  }

  // Self-tests and screenshots never touch the user's data or preferences.
  std::shared_ptr<PreferencesStore> preferences =
      interactive ? standardPreferences() : std::make_shared<InMemoryPreferencesStore>();
  setStandardPreferences(preferences);
  // "--screenshot onboarding" shows the first-run tour instead of a screen.
  if (!interactive && options.screenshotDestination != QStringLiteral("onboarding")) {
    preferences->setBool("hasCompletedMacOnboarding", true);
  }

  const Clock& clock = Clock::system();
  const LocalCalendar calendar;

  // The composition root: the live and the demo environment, built once.
  SQLiteScreenTimeDataService::Dependencies liveDependencies;
  liveDependencies.categories = std::make_shared<CategoryMappingStoreSource>();
  liveDependencies.inputStatistics = std::make_shared<InputStatisticsQueries>();
  std::shared_ptr<ScreenTimeDataServing> liveData =
      interactive ? std::shared_ptr<ScreenTimeDataServing>(std::make_shared<SQLiteScreenTimeDataService>(
                        SQLiteScreenTimeDataService::environmentOverridePath(), liveDependencies))
                  : std::make_shared<EmptyScreenTimeDataService>();
  auto blockRules = std::make_shared<const BlockRuleStore>();

  // Background services always work on live data; self-tests and screenshots
  // start none of them.
  std::unique_ptr<LiveServices> liveServices;
  std::shared_ptr<const platform::AppRegistry> registry = std::make_shared<platform::FakeAppRegistry>();
  if (interactive) {
    liveServices = std::make_unique<LiveServices>(preferences, liveData);
    registry = liveServices->appRegistry();
  }

  auto liveBrowsing =
      std::make_shared<web_history::SQLiteBrowsingHistoryService>(web_history::makeLiveBrowsingHistoryService());
  // Sample data anchored to this moment, touching no file.
  auto demoData = DemoScreenTimeDataService::makeDemo(std::shared_ptr<const Clock>(&clock, [](const Clock*) {}), calendar);
  auto demoBrowsing = std::make_shared<DemoBrowsingHistoryService>(calendar);
  // Without live services (self-test, screenshot) exports have no network or secrets.
  const auto coordinatorFor = [&](ScreenTimeDataServing* data,
                                  web_history::BrowsingHistoryServing* browsing) -> std::shared_ptr<ExportCoordinating> {
    if (liveServices) return liveServices->exportServices().makeCoordinator(data, browsing);
    ExportCoordinator::Dependencies dependencies;
    dependencies.dataService = data;
    dependencies.browsingService = browsing;
    dependencies.appDisplayName = [](const std::string& name) { return name; };
    return std::make_shared<ExportCoordinator>(std::move(dependencies));
  };
  // The demo's helper looks installed and applied, touching nothing.
  DomainBlockHelperStatus demoHelper;
  demoHelper.installState = DomainBlockHelperInstallState::installed;
  demoHelper.helperVersion = "demo";
  demoHelper.appVersion = "demo";
  demoHelper.activeDomains = {"youtube.com"};
  demoHelper.lastAppliedAt = clock.secondsSince1970();
  const AppEnvironment live{AppMode::live, liveData, liveBrowsing, std::make_shared<LiveBlockingRuleStore>(blockRules),
                            liveServices ? std::shared_ptr<ExportCoordinating>(liveServices->exportServices().coordinator())
                                         : coordinatorFor(liveData.get(), liveBrowsing.get()),
                            interactive ? std::shared_ptr<BlockingHelperStatusProviding>(
                                              std::make_shared<LiveBlockingHelperStatusProvider>())
                                        : std::make_shared<StaticBlockingHelperStatusProvider>(
                                              DomainBlockHelperStatus::unavailable())};
  const AppEnvironment demo{AppMode::demo, demoData, demoBrowsing, std::make_shared<DemoBlockingRuleStore>(clock.now()),
                            coordinatorFor(demoData.get(), demoBrowsing.get()),
                            std::make_shared<StaticBlockingHelperStatusProvider>(demoHelper)};

  kit::AppIconProvider iconProvider(registry);
  GlobalFilterStore filters(clock, calendar);
  TrayController tray;
  QQuickWindow* mainWindow = nullptr;

  KelvraApp::Hooks hooks;
  hooks.isApplicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
  hooks.applyVisibilityMode = [&](AppVisibilityMode mode) { applyVisibility(mode, tray, mainWindow); };
  hooks.refreshIntervalChanged = [&] {
    if (liveServices) liveServices->refreshIntervalChanged();
  };
  if (interactive) {
    // Waits for the administrator's approval, so never on the main thread.
    hooks.installDomainHelper = [](std::function<void(QString)> done) {
      BackgroundExecutor().submit([done = std::move(done)] {
        const std::string error = installDomainBlockHelperForCurrentUser();
        postToMainThread([done, error] { done(QString::fromStdString(error)); });
      });
    };
  }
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
      },
      [&](const QString& name) {
        return QString::fromStdString(displayName(currentAppNameDisplayMode(*preferences), name.toStdString(),
                                                  [&](const std::string& id) -> std::optional<std::string> {
                                                    if (auto cached = iconProvider.cachedName(QString::fromStdString(id)))
                                                      return cached->toStdString();
                                                    return std::nullopt;
                                                  }));
      });
  kelvra.setMenuBar(&menuBar);
  kelvra.setIconProvider(&iconProvider);

  // The start table, in its specified order.
  if (liveServices) {
    liveServices->registerWith(kelvra);
  } else {
    kelvra.services().addStartStep({"start the periodic data refresh", [&] { kelvra.startPeriodicDataRefresh(); }});
  }

  qmlRegisterSingletonInstance("Kelvra.App", 1, 0, "KelvraApp", &kelvra);

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  bool created = true;
  QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app, [&] { created = false; });
  engine.load(QUrl(QStringLiteral("qrc:/Kelvra/App/Main.qml")));
  if (!created || engine.rootObjects().isEmpty()) {
    logLine("Kelvra", "The main window could not be created", LogLevel::Error);
    return 1;
  }
  mainWindow = qobject_cast<QQuickWindow*>(engine.rootObjects().first());

  QQmlComponent popupComponent(&engine, QUrl(QStringLiteral("qrc:/Kelvra/App/TrayPopup.qml")));
  std::unique_ptr<QObject> popupObject(popupComponent.create());
  if (!popupObject) logLine("Kelvra", "The tray popup could not be created: " + popupComponent.errorString().toStdString(), LogLevel::Error);
  auto* popup = qobject_cast<QQuickWindow*>(popupObject.get());
  if (popup) {
    QObject::connect(popup, SIGNAL(openMainWindow()), mainWindow, SLOT(show()));
    QObject::connect(popup, SIGNAL(openMainWindow()), mainWindow, SLOT(raise()));
    QObject::connect(popup, SIGNAL(quitRequested()), &app, SLOT(quit()));
  }
  QObject::connect(&tray, &TrayController::activated, &app, [&](QRect icon) {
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
  QObject::connect(&tray, &TrayController::showMainWindowRequested, &app, [&] { raise(mainWindow); });
  QObject::connect(&tray, &TrayController::quitRequested, &app, &QCoreApplication::quit);
  QObject::connect(&instance, &SingleInstanceGuard::activationRequested, &app, [&] { raise(mainWindow); });
  QObject::connect(&menuBar, &MenuBarExtraModel::labelChanged, &tray,
                   [&] { tray.setLabel(showsTime(menuBarStyleFromStored(preferences->stringValue("menuBarStyle")))
                                           ? menuBar.labelText() : QString()); });
  QObject::connect(&app, &QGuiApplication::applicationStateChanged, &kelvra, [&](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) kelvra.applicationBecameActive();
  });
  // One shutdown path for every way out (window, tray, signal).
  UnixSignalQuit signalQuit;
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &kelvra, [&] { kelvra.terminate(); });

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
  QObject::connect(&tray, &TrayController::shownChanged, &menuBar, updateTrayLabel);
  if (options.demo) kelvra.startDemo();

  if (!options.screenshotFile.isEmpty()) {
    kelvra.selectDestination(options.screenshotDestination);
    mainWindow->resize(options.width, options.height);
    int status = 0;
    QTimer::singleShot(1200, &app, [&] {
      const QImage image = mainWindow->grabWindow();
      if (image.isNull() || !image.save(options.screenshotFile, "PNG")) {
        logLine("Kelvra", "Could not write the screenshot " + options.screenshotFile.toStdString(), LogLevel::Error);
        status = 1;
      }
      app.quit();
    });
    app.exec();
    if (status == 0 && !messages.failureReason().empty()) {
      logLine("Kelvra", "Screenshot failed: " + messages.failureReason(), LogLevel::Error);
      status = 1;
    }
    return status;
  }

  if (options.selfTest) {
    // Show the popup too, let bindings settle and a frame render, then judge.
    if (popup) popup->show();
    QTimer::singleShot(800, &app, [&] {
      kelvra.startDemo();
      QTimer::singleShot(400, &app, &QCoreApplication::quit);
    });
    app.exec();
    const std::string failure = popup ? messages.failureReason() : "the tray popup could not be created";
    if (!failure.empty()) {
      logLine("Kelvra", "Self-test failed: " + failure, LogLevel::Error);
      return 1;
    }
    logLine("Kelvra", "Self-test passed");
    return 0;
  }
  return app.exec();
}
