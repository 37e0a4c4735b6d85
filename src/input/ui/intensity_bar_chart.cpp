#include "intensity_bar_chart.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <limits>

#include "ui/chart_geometry/axis_scale.h"

namespace kelvra {
namespace {

constexpr double kBarFill = 0.8;
constexpr double kMinBarWidth = 1;
constexpr double kTopInset = 8;
constexpr double kRightInset = 4;
constexpr double kLabelGap = 8;

}  // namespace

IntensitySeries IntensitySeries::make(const std::vector<IntensityPoint>& points, Date rangeStart,
                                      Date rangeEnd, bool hourly) {
  IntensitySeries series;
  series.bucketSeconds = hourly ? 3600 : 60;
  series.starts.reserve(points.size());
  series.counts.reserve(points.size());
  for (const auto& point : points) {
    series.starts.push_back(secondsSince1970(point.date));
    series.counts.push_back(point.count);
    series.maxCount = std::max(series.maxCount, point.count);
  }
  double gap = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < series.starts.size(); ++i) {
    const double step = series.starts[i] - series.starts[i - 1];
    if (step > 0) gap = std::min(gap, step);
  }
  series.slotSeconds =
      std::isfinite(gap) ? std::max(series.bucketSeconds, gap) : series.bucketSeconds;
  series.domainStart = secondsSince1970(rangeStart);
  series.domainEnd = secondsSince1970(rangeEnd);
  if (!series.starts.empty()) {
    const double half = series.slotSeconds / 2;
    const double centreOffset = series.bucketSeconds / 2;
    series.domainStart = std::min(series.domainStart, series.starts.front() + centreOffset - half);
    series.domainEnd = std::max(series.domainEnd, series.starts.back() + centreOffset + half);
  }
  if (series.domainEnd <= series.domainStart)
    series.domainEnd = series.domainStart + series.bucketSeconds;
  return series;
}

QRectF IntensitySeries::barRect(std::size_t index, const QRectF& plot, double scaleMax) const {
  const double span = domainEnd - domainStart;
  const double centre =
      plot.x() + (starts[index] + bucketSeconds / 2 - domainStart) / span * plot.width();
  const double width = std::max(kMinBarWidth, slotSeconds / span * plot.width() * kBarFill);
  const double height =
      scaleMax > 0 ? std::clamp(counts[index] / scaleMax, 0.0, 1.0) * plot.height() : 0;
  return {centre - width / 2, plot.bottom() - height, width, height};
}

IntensityBarChart::IntensityBarChart(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  relayout();
}

void IntensityBarChart::setSeries(const QVariant& series) {
  auto next = series.value<std::shared_ptr<const IntensitySeries>>();
  if (next == m_series) return;
  m_series = std::move(next);
  relayout();
  Q_EMIT seriesChanged();
}

void IntensityBarChart::setColor(const QColor& color) {
  if (color == m_color) return;
  m_color = color;
  update();
  Q_EMIT colorChanged();
}

void IntensityBarChart::setAxisFont(const QFont& font) {
  if (font == m_axisFont) return;
  m_axisFont = font;
  relayout();
  Q_EMIT layoutInputsChanged();
}

void IntensityBarChart::setBottomReserve(double reserve) {
  if (reserve == m_bottomReserve) return;
  m_bottomReserve = reserve;
  relayout();
  Q_EMIT layoutInputsChanged();
}

void IntensityBarChart::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.size() != oldGeometry.size()) relayout();
}

void IntensityBarChart::relayout() {
  // Counts step in whole keystrokes.
  const auto scale = chart::niceScale(m_series ? m_series->maxCount : 0, 1);
  m_scaleMax = scale.max;
  const QLocale locale(QLocale::English);
  QStringList labels;
  double labelWidth = 0;
  const QFontMetricsF metrics(m_axisFont);
  for (double tick : scale.ticks) {
    labels.append(locale.toString(static_cast<qlonglong>(tick)));
    labelWidth = std::max(labelWidth, metrics.horizontalAdvance(labels.back()));
  }
  const double left = std::ceil(labelWidth + kLabelGap);
  const QRectF plot(left, kTopInset, std::max(0.0, width() - left - kRightInset),
                    std::max(0.0, height() - kTopInset - m_bottomReserve));

  std::vector<kit::ChartElement> ticks;
  for (std::size_t i = 0; i < scale.ticks.size(); ++i) {
    kit::ChartElement tick;
    tick.rect = QRectF(plot.x(), plot.bottom() - scale.ticks[i] / m_scaleMax * plot.height(),
                       plot.width(), 0);
    tick.sourceIndex = static_cast<int>(i);
    tick.value = scale.ticks[i];
    tick.label = labels[static_cast<int>(i)];
    ticks.push_back(tick);
  }
  m_ticks.setElements(std::move(ticks));
  if (plot != m_plot) {
    m_plot = plot;
    Q_EMIT plotRectChanged();
  }
  update();
}

void IntensityBarChart::paint(QPainter* painter) {
  if (!m_series) return;
  paintBars(*painter, *m_series, m_plot, m_scaleMax, m_color);
}

void IntensityBarChart::paintBars(QPainter& painter, const IntensitySeries& series,
                                  const QRectF& plot, double scaleMax, const QColor& color) {
  if (plot.width() <= 0 || plot.height() <= 0) return;
  painter.save();
  painter.setClipRect(plot);
  painter.setPen(Qt::NoPen);
  for (std::size_t i = 0; i < series.starts.size(); ++i)
    painter.fillRect(series.barRect(i, plot, scaleMax), color);
  painter.restore();
}

}  // namespace kelvra
