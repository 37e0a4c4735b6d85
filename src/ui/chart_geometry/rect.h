#pragma once

namespace kelvra::chart {

// Plain geometry in the chart's own coordinates (x right, y down), so the
// core stays free of Qt; the kit's bridge converts to QPointF and QRectF.
struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double right() const { return x + width; }
  double bottom() const { return y + height; }
  // Edges included: a pointer on the last pixel row still hits.
  bool contains(Point p) const { return p.x >= x && p.x <= right() && p.y >= y && p.y <= bottom(); }
  bool operator==(const Rect&) const = default;
};

}  // namespace kelvra::chart
