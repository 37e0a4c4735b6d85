#include "ui/kit/charts/bar_chart_layout.h"

#include <QColor>
#include <algorithm>
#include <cmath>

#include "ui/chart_geometry/axis_scale.h"

namespace kelvra::kit {
namespace {

constexpr double kAxisGap = 6;   // between tick labels and the plot
constexpr double kLabelGap = 4;  // between a bar and its value label
constexpr double kNameGap = 8;   // between a name and its bar

double widest(const QFont& font, const QStringList& texts,
              double (*measure)(const QFont&, const QString&)) {
  double width = 0;
  for (const QString& text : texts) width = std::max(width, measure(font, text));
  return width;
}

}  // namespace

BarChartLayout::BarChartLayout(QObject* parent) : ChartLayout(parent) {}

void BarChartLayout::layout() {
  const std::vector<double> values(m_values.begin(), m_values.end());
  double dataMax = 0;
  for (double v : values) {
    if (std::isfinite(v)) dataMax = std::max(dataMax, v);
  }
  const double step = Charts::tickStep(m_valueFormat, m_minimumStep);
  const chart::AxisScale scale =
      m_valueMax > 0 ? chart::fixedScale(m_valueMax, step) : chart::niceScale(dataMax, step);
  m_axisMax = scale.max;

  QStringList tickLabels;
  for (double tick : scale.ticks) tickLabels.append(Charts::valueLabel(tick, m_valueFormat));

  // The plot is what is left after the axis, the names and the value labels.
  QRectF plot(0, 0, width(), height());
  if (vertical()) {
    double top = 0;
    if (m_valueAxisVisible) {
      const double gutter = widest(m_axisFont, tickLabels, textWidth) + kAxisGap;
      plot.setLeft(gutter);
      top = lineHeight(m_axisFont) / 2;
    }
    if (!m_valueLabels.isEmpty()) top = std::max(top, lineHeight(m_labelFont) + kLabelGap);
    plot.setTop(top);
    plot.setBottom(height() - m_bottomReserve);
  } else {
    if (!m_names.isEmpty()) {
      const double names = std::min(widest(m_nameFont, m_names, textWidth), width() * 0.4);
      plot.setLeft(names + kNameGap);
    }
    if (!m_valueLabels.isEmpty())
      plot.setRight(width() - widest(m_labelFont, m_valueLabels, textWidth) - kLabelGap);
    if (m_valueAxisVisible) {
      plot.setBottom(height() - lineHeight(m_axisFont) - kAxisGap / 2);
      // The last tick label is centred on the trailing edge.
      plot.setRight(
          std::min(plot.right(), width() - widest(m_axisFont, tickLabels, textWidth) / 2));
    }
  }
  if (plot.width() < 0) plot.setWidth(0);
  if (plot.height() < 0) plot.setHeight(0);
  setPlotRect(plot);

  chart::BarLayoutInput input;
  input.values = values;
  input.positions.assign(m_positions.begin(), m_positions.end());
  input.domainMin = m_domainMin;
  input.domainMax = m_domainMax;
  input.axisMax = m_axisMax;
  input.orientation =
      vertical() ? chart::BarOrientation::vertical : chart::BarOrientation::horizontal;
  input.bandFill = m_bandFill;
  input.maxThickness = m_maxThickness;
  m_layout = chart::layoutBars(input, toChartRect(plot));

  std::vector<ChartElement> bars;
  bars.reserve(m_layout.bars.size());
  for (std::size_t i = 0; i < m_layout.bars.size(); ++i) {
    const int n = int(i);
    ChartElement e;
    e.rect = toQRectF(m_layout.bars[i]);
    e.sourceIndex = n;
    e.value = values[i];
    e.label = m_valueLabels.value(n);
    e.name = m_names.value(n);
    e.colorName = m_colorNames.value(n);
    e.color = m_colors.value(n);
    e.baseOpacity = n < m_opacities.size() ? m_opacities.at(n) : 1.0;
    e.lit = isLit(n);
    bars.push_back(std::move(e));
  }
  // The model that loses its bars is emptied first, so that a Repeater over
  // `bars` never sees more than the threshold.
  m_painted = m_paintThreshold >= 0 && bars.size() > std::size_t(m_paintThreshold);
  if (m_painted) {
    m_bars.setElements({});
    m_paintedBars.setElements(std::move(bars));
  } else {
    m_paintedBars.setElements({});
    m_bars.setElements(std::move(bars));
  }

  std::vector<ChartElement> ticks;
  if (m_valueAxisVisible) {
    for (std::size_t i = 0; i < scale.ticks.size(); ++i) {
      ChartElement e;
      const double offset = chart::scalePosition(scale.ticks[i], 0, m_axisMax,
                                                 vertical() ? plot.height() : plot.width());
      e.rect = vertical() ? QRectF(plot.left(), plot.bottom() - offset, plot.width(), 0)
                          : QRectF(plot.left() + offset, plot.top(), 0, plot.height());
      e.value = scale.ticks[i];
      e.label = tickLabels.value(int(i));
      ticks.push_back(std::move(e));
    }
  }
  m_ticks.setElements(std::move(ticks));
}

bool BarChartLayout::isLit(int index) const {
  const int highlighted = highlightedIndex();
  if (highlighted < 0 || index == highlighted) return true;
  return highlighted < m_keys.size() && index < m_keys.size() && !m_keys.at(index).isEmpty() &&
         m_keys.at(index) == m_keys.at(highlighted);
}

void BarChartLayout::highlightChanged() {
  ChartElementModel& model = m_painted ? m_paintedBars : m_bars;
  std::vector<ChartElement> bars = model.elements();
  for (auto& bar : bars) bar.lit = isLit(bar.sourceIndex);
  model.setElements(std::move(bars));
}

int BarChartLayout::hitTest(QPointF point) const {
  const auto index = chart::barIndexAt(
      m_layout, vertical() ? chart::BarOrientation::vertical : chart::BarOrientation::horizontal,
      toChartRect(plotRect()), toChartPoint(point));
  return index ? int(*index) : -1;
}

QRectF BarChartLayout::elementRect(int index) const {
  return index >= 0 && std::size_t(index) < m_layout.bars.size()
             ? toQRectF(m_layout.bars[std::size_t(index)])
             : QRectF();
}

}  // namespace kelvra::kit
