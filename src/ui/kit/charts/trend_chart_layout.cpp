#include "ui/kit/charts/trend_chart_layout.h"

#include <algorithm>
#include <cmath>

#include "ui/chart_geometry/axis_scale.h"

namespace kelvra::kit {
namespace {

constexpr double kAxisGap = 6;

QPolygonF toPolygon(const std::vector<chart::Point>& points) {
  QPolygonF polygon;
  polygon.reserve(qsizetype(points.size()));
  for (const auto& p : points) polygon.append({p.x, p.y});
  return polygon;
}

}  // namespace

TrendChartLayout::TrendChartLayout(QObject* parent) : ChartLayout(parent) {}

void TrendChartLayout::setPoints(const QList<ChartPoint>& points) {
  if (points == m_points) return;
  m_points = points;
  Q_EMIT pointsChanged();
  Q_EMIT inputsChanged();
}

QStringList TrendChartLayout::labels() const {
  QStringList labels;
  labels.reserve(m_points.size());
  for (const ChartPoint& point : m_points) labels.append(point.label);
  return labels;
}

bool TrendChartLayout::hasLabels() const {
  return std::any_of(m_points.begin(), m_points.end(),
                     [](const ChartPoint& point) { return !point.label.isEmpty(); });
}

QList<double> TrendChartLayout::xValues() const {
  QList<double> xs;
  const bool placed =
      !m_points.isEmpty() && std::all_of(m_points.begin(), m_points.end(), [](const ChartPoint& p) {
        return std::isfinite(p.x);
      });
  if (!placed) return xs;
  xs.reserve(m_points.size());
  for (const ChartPoint& point : m_points) xs.append(point.x);
  return xs;
}

void TrendChartLayout::layout() {
  std::vector<double> values;
  values.reserve(std::size_t(m_points.size()));
  for (const ChartPoint& point : m_points) values.push_back(point.value);
  const QList<double> placed = xValues();
  const std::vector<double> xs(placed.begin(), placed.end());

  double dataMax = 0;
  for (double v : values) {
    if (std::isfinite(v)) dataMax = std::max(dataMax, v);
  }
  const double step = Charts::tickStep(m_valueFormat, m_minimumStep);
  const chart::AxisScale scale =
      m_valueMax > 0 ? chart::fixedScale(m_valueMax, step) : chart::niceScale(dataMax, step);
  m_axisMax = scale.max;

  std::vector<ChartElement> ticks;
  double gutter = 0;
  for (double tick : scale.ticks) {
    ChartElement e;
    e.value = tick;
    e.label = Charts::valueLabel(tick, m_valueFormat);
    gutter = std::max(gutter, textWidth(m_axisFont, e.label));
    ticks.push_back(std::move(e));
  }

  QRectF plot(0, 0, width(), height());
  if (m_valueAxisVisible) {
    plot.setLeft(gutter + kAxisGap);
    plot.setTop(lineHeight(m_axisFont) / 2);
  }
  plot.setRight(width() - m_trailingInset);
  plot.setBottom(height() - m_bottomReserve);
  if (plot.width() < 0) plot.setWidth(0);
  if (plot.height() < 0) plot.setHeight(0);
  setPlotRect(plot);

  m_layout = chart::layoutTrend(values, xs, m_axisMax, toChartRect(plot));
  m_line = toPolygon(m_layout.points);
  m_area = toPolygon(m_layout.area);
  if (xs.empty()) {
    m_xMin = 0;
    m_xMax = values.empty() ? 0 : double(values.size() - 1);
  } else {
    const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
    m_xMin = *lo;
    m_xMax = *hi;
  }

  std::vector<ChartElement> points;
  points.reserve(m_layout.points.size());
  for (std::size_t i = 0; i < m_layout.points.size(); ++i) {
    ChartElement e;
    e.rect = QRectF(m_layout.points[i].x, m_layout.points[i].y, 0, 0);
    e.sourceIndex = int(i);
    e.value = values[i];
    points.push_back(std::move(e));
  }
  m_pointItems.setElements(std::move(points));

  if (m_valueAxisVisible) {
    for (auto& e : ticks) {
      const double offset = chart::scalePosition(e.value, 0, m_axisMax, plot.height());
      e.rect = QRectF(plot.left(), plot.bottom() - offset, plot.width(), 0);
    }
  } else {
    ticks.clear();
  }
  m_ticks.setElements(std::move(ticks));
}

int TrendChartLayout::hitTest(QPointF point) const {
  const auto index = chart::trendPointAt(m_layout, toChartRect(plotRect()), toChartPoint(point));
  return index ? int(*index) : -1;
}

QRectF TrendChartLayout::elementRect(int index) const {
  if (index < 0 || std::size_t(index) >= m_layout.points.size()) return {};
  const auto& p = m_layout.points[std::size_t(index)];
  return {p.x, p.y, 0, 0};
}

}  // namespace kelvra::kit
