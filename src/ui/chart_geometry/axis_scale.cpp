#include "ui/chart_geometry/axis_scale.h"

#include <algorithm>
#include <cmath>

namespace kelvra::chart {
namespace {

constexpr int kMaxTicks = 6;

// Tick values 0, step, 2 step … up to `limit`, computed by multiplication so
// that 0.1-steps do not drift.
std::vector<double> ticksUpTo(double limit, double step) {
  std::vector<double> ticks;
  for (int i = 0;; ++i) {
    const double tick = step * i;
    if (tick > limit * (1 + 1e-9)) break;
    ticks.push_back(tick);
  }
  return ticks;
}

// The smallest 1-2-5 step, at least `minimumStep`, with which `fits` holds.
template <typename Fits>
double smallestStep(double max, double minimumStep, Fits fits) {
  static constexpr double kMantissas[] = {1, 2, 5};
  double decade = std::pow(10.0, std::floor(std::log10(max / kMaxTicks)) - 1);
  for (;; decade *= 10) {
    for (double mantissa : kMantissas) {
      const double step = mantissa * decade;
      if (step >= minimumStep && fits(step)) return step;
    }
  }
}

double usableMax(double max) {
  return std::isfinite(max) && max > 0 ? max : 1;
}

}  // namespace

AxisScale niceScale(double dataMax, double minimumStep) {
  const double max = usableMax(dataMax);
  const double step = smallestStep(
      max, minimumStep, [max](double s) { return std::ceil(max / s - 1e-9) + 1 <= kMaxTicks; });
  const double niceMax = step * std::ceil(max / step - 1e-9);
  return {niceMax, ticksUpTo(niceMax, step)};
}

AxisScale fixedScale(double max, double minimumStep) {
  const double limit = usableMax(max);
  const double step = smallestStep(limit, minimumStep, [limit](double s) {
    return std::floor(limit / s + 1e-9) + 1 <= kMaxTicks;
  });
  return {limit, ticksUpTo(limit, step)};
}

double maxWithHeadroom(const std::vector<double>& values, double headroom, double floor) {
  double largest = -INFINITY;
  for (double v : values) {
    if (std::isfinite(v)) largest = std::max(largest, v);
  }
  if (!std::isfinite(largest)) return floor;
  return std::max(largest * headroom, floor);
}

double scalePosition(double value, double min, double max, double length) {
  const double span = max - min;
  if (!(span > 0) || !std::isfinite(span)) return length / 2;
  return (value - min) / span * length;
}

}  // namespace kelvra::chart
