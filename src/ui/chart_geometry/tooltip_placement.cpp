#include "ui/chart_geometry/tooltip_placement.h"

#include <algorithm>

namespace kelvra::chart {
namespace {

double placeAlong(double anchor, double length, double start, double end, double offset) {
  double position = anchor + offset;
  if (position + length > end) position = anchor - offset - length;
  return std::max(start, std::min(position, end - length));
}

}  // namespace

Point placeTooltip(Point anchor, Size size, Rect bounds, double offset) {
  return {placeAlong(anchor.x, size.width, bounds.x, bounds.right(), offset),
          placeAlong(anchor.y, size.height, bounds.y, bounds.bottom(), offset)};
}

}  // namespace kelvra::chart
