#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QSizeF>

namespace kelvra::kit {

struct FlowArrangement {
  std::vector<QPointF> positions;  // top-leading corner of each child
  QSizeF size;                     // widest line, total height
};

// Places children at their ideal sizes left to right, wrapping when the next
// child would pass `widthLimit` (none: one line). The first child of a line
// never wraps, so nothing is dropped or shrunk.
FlowArrangement arrangeFlow(const std::vector<QSizeF>& idealSizes, double spacing,
                            std::optional<double> widthLimit);

}  // namespace kelvra::kit
