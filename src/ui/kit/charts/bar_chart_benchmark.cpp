// The main thread's part of a bar chart's switch from a year by month (12
// bars) to a year by day (365 bars) and back, as the reports' chart does
// when its grouping changes: the new values set, the chart laid out and the
// next frame rendered offscreen.
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantList>
#include <memory>
#include <stdexcept>

#include "ui/kit/charts/chart_rows.h"

Q_IMPORT_QML_PLUGIN(Kelvra_KitPlugin)

namespace {

QList<kelvra::kit::ChartBar> days(int count) {
  QList<kelvra::kit::ChartBar> bars;
  for (int i = 0; i < count; ++i) {
    kelvra::kit::ChartBar bar;
    bar.value = 2.0 + (i * 37 % 11) / 2.0;
    bar.name = bar.tooltipTitle = QStringLiteral("Day %1").arg(i + 1);
    bars.append(bar);
  }
  return bars;
}

struct ChartStage {
  QQmlEngine engine;
  QQuickWindow window;
  std::unique_ptr<QQuickItem> chart;

  ChartStage() {
    engine.addImportPath(QStringLiteral("qrc:/"));
    window.resize(1000, 320);
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport Kelvra.Kit\n"
        "VerticalBarChart { width: 1000; height: 300; maxBarWidth: 28 }\n",
        QUrl(QStringLiteral("bench.qml")));
    chart.reset(qobject_cast<QQuickItem*>(component.create()));
    if (!chart) throw std::runtime_error(component.errorString().toStdString());
    chart->setParentItem(window.contentItem());
    show(12);
  }

  void show(int bars) {
    chart->setProperty("bars", QVariant::fromValue(days(bars)));
    benchmark::DoNotOptimize(window.grabWindow().width());
  }
};

ChartStage& stage() {
  static int argc = 1;
  static char name[] = "ui_kit_benchmark";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  (void)app;
  static ChartStage* shared = new ChartStage();
  return *shared;
}

// /365: to the year by day; /12: back to the months.
void BM_BarChartSwitch(benchmark::State& state) {
  auto& s = stage();
  const int bars = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    s.show(bars == 12 ? 365 : 12);
    state.ResumeTiming();
    s.show(bars);
  }
}
BENCHMARK(BM_BarChartSwitch)->Arg(365)->Arg(12)->Unit(benchmark::kMillisecond);

// Hovering: the pointer reaches another bar of the 365 (dims the others).
void BM_BarChartHoverYearByDay(benchmark::State& state) {
  auto& s = stage();
  s.show(365);
  QObject* layout = nullptr;
  for (QObject* child : s.chart->children()) {
    if (child->metaObject()->indexOfMethod("hoverAt(double,double)") >= 0) layout = child;
  }
  const QRectF plot = s.chart->property("plotRect").toRectF();
  int n = 0;
  for (auto _ : state) {
    const double x = plot.left() + plot.width() * ((n++ * 37) % 365 + 0.5) / 365;
    QMetaObject::invokeMethod(layout, "hoverAt", Q_ARG(double, x), Q_ARG(double, plot.bottom() - 2));
    benchmark::DoNotOptimize(s.window.grabWindow().width());
  }
}
BENCHMARK(BM_BarChartHoverYearByDay)->Unit(benchmark::kMillisecond);

}  // namespace
