#include "ui/chart_geometry/trend_layout.h"

#include <algorithm>
#include <cmath>

#include "ui/chart_geometry/axis_scale.h"
#include "ui/chart_geometry/nearest_point.h"

namespace kelvra::chart {

TrendLayout layoutTrend(const std::vector<double>& values, const std::vector<double>& xs,
                        double axisMax, Rect plot) {
  TrendLayout layout;
  const std::size_t n = values.size();
  if (n == 0) return layout;
  const bool placed = xs.size() == n;
  double minX = 0;
  double maxX = double(n - 1);
  if (placed) {
    const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
    minX = *lo;
    maxX = *hi;
  }

  layout.points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = scalePosition(placed ? xs[i] : double(i), minX, maxX, plot.width);
    const double v = values[i];
    const double share = std::isfinite(v) && axisMax > 0 ? std::clamp(v / axisMax, 0.0, 1.0) : 0.0;
    layout.points.push_back({plot.x + x, plot.bottom() - share * plot.height});
  }
  layout.area.reserve(n + 2);
  layout.area = layout.points;
  layout.area.push_back({layout.points.back().x, plot.bottom()});
  layout.area.push_back({layout.points.front().x, plot.bottom()});
  return layout;
}

std::optional<std::size_t> trendPointAt(const TrendLayout& layout, Rect plot, Point pointer) {
  if (!plot.contains(pointer)) return std::nullopt;
  return nearestIndex(layout.points, pointer.x, [](const Point& p) { return p.x; });
}

}  // namespace kelvra::chart
