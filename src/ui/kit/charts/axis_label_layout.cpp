#include "ui/kit/charts/axis_label_layout.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/chart_geometry/axis_scale.h"
#include "ui/chart_geometry/label_stride.h"

namespace kelvra::kit {

AxisLabelLayout::AxisLabelLayout(QObject* parent) : QObject(parent) {
  connect(this, &AxisLabelLayout::inputsChanged, this, &AxisLabelLayout::relayout);
}

void AxisLabelLayout::componentComplete() {
  m_complete = true;
  relayout();
}

void AxisLabelLayout::relayout() {
  if (!m_complete) return;
  const QFontMetricsF metrics(m_font);
  const double labelHeight = std::ceil(metrics.height());
  if (labelHeight != m_labelHeight) {
    m_labelHeight = labelHeight;
    Q_EMIT labelHeightChanged();
  }

  Charts::AxisSlots slots = m_slots;
  QStringList labels = m_labels;
  QList<double> values = m_values;
  if (!m_hourMarks.isEmpty()) {
    slots = Charts::Values;
    labels.clear();
    values.clear();
    for (double hour : m_hourMarks) {
      labels.append(Charts::compactHourLabel(int(std::lround(hour))));
      values.append(hour);
    }
  }

  const qsizetype n = labels.size();
  std::vector<double> centres;
  centres.reserve(std::size_t(n));
  for (qsizetype i = 0; i < n; ++i) {
    double at = 0;
    switch (slots) {
      case Charts::Bands:
        at = (double(i) + 0.5) * m_length / double(n);
        break;
      case Charts::Points:
        at = n == 1 ? m_length / 2 : double(i) * m_length / double(n - 1);
        break;
      case Charts::Values:
        at = i < values.size()
                 ? chart::scalePosition(values.at(i), m_domainMin, m_domainMax, m_length)
                 : std::numeric_limits<double>::quiet_NaN();
        break;
    }
    centres.push_back(m_offset + at);
  }

  double widest = 0;
  std::vector<double> widths;
  widths.reserve(std::size_t(n));
  for (const QString& label : labels) {
    widths.push_back(label.isEmpty() ? 0 : std::ceil(metrics.horizontalAdvance(label)) + 1);
    widest = std::max(widest, widths.back());
  }
  double slotWidth = m_length;
  if (n > 1) {
    slotWidth = slots == Charts::Bands ? m_length / double(n)
                                       : std::abs(centres.back() - centres.front()) / double(n - 1);
  }
  const std::size_t stride = chart::labelStride(std::size_t(n), slotWidth, widest, m_gap,
                                                std::size_t(std::max(1, m_stride)));

  std::vector<ChartElement> marks;
  double previousRight = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < std::size_t(n); i += stride) {
    if (labels.at(qsizetype(i)).isEmpty() || !std::isfinite(centres[i])) continue;
    const double w = widths[i];
    double left = centres[i] - w / 2;
    if (m_extent > 0) left = std::clamp(left, 0.0, std::max(0.0, m_extent - w));
    if (left < previousRight + m_gap) continue;
    ChartElement e;
    e.rect = QRectF(left, 0, w, m_labelHeight);
    e.sourceIndex = int(i);
    e.value = centres[i];
    e.label = labels.at(qsizetype(i));
    marks.push_back(std::move(e));
    previousRight = left + w;
  }
  m_marks.setElements(std::move(marks));
}

}  // namespace kelvra::kit
