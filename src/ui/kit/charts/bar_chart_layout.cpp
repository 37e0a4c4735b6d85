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

double widestOfBars(const QFont& font, const QList<ChartBar>& bars, QString ChartBar::*text,
                    double (*measure)(const QFont&, const QString&)) {
  double width = 0;
  for (const ChartBar& bar : bars) width = std::max(width, measure(font, bar.*text));
  return width;
}

}  // namespace

BarChartLayout::BarChartLayout(QObject* parent) : ChartLayout(parent) {}

void BarChartLayout::setBars(const QList<ChartBar>& bars) {
  if (bars == m_bars) return;
  m_bars = bars;
  Q_EMIT barsChanged();
  Q_EMIT inputsChanged();
}

QStringList BarChartLayout::names() const {
  QStringList names;
  names.reserve(m_bars.size());
  for (const ChartBar& bar : m_bars) names.append(bar.name);
  return names;
}

bool BarChartLayout::hasNames() const {
  return std::any_of(m_bars.begin(), m_bars.end(),
                     [](const ChartBar& bar) { return !bar.name.isEmpty(); });
}

bool BarChartLayout::hasValueLabels() const {
  return std::any_of(m_bars.begin(), m_bars.end(),
                     [](const ChartBar& bar) { return !bar.valueLabel.isEmpty(); });
}

bool BarChartLayout::positioned() const {
  return std::any_of(m_bars.begin(), m_bars.end(),
                     [](const ChartBar& bar) { return std::isfinite(bar.position); });
}

QList<double> BarChartLayout::positions() const {
  QList<double> positions;
  if (!positioned()) return positions;
  positions.reserve(m_bars.size());
  for (const ChartBar& bar : m_bars) positions.append(bar.position);
  return positions;
}

void BarChartLayout::layout() {
  std::vector<double> values;
  values.reserve(std::size_t(m_bars.size()));
  for (const ChartBar& bar : m_bars) values.push_back(bar.value);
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
    if (hasValueLabels()) top = std::max(top, lineHeight(m_labelFont) + kLabelGap);
    plot.setTop(top);
    plot.setBottom(height() - m_bottomReserve);
  } else {
    if (hasNames()) {
      const double names =
          std::min(widestOfBars(m_nameFont, m_bars, &ChartBar::name, textWidth), width() * 0.4);
      plot.setLeft(names + kNameGap);
    }
    if (hasValueLabels())
      plot.setRight(width() - widestOfBars(m_labelFont, m_bars, &ChartBar::valueLabel, textWidth) -
                    kLabelGap);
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
  if (positioned()) {
    for (const ChartBar& bar : m_bars) input.positions.push_back(bar.position);
  }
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
    const ChartBar& bar = m_bars.at(n);
    ChartElement e;
    e.rect = toQRectF(m_layout.bars[i]);
    e.sourceIndex = n;
    e.value = values[i];
    e.label = bar.valueLabel;
    e.name = bar.name;
    e.colorName = bar.colorName;
    e.color = bar.color;
    e.baseOpacity = bar.opacity;
    e.lit = isLit(n);
    bars.push_back(std::move(e));
  }
  // The model that loses its bars is emptied first, so that a Repeater over
  // `bars` never sees more than the threshold.
  m_painted = m_paintThreshold >= 0 && bars.size() > std::size_t(m_paintThreshold);
  if (m_painted) {
    m_barItems.setElements({});
    m_paintedBars.setElements(std::move(bars));
  } else {
    m_paintedBars.setElements({});
    m_barItems.setElements(std::move(bars));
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
  return highlighted < m_bars.size() && index < m_bars.size() && !m_bars.at(index).key.isEmpty() &&
         m_bars.at(index).key == m_bars.at(highlighted).key;
}

void BarChartLayout::highlightChanged() {
  ChartElementModel& model = m_painted ? m_paintedBars : m_barItems;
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
