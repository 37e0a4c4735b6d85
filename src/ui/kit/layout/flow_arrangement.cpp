#include "ui/kit/layout/flow_arrangement.h"

#include <algorithm>
#include <limits>

namespace kelvra::kit {

FlowArrangement arrangeFlow(const std::vector<QSizeF>& idealSizes, double spacing,
                            std::optional<double> widthLimit) {
  const double limit = widthLimit.value_or(std::numeric_limits<double>::infinity());
  FlowArrangement result;
  result.positions.reserve(idealSizes.size());
  double x = 0, y = 0, lineHeight = 0, widest = 0;
  for (const QSizeF& size : idealSizes) {
    if (x > 0 && x + size.width() > limit) {
      y += lineHeight + spacing;
      x = 0;
      lineHeight = 0;
    }
    result.positions.emplace_back(x, y);
    lineHeight = std::max(lineHeight, size.height());
    x += size.width() + spacing;
    widest = std::max(widest, x - spacing);
  }
  result.size = QSizeF(widest, y + lineHeight);
  return result;
}

}  // namespace kelvra::kit
