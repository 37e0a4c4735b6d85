// Drawing costs of the input screen's two painted items: the heat map at its
// largest (a display's 2,000 cells and the card's 5,000 clicks) and the
// intensity chart at a day of minutes (1,440 bars).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "heatmap_canvas.h"
#include "intensity_bar_chart.h"

namespace {

using namespace kelvra;

void BM_HeatmapCanvasPaint(benchmark::State& state) {
  HeatmapScene scene;
  scene.screenFrame = QRectF(0, 0, 1920, 1080);
  for (int y = 0; y < 34; ++y) {
    for (int x = 0; x < 60; ++x) {
      if (scene.bins.size() < 2000) scene.bins.push_back({0, x, y, 1 + (x * 7 + y * 13) % 400});
    }
  }
  for (int i = 0; i < 5000; ++i)
    scene.clicks.push_back({(i * 37) % 1920 + 0.5, (i * 53) % 1080 + 0.5, 0});
  QImage image(1016, 508, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    HeatmapCanvas::paintScene(painter, image.size(), scene,
                              {QColor(0x3b, 0x82, 0xf6), QColor(0xef, 0x44, 0x44)});
  }
  // Labels rather than counters: CSV output needs one counter set in every case.
  state.SetLabel(std::to_string(scene.bins.size()) + " cells, " +
                 std::to_string(scene.clicks.size()) + " dots");
}
BENCHMARK(BM_HeatmapCanvasPaint)->Unit(benchmark::kMillisecond);

void BM_IntensityBarsPaint(benchmark::State& state) {
  std::vector<IntensityPoint> points;
  const double dayStart = 1772409600;
  for (int minute = 0; minute < 1440; ++minute) {
    points.push_back({dateFromSeconds(dayStart + minute * 60.0), 1 + (minute * 17) % 120});
  }
  const auto series = IntensitySeries::make(points, dateFromSeconds(dayStart),
                                            dateFromSeconds(dayStart + 86400), false);
  QImage image(1016, 280, QImage::Format_ARGB32_Premultiplied);
  const QRectF plot(40, 8, 970, 250);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    IntensityBarChart::paintBars(painter, series, plot, 150, QColor(0x3b, 0x82, 0xf6));
  }
  state.SetLabel(std::to_string(series.starts.size()) + " bars");
}
BENCHMARK(BM_IntensityBarsPaint)->Unit(benchmark::kMillisecond);

}  // namespace
