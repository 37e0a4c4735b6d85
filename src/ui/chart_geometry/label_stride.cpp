#include "ui/chart_geometry/label_stride.h"

#include <algorithm>
#include <cmath>

namespace kelvra::chart {

std::size_t labelStride(std::size_t count, double slotWidth, double labelWidth, double gap,
                        std::size_t minimumStride) {
  const std::size_t least = std::max<std::size_t>(1, minimumStride);
  if (count <= 1) return least;
  const double needed = std::max(0.0, labelWidth) + std::max(0.0, gap);
  if (!(slotWidth > 0) || !std::isfinite(slotWidth) || !std::isfinite(needed))
    return std::max(least, count);
  const double slots = std::ceil(needed / slotWidth - 1e-9);
  if (slots >= double(count)) return std::max(least, count);
  return std::max(least, std::size_t(std::max(1.0, slots)));
}

}  // namespace kelvra::chart
