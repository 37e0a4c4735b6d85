#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "ui/chart_geometry/rect.h"

namespace kelvra::chart {

struct TrendLayout {
  std::vector<Point> points;  // one per value, in order: the line's vertices
  std::vector<Point> area;    // the points closed along the plot's bottom edge
};

// A line over `values` scaled 0...axisMax into `plot` (values beyond are held
// at the edges, values that are not numbers sit at 0). `xs` place the points
// (dates in seconds, say) when given, one per value; otherwise they are evenly
// spaced, the first on the leading edge and the last on the trailing one. A
// single point is centred.
TrendLayout layoutTrend(const std::vector<double>& values, const std::vector<double>& xs,
                        double axisMax, Rect plot);

// The point nearest to the pointer along x, the earlier on a tie; none when the
// pointer is outside the plot.
std::optional<std::size_t> trendPointAt(const TrendLayout& layout, Rect plot, Point pointer);

}  // namespace kelvra::chart
