// How long the settings screen takes from being asked for to its first
// frame: the view and its model built over in-memory preferences, laid out
// and rendered offscreen, then destroyed, as a visit to Settings does. The
// first visit of a process also compiles the screen's types and builds
// them for the first time; the preloaded first visit comes after the warm-up
// the application runs once start-up has settled (RootSplitView: compiled on
// the loader thread, built once out of sight, dropped). Each first-visit
// figure is only cold in a process of its own:
//   settings_view_benchmark --benchmark_filter='BM_SettingsFirstVisit/'
//   settings_view_benchmark --benchmark_filter='BM_SettingsFirstVisitPreloaded/' 
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

#include "settings/ui/settings_ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Kelvra_KitPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_ScreenPlugin)
Q_IMPORT_QML_PLUGIN(Kelvra_SettingsPlugin)

namespace {

const QUrl kScreen(QStringLiteral("qrc:/Kelvra/Settings/SettingsScaffoldView.qml"));

struct Stage {
  kelvra::settings::testing::TestWorld world;
  QQmlEngine engine;
  QQuickWindow window;
  std::unique_ptr<QQmlComponent> preloaded;
  std::unique_ptr<QQmlComponent> component;

  Stage() {
    engine.addImportPath(QStringLiteral("qrc:/"));
    window.resize(1360, 860);
  }

  // What the application does after start-up: the screen's types compiled
  // on the loader thread (the component kept so the engine keeps them), the
  // screen built once unseen and dropped. The application slices the build
  // over frames; here it runs at once, outside the timing.
  void preload() {
    preloaded = std::make_unique<QQmlComponent>(&engine, kScreen, QQmlComponent::Asynchronous);
    while (preloaded->isLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::unique_ptr<QObject> unseen(preloaded->createWithInitialProperties(
        {{QStringLiteral("context"), QVariant::fromValue(world.context.get())}}));
  }

  // One visit: build (compiling on the first), lay out, render the first
  // frame, tear down.
  void visit() {
    if (!component) component = std::make_unique<QQmlComponent>(&engine, kScreen);
    std::unique_ptr<QObject> object(component->createWithInitialProperties(
        {{QStringLiteral("context"), QVariant::fromValue(world.context.get())}}));
    auto* item = qobject_cast<QQuickItem*>(object.get());
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    const QImage frame = window.grabWindow();
    benchmark::DoNotOptimize(frame.width());
  }
};

void ensureApplication() {
  static int argc = 1;
  static char name[] = "settings_view_benchmark";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  (void)app;
}

Stage& stage() {
  ensureApplication();
  static Stage* shared = new Stage();
  return *shared;
}

void BM_SettingsFirstVisit(benchmark::State& state) {
  for (auto _ : state) stage().visit();
}
// The cold visit is the first iteration of a single-iteration run.
BENCHMARK(BM_SettingsFirstVisit)->Iterations(1)->Unit(benchmark::kMillisecond);

// A first visit on an engine of its own that preloaded the screen.
void BM_SettingsFirstVisitPreloaded(benchmark::State& state) {
  ensureApplication();
  static Stage* own = new Stage();
  own->preload();
  for (auto _ : state) own->visit();
}
BENCHMARK(BM_SettingsFirstVisitPreloaded)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SettingsVisit(benchmark::State& state) {
  stage().visit();  // warm
  for (auto _ : state) stage().visit();
}
BENCHMARK(BM_SettingsVisit)->Unit(benchmark::kMillisecond);

// The same on a light pane, to tell the scaffold from the Appearance page.
void BM_SettingsVisitSupportPane(benchmark::State& state) {
  stage().world.context->setInitialPage(QStringLiteral("support"));
  stage().visit();
  for (auto _ : state) stage().visit();
  stage().world.context->setInitialPage(QString());
}
BENCHMARK(BM_SettingsVisitSupportPane)->Unit(benchmark::kMillisecond);

// Rendering alone: an empty item of the same size.
void BM_EmptyFrame(benchmark::State& state) {
  auto& s = stage();
  for (auto _ : state) benchmark::DoNotOptimize(s.window.grabWindow().width());
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
