#pragma once

#include "ui/chart_geometry/rect.h"

namespace kelvra::chart {

// The top-left corner of a tooltip of `size` beside the pointer at `anchor`:
// `offset` below and to the right, flipped to the left or above where it would
// leave `bounds`, then held inside them (a tooltip larger than the bounds keeps
// its top-left corner in them).
Point placeTooltip(Point anchor, Size size, Rect bounds, double offset = 12);

}  // namespace kelvra::chart
