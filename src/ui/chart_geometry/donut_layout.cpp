#include "ui/chart_geometry/donut_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvra::chart {

DonutRing donutRing(Size area, double ringFraction) {
  const double side = std::min(area.width, area.height);
  if (!std::isfinite(side) || side <= 0) return {};
  const double half = side / 2;
  const double lineWidth = std::clamp(ringFraction, 0.0, 1.0) * half;
  return {{area.width / 2, area.height / 2}, half - lineWidth / 2, lineWidth};
}

std::vector<DonutArc> donutArcs(const std::vector<double>& values, double gapDegrees) {
  double total = 0;
  std::size_t drawable = 0;
  for (double v : values) {
    if (std::isfinite(v) && v > 0) {
      total += v;
      ++drawable;
    }
  }
  std::vector<DonutArc> arcs;
  if (!std::isfinite(total) || total <= 0) return arcs;

  const double gap = drawable > 1 ? std::max(0.0, gapDegrees) : 0.0;
  double angle = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    if (!std::isfinite(v) || v <= 0) continue;
    const double fraction = v / total;
    const double sweep = fraction * 360.0;
    DonutArc arc;
    arc.sourceIndex = i;
    arc.fraction = fraction;
    arc.startDegrees = angle;
    arc.sweepDegrees = sweep;
    arc.drawStartDegrees = angle + gap / 2;
    arc.drawSweepDegrees = std::max(0.0, sweep - gap);
    arcs.push_back(arc);
    angle += sweep;
  }
  return arcs;
}

std::optional<std::size_t> donutSliceAt(const std::vector<DonutArc>& arcs, const DonutRing& ring,
                                        Point pointer) {
  if (arcs.empty() || ring.lineWidth <= 0) return std::nullopt;
  const double dx = pointer.x - ring.center.x;
  const double dy = pointer.y - ring.center.y;
  const double distance = std::hypot(dx, dy);
  if (distance < ring.innerRadius() || distance > ring.outerRadius()) return std::nullopt;
  // Clockwise from 12 o'clock with y growing downwards.
  double degrees = std::atan2(dx, -dy) * 180.0 / std::numbers::pi;
  if (degrees < 0) degrees += 360.0;
  // The slices tile the circle from 0; the last one that starts at or before
  // the angle holds it, which also covers rounding at 360.
  const DonutArc* hit = &arcs.front();
  for (const auto& arc : arcs) {
    if (arc.startDegrees <= degrees) hit = &arc;
  }
  return hit->sourceIndex;
}

}  // namespace kelvra::chart
