#include "ui/kit/charts/charts.h"

#include <algorithm>
#include <cmath>

#include "base/hour_labels.h"
#include "ui/chart_geometry/tooltip_placement.h"

namespace kelvra::kit {

QString Charts::compactHourLabel(int hour) {
  return QString::fromStdString(kelvra::compactHourLabel(hour));
}

QString Charts::formatHour12(int hour) {
  return QString::fromStdString(kelvra::formatHour12(hour));
}

QString Charts::hoursAxisLabel(double value) {
  return QString::fromStdString(kelvra::hoursAxisLabel(value));
}

QString Charts::valueLabel(double value, ValueFormat format) {
  if (!std::isfinite(value)) return {};
  switch (format) {
    case Hours:
      return hoursAxisLabel(value);
    case Count:
      return QString::number(std::llround(value));
    case Number:
      return QString::number(value, 'g', 6);
  }
  return {};
}

double Charts::tickStep(ValueFormat format, double requested) {
  return std::max(requested, format == Number ? 0.0 : 1.0);
}

QPointF Charts::tooltipPosition(QPointF anchor, QSizeF size, QRectF bounds) {
  const chart::Point p =
      chart::placeTooltip({anchor.x(), anchor.y()}, {size.width(), size.height()},
                          {bounds.x(), bounds.y(), bounds.width(), bounds.height()});
  return {p.x, p.y};
}

}  // namespace kelvra::kit
