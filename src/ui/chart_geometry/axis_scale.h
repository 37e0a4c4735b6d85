#pragma once

#include <vector>

namespace kelvra::chart {

// A value axis from 0 to `max` with its tick values, 0 first.
struct AxisScale {
  double max = 1;
  std::vector<double> ticks;
  bool operator==(const AxisScale&) const = default;
};

// 0 to a rounded maximum: the first multiple of a 1-2-5 step at or above
// `dataMax`, with the smallest step that keeps the ticks at six or fewer
// (at least three unless `minimumStep` holds the step up, e.g. 1 for counts).
// A maximum that is not a positive finite number reads as 1.
AxisScale niceScale(double dataMax, double minimumStep = 0);

// Ticks for a domain fixed at 0...max (a maximum with headroom, say): the same
// steps, none beyond `max`, three to six of them.
AxisScale fixedScale(double max, double minimumStep = 0);

// The largest finite value times `headroom`, never below `floor`; `floor` for
// an empty list. The trend's 1.15 × max, at least 1 hour, is one such rule.
double maxWithHeadroom(const std::vector<double>& values, double headroom, double floor);

// Where `value` lies on an axis `length` long that shows min...max; the middle
// for an empty domain, so a single point is centred.
double scalePosition(double value, double min, double max, double length);

}  // namespace kelvra::chart
