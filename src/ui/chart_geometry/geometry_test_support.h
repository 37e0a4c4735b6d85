#pragma once

// Readable failures and tolerant comparisons for the geometry tests.
#include <gmock/gmock.h>

#include <cmath>
#include <ostream>

#include "ui/chart_geometry/rect.h"

namespace kelvra::chart {

inline void PrintTo(const Point& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "[" << r.x << ", " << r.y << " " << r.width << "x" << r.height << "]";
}

inline bool near(double a, double b) {
  return std::abs(a - b) < 1e-9;
}

MATCHER_P(IsNearPoint, expected, "") {
  return near(arg.x, expected.x) && near(arg.y, expected.y);
}
MATCHER_P(IsNearRect, expected, "") {
  return near(arg.x, expected.x) && near(arg.y, expected.y) && near(arg.width, expected.width) &&
         near(arg.height, expected.height);
}
MATCHER(PointsNear, "") {
  const auto& [a, b] = arg;
  return near(a.x, b.x) && near(a.y, b.y);
}

}  // namespace kelvra::chart
