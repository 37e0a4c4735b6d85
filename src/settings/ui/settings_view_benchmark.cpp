// How long the settings screen takes from being asked for to its first
// frame: the view and its model built over in-memory preferences, laid out
// and rendered offscreen, then destroyed, as a visit to Settings does. The
// first visit of a process also loads the module's types ("cold").
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <QApplication>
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

struct Stage {
  kelvra::settings::testing::TestWorld world;
  QQmlEngine engine;
  QQuickWindow window;
  std::unique_ptr<QQmlComponent> component;

  Stage() {
    engine.addImportPath(QStringLiteral("qrc:/"));
    window.resize(1360, 860);
    component = std::make_unique<QQmlComponent>(
        &engine, QUrl(QStringLiteral("qrc:/Kelvra/Settings/SettingsScaffoldView.qml")));
  }

  // One visit: build, lay out, render the first frame, tear down.
  void visit() {
    std::unique_ptr<QObject> object(component->createWithInitialProperties(
        {{QStringLiteral("context"), QVariant::fromValue(world.context.get())}}));
    auto* item = qobject_cast<QQuickItem*>(object.get());
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    const QImage frame = window.grabWindow();
    benchmark::DoNotOptimize(frame.width());
  }
};

Stage& stage() {
  static int argc = 1;
  static char name[] = "settings_view_benchmark";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  (void)app;
  static Stage* shared = new Stage();
  return *shared;
}

void BM_SettingsFirstVisit(benchmark::State& state) {
  for (auto _ : state) stage().visit();
}
// The cold visit is the first iteration of a single-iteration run.
BENCHMARK(BM_SettingsFirstVisit)->Iterations(1)->Unit(benchmark::kMillisecond);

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
