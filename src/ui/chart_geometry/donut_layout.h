#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "ui/chart_geometry/rect.h"

namespace kelvra::chart {

// A ring stroked along a circle of `radius` with `lineWidth`.
struct DonutRing {
  Point center;
  double radius = 0;
  double lineWidth = 0;
  double innerRadius() const { return radius - lineWidth / 2; }
  double outerRadius() const { return radius + lineWidth / 2; }
};

// The ring in the largest square that fits `area`, centred: the ring is
// `ringFraction` of the half side wide and its outer edge touches the square
// (0.42 leaves a hole of 58 % of the outer radius). Nothing for an empty area.
DonutRing donutRing(Size area, double ringFraction = 0.42);

// One slice, in degrees clockwise from 12 o'clock.
struct DonutArc {
  std::size_t sourceIndex = 0;  // the value it stands for
  double fraction = 0;          // of the drawn total
  double startDegrees = 0;      // the slice's whole span, which the pointer hits
  double sweepDegrees = 0;
  double drawStartDegrees = 0;  // the stroke: the span less half a gap at each end
  double drawSweepDegrees = 0;  // 0 when the slice is too small to draw beside its gaps
  bool operator==(const DonutArc&) const = default;
};

// Slices for the values that are finite and above 0, in order, following one
// another clockwise from the top. A single slice is a closed ring without gap;
// nothing when no value can be drawn.
std::vector<DonutArc> donutArcs(const std::vector<double>& values, double gapDegrees = 0);

// The source index of the slice under the pointer: on the ring (hole and
// corners excluded) within the slice's span, its gaps included.
std::optional<std::size_t> donutSliceAt(const std::vector<DonutArc>& arcs, const DonutRing& ring,
                                        Point pointer);

}  // namespace kelvra::chart
