#pragma once

#include <cstddef>

namespace kelvra::chart {

// How many slots to step from one shown label to the next so that labels
// `labelWidth` wide, centred on slots `slotWidth` apart, keep `gap` between
// them: every k-th label is shown, k at least `minimumStride` (a screen's own
// rule, e.g. one date every N days) and at least 1. With no room at all only
// the first label fits (k = count).
std::size_t labelStride(std::size_t count, double slotWidth, double labelWidth, double gap,
                        std::size_t minimumStride = 1);

}  // namespace kelvra::chart
