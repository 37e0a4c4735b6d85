#include "ui/chart_geometry/bar_layout.h"

#include <algorithm>
#include <cmath>

#include "ui/chart_geometry/axis_scale.h"
#include "ui/chart_geometry/nearest_point.h"

namespace kelvra::chart {

BarLayout layoutBars(const BarLayoutInput& input, Rect plot) {
  BarLayout layout;
  const std::size_t n = input.values.size();
  const bool banded = input.positions.empty();
  if (!banded && input.positions.size() != n) return layout;
  layout.domainMin = banded ? -0.5 : input.domainMin;
  layout.domainMax = banded ? double(n) - 0.5 : input.domainMax;
  const double slot = banded ? 1.0 : input.slot;

  const bool vertical = input.orientation == BarOrientation::vertical;
  const double bandLength = vertical ? plot.width : plot.height;
  const double valueLength = vertical ? plot.height : plot.width;
  const double span = layout.domainMax - layout.domainMin;
  const double slotPixels = span > 0 ? bandLength * slot / span : 0;
  double thickness = std::max(0.0, slotPixels * input.bandFill);
  if (input.maxThickness > 0) thickness = std::min(thickness, input.maxThickness);

  layout.bars.reserve(n);
  layout.centres.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double position = banded ? double(i) : input.positions[i];
    const double centre = scalePosition(position, layout.domainMin, layout.domainMax, bandLength);
    const double value = input.values[i];
    const double share = std::isfinite(value) && input.axisMax > 0
                             ? std::clamp(value / input.axisMax, 0.0, 1.0)
                             : 0.0;
    const double length = share * valueLength;
    layout.centres.push_back(centre);
    if (vertical) {
      layout.bars.push_back(
          {plot.x + centre - thickness / 2, plot.bottom() - length, thickness, length});
    } else {
      layout.bars.push_back({plot.x, plot.y + centre - thickness / 2, length, thickness});
    }
  }
  return layout;
}

std::optional<std::size_t> barIndexAt(const BarLayout& layout, BarOrientation orientation,
                                      Rect plot, Point pointer) {
  if (!plot.contains(pointer)) return std::nullopt;
  const double along =
      orientation == BarOrientation::vertical ? pointer.x - plot.x : pointer.y - plot.y;
  return nearestIndex(layout.centres, along);
}

}  // namespace kelvra::chart
